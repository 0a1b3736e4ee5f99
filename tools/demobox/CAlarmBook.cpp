/*
 * Keeps the demo box's timers and decides, as the box would, whether one set_alarm request may
 * add, change or delete a timer. The constructor seeds the list through addGenerated, which ties
 * each timer to the guide event at a chosen time. It drops a timer when the service or event is
 * missing, the book is full or the timer would collide. apply finds the timer by id, refuses one
 * that is running, validates and copies the request through fill, and calls collides before
 * storing. collides expands every tuner-holding timer into its daily or weekly runs with the local
 * Runs helper and counts distinct transponders at each moment against m_tuners.
 */
#include "CAlarmBook.h"

#include "CSingleByteCodec.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <set>
#include <vector>

CAlarmBook::CAlarmBook(const CChannelDatabase& db, qint64 boxNow, int maxAlarms, int tuners)
    : m_db(db), m_maxAlarms(maxAlarms), m_tuners(std::max(tuners, 1))
{
    Q_UNUSED(boxNow);
    const DemoText patrol = CSingleByteCodec::plain(QStringLiteral("Harbour Patrol"));
    const DemoText cosmos = CSingleByteCodec::encoded(QString::fromUtf16(u"Космос"), "ISO-8859-5");
    // Always in the days ahead, so none of them is running when the box starts, and far enough
    // apart that they never collide with each other.
    for (int day = 1; day <= 3; ++day)
        addGenerated(CChannelDatabase::kSeriesOneService, day, CChannelDatabase::kSeriesOneHour, 0, 1, 1, 1,
                     patrol);
    // The second series gets episodes on days 1 and 3 only, with series id 2.
    addGenerated(CChannelDatabase::kSeriesTwoService, 1, CChannelDatabase::kSeriesTwoHour, 0, 1, 1, 2,
                 cosmos);
    addGenerated(CChannelDatabase::kSeriesTwoService, 3, CChannelDatabase::kSeriesTwoHour, 0, 1, 1, 2,
                 cosmos);
    // A type 0 timer on service ordinal 5, day 4 at 08:00, mode 1, with no series; type 0 holds no
    // tuner, so it never takes part in collisions.
    addGenerated(5, 4, 8, 0, 0, 1, -1, {});
    // A daily (mode 2) recording on ordinal 6, day 5 at 06:00, with no series; mode 2 gives it all
    // seven day bits below.
    addGenerated(6, 5, 6, 0, 1, 2, -1, {});
}

void CAlarmBook::addGenerated(int svcOrdinal, int day, int hour, int minute, int type, int mode, int seriesId,
                              const DemoText& seriesName)
{
    const auto& services = m_db.services();
    // A small database skips the timers whose ordinal it lacks instead of failing.
    if (svcOrdinal >= int(services.size()))
        return;
    if (int(m_alarms.size()) >= m_maxAlarms)
        return;
    const DemoService& service = services[std::size_t(svcOrdinal)];
    // For example day 1 at 20:00 looks up guideStart + 86400 + 72000; the timer then takes the
    // found event's own start and end, not this moment.
    const qint64 at = m_db.guideStart() + qint64(day) * 86400 + hour * 3600 + minute * 60;
    const DemoEvent event = m_db.eventAt(service, at);
    // A negative event id means the service has no event at that moment.
    if (event.id < 0)
        return;
    DemoAlarm a;
    // The id is taken before the collision check, so a dropped timer leaves that id unused.
    a.id = m_nextId++;
    a.type = type;
    a.mode = mode;
    a.days = mode == 2 ? 0x7F : 0;
    a.start = event.start;
    a.end = event.end;
    a.satIdx = service.satIdx;
    a.svcType = service.type;
    a.svcIdx = service.idx;
    a.serviceName = service.name;
    a.eventId = event.id;
    a.eventName = event.name;
    a.seriesId = seriesId;
    a.seriesName = seriesName;
    // The fresh id matches no stored timer, so collides compares against every timer already in
    // the book.
    if (collides(a))
        return;
    m_alarms.push_back(a);
}

bool CAlarmBook::parseBoxTime(const QString& text, qint64* out)
{
    // Compiled once for all calls; it takes up to four year digits and one or two digits for every
    // other field, with optional surrounding spaces.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})T(\\d{1,2}):(\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
    // QDate rejects a month of 13 or a day past the month's end, and QTime rejects hour 24 or
    // minute 60; years before 1970 are refused as well.
    if (!date.isValid() || !time.isValid() || date.year() < 1970)
        return false;
    *out = QDateTime(date, time).toSecsSinceEpoch();
    return true;
}

bool CAlarmBook::fill(const Request& r, DemoAlarm* alarm) const
{
    const DemoService* service = m_db.findService(r.svcType, r.svcIdx);
    // The service is looked up by type and index, and the request must also name the satellite
    // that service is on.
    if (service == nullptr || service->satIdx != r.satIdx)
        return false;
    // Mode 4 skips one episode: only a timer of a series has episodes to skip.
    const int lastMode = alarm->seriesId >= 0 ? 4 : 3;
    if (r.type < 0 || r.type > 1 || r.mode < 1 || r.mode > lastMode || r.end <= r.start)
        return false;
    // A timer longer than a day is no timer a box would take.
    if (r.end - r.start > 86400)
        return false;
    alarm->type = r.type;
    alarm->mode = r.mode;
    alarm->days = r.days;
    alarm->start = r.start;
    alarm->end = r.end;
    // The service fields come from the database entry, not from the request.
    alarm->satIdx = service->satIdx;
    alarm->svcType = service->type;
    alarm->svcIdx = service->idx;
    alarm->serviceName = service->name;
    // The event is cleared first, so an event id that the service does not have leaves the timer
    // without an event rather than refusing it.
    alarm->eventId = -1;
    alarm->eventName = {};
    if (r.eventId >= 0) {
        if (const auto event = m_db.findEvent(*service, r.eventId)) {
            alarm->eventId = event->id;
            alarm->eventName = event->name;
        }
    }
    return true;
}

namespace {

constexpr qint64 kDay = 86400;

// The alarm's runs as the box repeats them: once, or from its first start on every day (mode 2)
// or week (mode 3) at the same local time of day.
struct Runs
{
    qint64 start;
    qint64 length;
    int periodDays;

    // Modes 2 and 3 repeat every 1 or 7 days; every other mode, including 4, counts as one run.
    explicit Runs(const DemoAlarm& a)
        : start(a.start), length(a.end - a.start), periodDays(a.mode == 2   ? 1
                                                              : a.mode == 3 ? 7
                                                                            : 0)
    {}

    qint64 startOf(qint64 k) const
    {
        // addDays works in local time, so a run keeps its wall-clock start across a
        // daylight-saving change instead of moving by an hour as start + k * 86400 would.
        return k == 0 ? start
                      : QDateTime::fromSecsSinceEpoch(start).addDays(k * periodDays).toSecsSinceEpoch();
    }

    // The starts of the runs that overlap [from, to).
    std::vector<qint64> within(qint64 from, qint64 to) const
    {
        std::vector<qint64> out;
        if (periodDays == 0) {
            if (start < to && from < start + length)
                out.push_back(start);
            return out;
        }
        const qint64 period = periodDays * kDay;
        // This jumps to roughly the first run that can reach from, one period early because of
        // integer division; for example start 0, length 3600, daily, from 864000 gives (864000 -
        // 3600) / 86400 - 1 = 8. Division truncates towards zero, so negative results are clamped
        // to run 0.
        const qint64 first = std::max<qint64>(0, (from - length - start) / period - 1);
        // At most 64 runs are examined per call, which covers the windows collides asks for.
        for (qint64 k = first; k < first + 64; ++k) {
            const qint64 s = startOf(k);
            // Run starts only grow with k, so the first start at or past to ends the search.
            if (s >= to)
                break;
            if (s + length > from)
                out.push_back(s);
        }
        return out;
    }
};

// A recording that is not switched off holds a tuner while it runs.
bool holdsTuner(const DemoAlarm& a)
{
    // Only type 1 timers in modes 1 to 3 with a positive length need a tuner; mode 4 and type 0
    // never do.
    return a.type == 1 && a.mode >= 1 && a.mode <= 3 && a.end > a.start;
}

} // namespace

int CAlarmBook::transponderOf(const DemoAlarm& alarm) const
{
    const DemoService* service = m_db.findService(alarm.svcType, alarm.svcIdx);
    // satIdx * 65536 + tpIdx makes one key per satellite and transponder; a service not found
    // yields -1, so all such timers count as one shared transponder.
    return service ? service->satIdx * 65536 + service->tpIdx : -1;
}

bool CAlarmBook::collides(const DemoAlarm& alarm) const
{
    if (!holdsTuner(alarm))
        return false;
    std::vector<const DemoAlarm*> rivals;
    // The longest duration widens the search windows so that runs starting before a window but
    // still running inside it are found.
    qint64 longest = alarm.end - alarm.start;
    for (const auto& other : m_alarms) {
        // Skipping its own id keeps an edited timer from colliding with its stored version; apply
        // gives new timers id 0, which no stored timer has.
        if (other.id != alarm.id && holdsTuner(other)) {
            rivals.push_back(&other);
            longest = std::max(longest, other.end - other.start);
        }
    }
    const Runs own(alarm);
    // Runs of the alarm to look at: where a single rival lies, and from each first start one week
    // ahead, after which every repeating timer has shown each of its weekdays.
    std::set<qint64> starts;
    const auto lookAt = [&](qint64 from, qint64 to) {
        for (const qint64 s : own.within(from, to))
            starts.insert(s);
    };
    // The alarm's own runs over its first week, plus the longest duration so that overlaps
    // reaching past the week are included.
    lookAt(alarm.start, alarm.start + 7 * kDay + longest);
    for (const DemoAlarm* r : rivals) {
        // Against a single-run rival only the own runs overlapping that rival's one interval can
        // clash.
        if (Runs(*r).periodDays == 0)
            lookAt(r->start, r->end);
        else
            lookAt(r->start - longest, r->start + 7 * kDay + 2 * longest);
    }
    const int ownTp = transponderOf(alarm);
    // The set removes the duplicate starts that several windows find.
    for (const qint64 from : starts) {
        const qint64 to = from + own.length;
        // Every moment at which a rival's run begins within this run, and its start.
        struct Span
        {
            qint64 from, to;
            int tp;
        };
        std::vector<Span> spans;
        // The number of transponders in use only rises when a run begins, so checking at the run's
        // own start and at every rival start inside it finds the peak; rival runs already under
        // way at from are counted at from.
        std::vector<qint64> moments{from};
        for (const DemoAlarm* r : rivals) {
            const Runs runs(*r);
            for (const qint64 s : runs.within(from, to)) {
                spans.push_back({s, s + runs.length, transponderOf(*r)});
                if (s > from)
                    moments.push_back(s);
            }
        }
        for (const qint64 at : moments) {
            // The alarm's own transponder is always in the set, and recordings on the same
            // transponder share a tuner; with 1 tuner a rival on the same transponder gives size 1
            // and passes, one on another transponder gives 2 and collides.
            std::set<int> tps{ownTp};
            for (const Span& sp : spans) {
                if (sp.from <= at && at < sp.to)
                    tps.insert(sp.tp);
            }
            if (int(tps.size()) > m_tuners)
                return true;
        }
    }
    return false;
}

int CAlarmBook::apply(const Request& r, qint64 boxNow, DemoAlarm* stored)
{
    auto existing = m_alarms.end();
    // A request id of 0 asks for a new timer; any other id must name a stored one.
    if (r.id != 0) {
        existing =
            std::find_if(m_alarms.begin(), m_alarms.end(), [&](const DemoAlarm& a) { return a.id == r.id; });
        if (existing == m_alarms.end())
            return WrongValue;
        // Only the stored first run counts as running; a later run of a repeating timer does not
        // block a change.
        if (existing->start <= boxNow && boxNow < existing->end)
            return Running;
    }

    // Mode 0 deletes and needs an existing timer; stored receives the removed timer with mode 0.
    if (r.mode == 0) {
        if (existing == m_alarms.end())
            return WrongValue;
        *stored = *existing;
        stored->mode = 0;
        m_alarms.erase(existing);
        return Ok;
    }

    // A change starts from the stored timer, so its id and series fields survive while fill
    // overwrites the rest.
    DemoAlarm alarm = existing != m_alarms.end() ? *existing : DemoAlarm{};
    if (!fill(r, &alarm))
        return WrongValue;
    if (existing == m_alarms.end()) {
        // A full book refuses only new timers; changes in place are still allowed.
        if (int(m_alarms.size()) >= m_maxAlarms)
            return SlotAllocation;
        // Id 0 matches no stored timer, so collides checks against all of them.
        alarm.id = 0;
        if (collides(alarm))
            return Collision;
        // Unlike addGenerated, an id is consumed only once the timer is accepted.
        alarm.id = m_nextId++;
        m_alarms.push_back(alarm);
    } else {
        // The existing timer keeps its id, so collides skips its old version and weighs only the
        // new values.
        if (collides(alarm))
            return Collision;
        *existing = alarm;
    }
    *stored = alarm;
    return Ok;
}
