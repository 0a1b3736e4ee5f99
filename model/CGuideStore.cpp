#include "model/CGuideStore.h"

#include "model/CGuideElement.h"

#include <algorithm>

CGuideStore::CGuideStore(QObject* parent) : QObject(parent)
{
    m_texts.emplace_back();
    m_textIds.emplace(QString(), 0);
}

CGuideStore::~CGuideStore() = default;

CGuideStore::TextId CGuideStore::Intern(const QString& text)
{
    const auto found = m_textIds.find(text);
    if (found != m_textIds.end())
        return found->second;
    const auto id = static_cast<TextId>(m_texts.size());
    m_texts.push_back(text);
    m_textIds.emplace(text, id);
    return id;
}

void CGuideStore::Put(int serviceKey, const CGuideElement& guide)
{
    Guide& held = m_guides[serviceKey];
    held.boxTime = guide.boxTime;
    held.events.clear();
    held.events.reserve(guide.events.size());
    for (const auto& event : guide.events)
        held.events.push_back(
            Event{event->id, event->start, event->end, Intern(event->name), Intern(event->text)});
    std::stable_sort(held.events.begin(), held.events.end(),
                     [](const Event& a, const Event& b) { return a.start < b.start; });
    emit guideChanged(serviceKey);
}

void CGuideStore::Remove(int serviceKey)
{
    if (m_guides.erase(serviceKey) != 0)
        emit guideChanged(serviceKey);
}

void CGuideStore::Clear()
{
    m_guides.clear();
    emit cleared();
}

bool CGuideStore::Has(int serviceKey) const
{
    return m_guides.count(serviceKey) != 0;
}

qint64 CGuideStore::BoxTime(int serviceKey) const
{
    const auto found = m_guides.find(serviceKey);
    return found == m_guides.end() ? 0 : found->second.boxTime;
}

std::span<const CGuideStore::Event> CGuideStore::Events(int serviceKey) const
{
    const auto found = m_guides.find(serviceKey);
    if (found == m_guides.end())
        return {};
    return found->second.events;
}

int CGuideStore::EventAt(int serviceKey, qint64 when) const
{
    const auto events = Events(serviceKey);
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].end > when)
            return static_cast<int>(i);
    }
    return -1;
}

QString CGuideStore::Text(TextId id) const
{
    return id < m_texts.size() ? m_texts[id] : QString();
}

int CGuideStore::ServiceCount() const
{
    return static_cast<int>(m_guides.size());
}

qsizetype CGuideStore::EventCount() const
{
    qsizetype count = 0;
    for (const auto& [key, guide] : m_guides)
        count += static_cast<qsizetype>(guide.events.size());
    return count;
}

std::vector<CGuideStore::Hit> CGuideStore::Search(const QString& needle, std::span<const int> services) const
{
    std::vector<Hit> hits;
    if (needle.isEmpty())
        return hits;
    const auto scan = [&](int key, const Guide& guide) {
        for (std::size_t i = 0; i < guide.events.size(); ++i) {
            const Event& event = guide.events[i];
            if (m_texts[event.title].contains(needle, Qt::CaseInsensitive) ||
                m_texts[event.text].contains(needle, Qt::CaseInsensitive))
                hits.push_back(Hit{key, static_cast<int>(i)});
        }
    };
    if (services.empty()) {
        for (const auto& [key, guide] : m_guides)
            scan(key, guide);
    } else {
        for (const int key : services) {
            const auto found = m_guides.find(key);
            if (found != m_guides.end())
                scan(key, found->second);
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [this](const Hit& a, const Hit& b) {
        return m_guides.at(a.serviceKey).events[a.index].start <
               m_guides.at(b.serviceKey).events[b.index].start;
    });
    return hits;
}
