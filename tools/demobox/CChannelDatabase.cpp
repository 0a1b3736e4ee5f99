/*
 * Builds a channel database of satellites, transponders, services and favourite groups from a
 * service count and a seed, and computes each service's programme guide only when asked. The
 * constructor fills every vector and the (type, idx) → position hash in one pass: services are
 * spread evenly over the three satellites in ordinal order and packed twelve to a transponder.
 * Every guide query goes through walkGuide, which rebuilds event lengths with mix() from the
 * guide's first local midnight. As a result guide(), eventAt() and findEvent() agree on each
 * event's id and times without storing any event. makeEvent then turns an (n, start, end) triple
 * into a name and text in the service's script.
 */
#include "CChannelDatabase.h"

#include "CSingleByteCodec.h"

#include <QDateTime>
#include <algorithm>
#include <array>

namespace {

// A new transponder opens after this many services, or sooner when the satellite changes.
constexpr int kServicesPerTransponder = 12;
// An event's id is this plus its position n in the service's walk, and findEvent subtracts it
// again to get n back.
constexpr int kFirstEventId = 10000;

// Latin TV names cycle through these fifteen. Combined with the seven suffixes below they give 105
// distinct names before a counter is appended.
const std::array<const char*, 15> kTvNames = {"Kelvo One", "Nova",    "Orbit",   "Delta",   "Aurora",
                                              "Meridian",  "Polaris", "Summit",  "Cascade", "Horizon",
                                              "Vista",     "Zenith",  "Harbour", "Prism",   "Atlas"};
const std::array<const char*, 7> kTvSuffixes = {"", " News", " Sport", " Movies", " Kids", " Music", " Docs"};
const std::array<const char16_t*, 6> kCyrillicNames = {u"Первый Демо", u"Россия Тест", u"Звезда",
                                                       u"Культура",    u"Мир",         u"Пятница"};
const std::array<const char16_t*, 6> kTurkishNames = {u"Şimşek TV", u"Gündüz", u"Türk Haber",
                                                      u"Işık",      u"Çınar",  u"Doğa"};
const std::array<const char*, 16> kTitles = {
    "Morning Journal", "World Report", "Harbour Patrol", "Cosmos Diaries", "Kitchen Duel", "Night Owls",
    "Match Day",       "Wild Rivers",  "Quiz Hour",      "Classic Cinema", "Weather",      "Late Talk",
    "Cartoon Club",    "Market Watch", "Old Roads",      "Sound Check"};
const std::array<const char16_t*, 6> kCyrillicTitles = {u"Новости",       u"Погода",        u"Кино вечером",
                                                        u"Утренний эфир", u"Спорт сегодня", u"Мир животных"};
const std::array<const char16_t*, 6> kTurkishTitles = {
    u"Akşam Haberleri", u"Günün Filmi", u"Spor Saati", u"Çocuk Kuşağı", u"Hava Durumu", u"İstanbul Geceleri"};
// Picked by mix() modulo 8. Because 30 and 60 appear twice, those lengths come up about twice as
// often as the others.
constexpr std::array<int, 8> kLengthsMinutes = {15, 30, 30, 45, 60, 60, 90, 120};

enum class Script
{
    Latin,
    Cyrillic,
    Turkish
};

// Ordinals ending in 3 get Cyrillic names and those ending in 7 get Turkish ones. For example,
// ordinal 13 is Cyrillic, 27 is Turkish and 20 is Latin.
Script scriptOf(int ordinal)
{
    if (ordinal % 10 == 3)
        return Script::Cyrillic;
    if (ordinal % 10 == 7)
        return Script::Turkish;
    return Script::Latin;
}

// Puts the type above bit 24 and keeps the low 24 bits of idx; for example, type 1 with idx 5
// gives 0x01000005.
int keyOf(int type, int idx)
{
    return type << 24 | (idx & 0xFFFFFF);
}

// Whether [start, end) holds hour:00 local time of the day it starts or ends on.
bool coversLocalHour(qint64 start, qint64 end, int hour)
{
    // Tests the hour on the start's date and on the date of the event's last second, so an event
    // crossing midnight is checked against both days. For example, 19:30–20:15 contains 20:00 of
    // its start day.
    for (qint64 t : {start, end - 1}) {
        const qint64 at =
            QDateTime(QDateTime::fromSecsSinceEpoch(t).date(), QTime(hour, 0)).toSecsSinceEpoch();
        if (start <= at && at < end)
            return true;
    }
    return false;
}

// Rebuilds the local date at 00:00 instead of rounding epoch seconds to 86400, so the result
// follows the local zone's offset.
qint64 localMidnight(qint64 when)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(when);
    return QDateTime(t.date(), QTime(0, 0)).toSecsSinceEpoch();
}

} // namespace

CChannelDatabase::CChannelDatabase(int serviceCount, quint64 seed, qint64 boxNow)
    : m_seed(seed), m_guideStart(localMidnight(boxNow))
{
    // Days are not all 86400 s long where the clocks change.
    const QDate first = QDateTime::fromSecsSinceEpoch(m_guideStart).date();
    // Stores kGuideDays + 1 midnights; the last one closes the final day for walkGuide's day
    // tracking.
    for (int d = 0; d <= kGuideDays; ++d)
        m_dayStarts.push_back(QDateTime(first.addDays(d), QTime(0, 0)).toSecsSinceEpoch());

    m_satellites = {{0, 192, QStringLiteral("Kestrel 19.2E")},
                    {1, 130, QStringLiteral("Halcyon 13.0E")},
                    {2, 420, QStringLiteral("Boreas 42.0E")}};
    const int satCount = int(m_satellites.size());

    m_favGroups.push_back({0, 16, false, CSingleByteCodec::plain(QStringLiteral("Favourites"))});
    m_favGroups.push_back({1, 17, false, CSingleByteCodec::plain(QStringLiteral("News & Info"))});
    m_favGroups.push_back(
        {2, 18, false, CSingleByteCodec::encoded(QString::fromUtf16(u"Радио"), "ISO-8859-5")});
    m_favGroups.push_back({3, 19, true, CSingleByteCodec::plain(QStringLiteral("Late Night"))});

    // At least one service is generated, even for a count of zero or less.
    const int count = std::max(serviceCount, 1);
    m_services.reserve(std::size_t(count));
    int tvCount = 0;
    int radioCount = 0;
    int currentSat = -1;
    int inTransponder = 0;
    for (int i = 0; i < count; ++i) {
        // Spreads services evenly over the satellites. With 360 services and 3 satellites,
        // ordinals 0–119 go to satellite 0, 120–239 to satellite 1 and 240–359 to satellite 2; the
        // 64-bit product keeps large counts from overflowing.
        const int sat = int(qint64(i) * satCount / count);
        if (sat != currentSat || inTransponder == kServicesPerTransponder) {
            DemoTransponder tp;
            tp.idx = int(m_transponders.size());
            tp.satIdx = sat;
            // The frequency steps by 37 per transponder and wraps within 1950 above 10700, so
            // transponder 2 gets 10774.
            tp.freq = 10700 + int((tp.idx * 37) % 1950);
            tp.polar = tp.idx % 2;
            tp.sr = tp.idx % 3 == 0 ? 22000 : 27500;
            tp.tsid = 1000 + tp.idx;
            tp.orgnetid = 1 + sat;
            tp.netname = m_satellites[std::size_t(sat)].name.section(QLatin1Char(' '), 0, 0) + " Net";
            m_transponders.push_back(tp);
            currentSat = sat;
            inTransponder = 0;
        }
        ++inTransponder;

        DemoService s;
        s.ordinal = i;
        // Every seventh ordinal (6, 13, 20, …) is type 1. Each type has its own counter, so idx
        // runs densely from 0 within a type and (type, idx) is unique, which findService relies
        // on.
        s.type = (i % 7 == 6) ? 1 : 0;
        s.idx = s.type == 0 ? tvCount++ : radioCount++;
        s.satIdx = sat;
        s.tpIdx = m_transponders.back().idx;
        s.sid = 100 + i;
        // Type 1 services get video PID 0. All PIDs repeat every 1000 ordinals.
        s.vpid = s.type == 0 ? 256 + i % 1000 : 0;
        s.apid = 257 + i % 1000;
        s.ppid = 8190 - i % 1000;
        s.scrambled = i % 9 == 4;
        s.blocked = i % 40 == 13;
        s.hd = s.type == 0 && i % 4 == 1;
        s.num = i + 1;
        s.lcn = i + 1;
        // fav is a bit mask indexed by favourite-group idx: bit 0 for every fifth ordinal, bit 1
        // for ordinals 1, 12, 23, …, bit 2 for every other radio service, and bit 3 for ordinals
        // 13 and 27 of each 40.
        if (i % 5 == 0)
            s.fav |= 1u << 0;
        if (i % 11 == 1)
            s.fav |= 1u << 1;
        if (s.type == 1 && s.idx % 2 == 0)
            s.fav |= 1u << 2;
        if (i % 40 == 13 || i % 40 == 27)
            s.fav |= 1u << 3;

        // Names come from the per-type idx, so TV and radio services cycle through the name lists
        // independently.
        const int k = s.idx;
        switch (scriptOf(i)) {
        case Script::Cyrillic: {
            QString name = QString::fromUtf16(kCyrillicNames[std::size_t(k % 6)]);
            // Past the list's six names a counter is appended: idx 6 gives "<name> 2" and idx 12
            // gives "<name> 3".
            if (k >= 6)
                name += QLatin1Char(' ') + QString::number(k / 6 + 1);
            s.name = CSingleByteCodec::encoded(s.type == 1 ? QString::fromUtf16(u"Радио ") + name : name,
                                               "ISO-8859-5");
            break;
        }
        case Script::Turkish: {
            QString name = QString::fromUtf16(kTurkishNames[std::size_t(k % 6)]);
            if (k >= 6)
                name += QLatin1Char(' ') + QString::number(k / 6 + 1);
            s.name =
                CSingleByteCodec::encoded(s.type == 1 ? QStringLiteral("Radyo ") + name : name, "ISO-8859-9");
            break;
        }
        case Script::Latin: {
            QString name;
            if (s.type == 1) {
                name = QStringLiteral("Radio ") + QLatin1String(kTvNames[std::size_t(k % 15)]);
                if (k >= 15)
                    name += QLatin1Char(' ') + QString::number(k / 15 + 1);
            } else {
                // TV idx 0–14 get bare names, 15–29 get " News", and so on. From idx 105 a counter
                // is added: idx 107 is the third name, with no suffix, plus " 2".
                name = QLatin1String(kTvNames[std::size_t(k % 15)]) +
                       QLatin1String(kTvSuffixes[std::size_t((k / 15) % 7)]);
                if (k >= 105)
                    name += QLatin1Char(' ') + QString::number(k / 105 + 1);
                if (s.hd)
                    name += QStringLiteral(" HD");
            }
            s.name = CSingleByteCodec::plain(name);
            break;
        }
        }
        // The value is the position in m_services, which is the same as the ordinal.
        m_serviceByKey.insert(keyOf(s.type, s.idx), i);
        m_services.push_back(std::move(s));
    }

    // The last transponder of the last satellite cannot be streamed, so that the box's
    // "not available" answer can be seen (only when that satellite has more than one).
    if (m_transponders.size() > 1 &&
        m_transponders.back().satIdx == m_transponders[m_transponders.size() - 2].satIdx)
        m_transponders.back().streamingPossibility = false;
}

const DemoService* CChannelDatabase::findService(int type, int idx) const
{
    const auto it = m_serviceByKey.constFind(keyOf(type, idx));
    // Negative idx values and types other than 0 and 1 give null, as do keys that were never
    // inserted.
    if (it == m_serviceByKey.cend() || type < 0 || type > 1 || idx < 0)
        return nullptr;
    return &m_services[std::size_t(it.value())];
}

const DemoTransponder* CChannelDatabase::findTransponder(int idx) const
{
    if (idx < 0 || idx >= int(m_transponders.size()))
        return nullptr;
    return &m_transponders[std::size_t(idx)];
}

// With the generated groups only group 3 is blocked, so ordinals 13 and 27 of each 40 need the
// PIN; 13 is also marked blocked itself.
bool CChannelDatabase::needsPin(const DemoService& service) const
{
    if (service.blocked)
        return true;
    for (const auto& group : m_favGroups) {
        if (group.blocked && (service.fav & (1u << (group.idx % 32))) != 0)
            return true;
    }
    return false;
}

quint64 CChannelDatabase::mix(quint64 a, quint64 b) const
{
    // splitmix64 over the seed and two values: cheap, stable across platforms.
    quint64 z = m_seed * 0x9E3779B97F4A7C15ull + a * 0xBF58476D1CE4E5B9ull + b * 0x94D049BB133111EBull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // The result depends only on the seed, a and b, so every walk over the same service yields the
    // same lengths and titles.
    return z ^ (z >> 31);
}

qint64 CChannelDatabase::eventLength(const DemoService& service, int n) const
{
    return qint64(kLengthsMinutes[mix(quint64(service.ordinal), quint64(n)) % kLengthsMinutes.size()]) * 60;
}

template <typename Visit> void CChannelDatabase::walkGuide(const DemoService& service, Visit&& visit) const
{
    // A long programme is cut short when the rest of its day would otherwise have no room for
    // kMinEventsPerDay starts at an hour each. A programme may still run past midnight: the next
    // day then begins late by at most two hours, which leaves it room enough for its own count.
    constexpr qint64 kRoomPerEvent = 3600;
    // Each walk restarts from the first midnight with n = 0, so looking up any single event costs
    // a walk from the start of the guide.
    qint64 start = m_guideStart;
    std::size_t day = 0;
    int startedToday = 0;
    for (int n = 0; start < guideEnd(); ++n) {
        // Skips past any midnights the previous event ran over. The count then resets, so the
        // minimum applies to the day the event starts on.
        while (day + 1 < m_dayStarts.size() && start >= m_dayStarts[day + 1]) {
            ++day;
            startedToday = 0;
        }
        ++startedToday;
        qint64 length = eventLength(service, n);
        const qint64 dayEnd = day + 1 < m_dayStarts.size() ? m_dayStarts[day + 1] : guideEnd();
        const int stillWanted = kMinEventsPerDay - startedToday;
        // For example, at 22:00 with startedToday at 18, stillWanted is 2 and the cap is 7200 −
        // 7200 = 0; the next line then raises the length to 15 minutes.
        if (stillWanted > 0)
            length = std::min(length, dayEnd - start - stillWanted * kRoomPerEvent);
        // The 15-minute floor keeps every event non-empty, even where the cap above came out zero
        // or negative.
        length = std::max<qint64>(length, 15 * 60);
        if (!visit(n, start, start + length))
            return;
        start += length;
    }
}

DemoEvent CChannelDatabase::makeEvent(const DemoService& service, int n, qint64 start, qint64 end) const
{
    DemoEvent e;
    e.id = kFirstEventId + n;
    e.start = start;
    e.end = end;
    // The ordinal is offset by 7777 so that the title hash is not the same mix value that
    // eventLength uses for this (ordinal, n).
    const quint64 h = mix(quint64(service.ordinal) + 7777, quint64(n));
    // Two series run daily, so that the generated series timers have guide events of that name.
    if (service.ordinal == kSeriesOneService && coversLocalHour(e.start, e.end, kSeriesOneHour)) {
        e.name = CSingleByteCodec::plain(QStringLiteral("Harbour Patrol"));
        e.text = CSingleByteCodec::plain(QStringLiteral("The harbour at night, part %1.").arg(n + 1));
        return e;
    }
    if (service.ordinal == kSeriesTwoService && coversLocalHour(e.start, e.end, kSeriesTwoHour)) {
        e.name = CSingleByteCodec::encoded(QString::fromUtf16(u"Космос"), "ISO-8859-5");
        return e;
    }
    // Every so often the box has no name for an event and sends its placeholder.
    if (h % 23 == 0) {
        e.name = CSingleByteCodec::plain(QStringLiteral("(None)"));
        return e;
    }
    switch (scriptOf(service.ordinal)) {
    case Script::Cyrillic:
        e.name = CSingleByteCodec::encoded(QString::fromUtf16(kCyrillicTitles[h % 6]), "ISO-8859-5");
        e.text = CSingleByteCodec::encoded(
            QString::fromUtf16(u"Демонстрационная передача ") + QString::number(n + 1), "ISO-8859-5");
        break;
    case Script::Turkish:
        e.name = CSingleByteCodec::encoded(QString::fromUtf16(kTurkishTitles[h % 6]), "ISO-8859-9");
        e.text = CSingleByteCodec::encoded(QStringLiteral("Tan") + QString::fromUtf16(u"ıtım yayını ") +
                                               QString::number(n + 1),
                                           "ISO-8859-9");
        break;
    case Script::Latin:
        e.name = CSingleByteCodec::plain(QLatin1String(kTitles[h % kTitles.size()]));
        // One Latin event in five, chosen by hash, has no text, and writeEvent then leaves out the
        // text element.
        if (h % 5 != 0)
            e.text = CSingleByteCodec::plain(
                QStringLiteral("Episode %1 of the demo programme on %2.").arg(n + 1).arg(service.name.plain));
        break;
    }
    return e;
}

std::vector<DemoEvent> CChannelDatabase::guide(const DemoService& service) const
{
    std::vector<DemoEvent> events;
    events.reserve(200);
    walkGuide(service, [&](int n, qint64 start, qint64 end) {
        events.push_back(makeEvent(service, n, start, end));
        return true;
    });
    return events;
}

DemoEvent CChannelDatabase::eventAt(const DemoService& service, qint64 when) const
{
    DemoEvent found;
    // Outside the guide's span the default-constructed event is returned untouched.
    if (when < m_guideStart || when >= guideEnd())
        return found;
    walkGuide(service, [&](int n, qint64 start, qint64 end) {
        // Events are contiguous from the guide start, so the first event ending after `when` is
        // the one on air.
        if (when >= end)
            return true;
        found = makeEvent(service, n, start, end);
        return false;
    });
    return found;
}

std::optional<DemoEvent> CChannelDatabase::findEvent(const DemoService& service, int eventId) const
{
    std::optional<DemoEvent> found;
    // Ids below kFirstEventId map to no event.
    const int wanted = eventId - kFirstEventId;
    if (wanted < 0)
        return found;
    walkGuide(service, [&](int n, qint64 start, qint64 end) {
        // The walk stops at n == wanted. If it ends first, as for an id past the guide's last
        // event, found stays empty.
        if (n < wanted)
            return true;
        found = makeEvent(service, n, start, end);
        return false;
    });
    return found;
}
