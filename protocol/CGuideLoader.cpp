#include "protocol/CGuideLoader.h"

#include "model/CGuideElement.h"
#include "model/CGuideStore.h"
#include "model/IBoxLink.h"
#include "model/ServiceKey.h"
#include "protocol/CQuarnWrapper.h"

#include <algorithm>
#include <ctime>
#include <pugixml.hpp>

namespace {

// A box that does not answer is asked again after a growing pause, never in a tight loop.
constexpr int kFirstBackoffMs = 1000;
constexpr int kLongestBackoffMs = 60000;
// A service whose replies cannot be read is left alone after this many.
constexpr int kBadRepliesPerService = 3;
// Cache files read per turn of the event loop once the screen's are in.
constexpr int kCacheFilesPerStep = 64;
// Texts a guide brings, about, for making room in the store ahead.
constexpr qsizetype kTextsPerGuide = 200;
// When everything is fresh, how often to look for guides going stale.
constexpr int kIdleRecheckMs = 10 * 60 * 1000;

} // namespace

CGuideLoader::CGuideLoader(CQuarnWrapper& wrapper, const IBoxLink& reader, CGuideStore& store,
                           QObject* parent)
    : QObject(parent), m_wrapper(wrapper), m_reader(reader), m_store(store)
{
    m_pumpTimer.setSingleShot(true);
    connect(&m_pumpTimer, &QTimer::timeout, this, &CGuideLoader::Pump);
    m_cacheTimer.setSingleShot(true);
    connect(&m_cacheTimer, &QTimer::timeout, this, &CGuideLoader::ReadCacheStep);
    m_clock.start();
    m_wrapper.foregroundIdle = [this] { Pump(); };
}

CGuideLoader::~CGuideLoader()
{
    m_wrapper.foregroundIdle = nullptr;
    if (m_inFlight >= 0)
        m_wrapper.CancelBackground();
}

void CGuideLoader::SetCacheRoot(const QString& root)
{
    m_cache.SetRoot(root);
}

void CGuideLoader::Forget()
{
    if (m_inFlight >= 0) {
        m_wrapper.CancelBackground();
        m_inFlight = -1;
    }
    m_fetched.clear();
    m_badReplies.clear();
    m_cacheTried.clear();
    m_cacheCursor = 0;
    m_backoffMs = 0;
    m_backoffUntilMs = 0;
}

void CGuideLoader::SetBox(const QString& boxId)
{
    if (boxId == m_boxId)
        return;
    Forget();
    m_boxId = boxId;
    m_store.Clear();
    ReadCacheOnScreen();
    emit progress(Done(), Total());
    Pump();
}

void CGuideLoader::SetServices(std::vector<int> keys)
{
    m_services = std::move(keys);
    m_cacheCursor = 0;
    ReadCacheOnScreen();
    emit progress(Done(), Total());
    Pump();
}

void CGuideLoader::SetVisible(int first, int count)
{
    m_firstVisible = std::max(0, first);
    m_visibleCount = std::max(0, count);
    ReadCacheOnScreen();
    Pump();
}

void CGuideLoader::Start()
{
    m_running = true;
    Pump();
}

void CGuideLoader::Stop()
{
    m_running = false;
    m_pumpTimer.stop();
}

int CGuideLoader::Total() const
{
    return static_cast<int>(m_services.size());
}

int CGuideLoader::Done() const
{
    return static_cast<int>(
        std::count_if(m_services.begin(), m_services.end(), [this](int key) { return m_store.Has(key); }));
}

qint64 CGuideLoader::BoxNow() const
{
    return static_cast<qint64>(std::time(nullptr)) + m_wrapper.clockOffset;
}

void CGuideLoader::ReadCache(int key)
{
    if (m_boxId.isEmpty() || !m_cacheTried.insert(key).second || m_store.Has(key))
        return;
    m_cache.Read(m_boxId, key, m_store);
}

void CGuideLoader::ReadCacheOnScreen()
{
    // The rows on screen and a screen either side come from the cache now; the rest a few at a
    // time, so that a large cache never holds the window.
    if (m_boxId.isEmpty() || m_services.empty())
        return;
    const auto size = static_cast<int>(m_services.size());
    const int from = std::max(0, m_firstVisible - m_visibleCount);
    const int to = std::min(size, m_firstVisible + 2 * m_visibleCount);
    const int before = Done();
    for (int pos = from; pos < to; ++pos)
        ReadCache(m_services[static_cast<std::size_t>(pos)]);
    if (Done() != before)
        emit progress(Done(), Total());
    if (m_cacheCursor < m_services.size() && !m_cacheTimer.isActive())
        m_cacheTimer.start(0);
}

void CGuideLoader::ReadCacheStep()
{
    // Room for a week of programmes of every service, made once the screen's guides are shown
    // rather than bit by bit while they arrive.
    if (m_cacheCursor == 0)
        m_store.Reserve(static_cast<qsizetype>(m_services.size()) * kTextsPerGuide);
    const int before = Done();
    for (int n = 0; n < kCacheFilesPerStep && m_cacheCursor < m_services.size(); ++m_cacheCursor) {
        const int key = m_services[m_cacheCursor];
        if (m_cacheTried.count(key) == 0) {
            ReadCache(key);
            ++n;
        }
    }
    if (Done() != before) {
        // A few thousand events merged now spare the next keystroke of a search the whole sort.
        m_store.PrepareSearch();
        emit progress(Done(), Total());
    }
    if (m_cacheCursor < m_services.size())
        m_cacheTimer.start(0);
}

bool CGuideLoader::Wanted(int key, qint64 boxNow) const
{
    if (m_inFlight == key)
        return false;
    if (const auto bad = m_badReplies.find(key);
        bad != m_badReplies.end() && bad->second >= kBadRepliesPerService)
        return false;
    if (!m_store.Has(key) || m_fetched.count(key) == 0)
        return true;
    return m_store.BoxTime(key) < boxNow - kStaleSeconds;
}

std::optional<int> CGuideLoader::NextWanted() const
{
    const qint64 now = BoxNow();
    const auto size = static_cast<int>(m_services.size());
    const auto wantedAt = [&](int pos) {
        return pos >= 0 && pos < size && Wanted(m_services[static_cast<std::size_t>(pos)], now);
    };
    const int first = std::min(m_firstVisible, size);
    const int last = std::min(m_firstVisible + m_visibleCount, size); // one past
    for (int pos = first; pos < last; ++pos) {
        if (wantedAt(pos))
            return m_services[static_cast<std::size_t>(pos)];
    }
    // A screen above and below, nearest first: where the user scrolls next.
    for (int d = 1; d <= m_visibleCount; ++d) {
        if (wantedAt(last - 1 + d))
            return m_services[static_cast<std::size_t>(last - 1 + d)];
        if (wantedAt(first - d))
            return m_services[static_cast<std::size_t>(first - d)];
    }
    for (int pos = 0; pos < size; ++pos) {
        if (wantedAt(pos))
            return m_services[static_cast<std::size_t>(pos)];
    }
    return std::nullopt;
}

void CGuideLoader::SchedulePump(int delayMs)
{
    if (!m_pumpTimer.isActive() || m_pumpTimer.remainingTime() > delayMs)
        m_pumpTimer.start(delayMs);
}

void CGuideLoader::Pump()
{
    if (!m_running || m_inFlight >= 0 || m_boxId.isEmpty())
        return;
    // A user's operation runs: the wrapper calls back when it has ended.
    if (m_wrapper.IsForegroundBusy())
        return;
    if (m_wrapper.IsBackgroundBusy()) {
        SchedulePump(100);
        return;
    }
    const qint64 now = m_clock.elapsed();
    if (now < m_backoffUntilMs) {
        SchedulePump(static_cast<int>(m_backoffUntilMs - now));
        return;
    }
    const std::optional<int> key = NextWanted();
    if (!key) {
        SchedulePump(kIdleRecheckMs);
        return;
    }
    const int svcType = *key >> 12;
    const int svcIdx = *key & 0xFFF;
    const int asked = *key;
    const bool started = m_wrapper.StartBackgroundQuery(
        QStringLiteral("epg_info&svc_type=%1&svc_idx=%2").arg(svcType).arg(svcIdx),
        [this, asked](int result, const std::optional<QByteArray>& body) { OnReply(asked, result, body); });
    if (started)
        m_inFlight = asked;
    else
        SchedulePump(100);
}

void CGuideLoader::Failed(int key, bool transport)
{
    // A reply that cannot be read counts against its service; a box that does not answer only
    // makes the loader wait longer before it asks again.
    if (!transport)
        ++m_badReplies[key];
    m_backoffMs = std::clamp(m_backoffMs * 2, kFirstBackoffMs, kLongestBackoffMs);
    m_backoffUntilMs = m_clock.elapsed() + m_backoffMs;
    SchedulePump(m_backoffMs);
}

void CGuideLoader::OnReply(int key, int result, const std::optional<QByteArray>& body)
{
    m_inFlight = -1;
    if (result != 0) {
        Failed(key, true);
        return;
    }
    pugi::xml_document doc;
    if (!m_wrapper.LoadBody(body, doc) || !CQuarnWrapper::IsBoxReply(doc)) {
        Failed(key, false);
        return;
    }
    CGuideElement guide;
    guide.svcType = key >> 12;
    guide.svcIdx = key & 0xFFF;
    // A reply about another service is no answer to this request.
    if (!m_reader.ApplyGuide(doc, guide) || MakeServiceKey(guide.svcType, guide.svcIdx) != key) {
        Failed(key, false);
        return;
    }
    m_backoffMs = 0;
    m_fetched.insert(key);
    m_cacheTried.insert(key);
    m_store.Put(key, guide);
    // The next request goes out before the cache is written and the views hear of this one, so
    // that the box's time over it and ours over this reply overlap. A user's operation that
    // waited for this reply goes first: the wrapper holds the lane for it.
    Pump();
    if (!m_boxId.isEmpty())
        m_cache.WriteLater(m_boxId, key, m_store);
    emit progress(Done(), Total());
}
