#include "model/TimerConflicts.h"

#include "model/CQuarnDataModel.h"
#include "model/ServiceKey.h"

#include <QDateTime>
#include <algorithm>
#include <set>
#include <vector>

namespace TimerConflicts {

namespace {

constexpr qint64 kDay = 86400;
// Bounds the runs looked at in one window, so that a timer of absurd length from a hostile reply
// costs a bounded amount of work instead of hanging the schedule list.
constexpr int kMaxRunsPerWindow = 64;
constexpr qint64 kMaxLength = 7 * kDay;

enum Mode
{
    Once = 1,
    Daily = 2,
    Weekly = 3,
};
constexpr int kRecording = 1;

// The runs of one timer: the first at `start`, then every `periodDays` days at the same local
// time of day (none for a single timer).
struct Runs
{
    qint64 start = 0;
    qint64 length = 0;
    int periodDays = 0;

    explicit Runs(const CScheduleElement& t)
        : start(t.start), length(std::min(t.end - t.start, kMaxLength)), periodDays(t.mode == Daily    ? 1
                                                                                    : t.mode == Weekly ? 7
                                                                                                       : 0)
    {}

    qint64 StartOf(qint64 k) const
    {
        if (k == 0)
            return start;
        // In local time: a daily timer keeps its hour across a change of daylight-saving time.
        return QDateTime::fromSecsSinceEpoch(start).addDays(k * periodDays).toSecsSinceEpoch();
    }

    // Calls f(k, runStart) for each run that overlaps [from, to), earliest first.
    template <class F> void ForRunsIn(qint64 from, qint64 to, F f) const
    {
        if (periodDays == 0) {
            if (start < to && from < start + length)
                f(0, start);
            return;
        }
        const qint64 period = periodDays * kDay;
        // One period early: a change of daylight-saving time moves runs by an hour either way.
        const qint64 first = std::max<qint64>(0, (from - length - start) / period - 1);
        for (qint64 k = first; k < first + kMaxRunsPerWindow; ++k) {
            const qint64 s = StartOf(k);
            if (s >= to)
                break;
            if (s + length > from)
                f(k, s);
        }
    }
};

struct Running
{
    qint64 from;
    qint64 to;
    qint64 transponder;
    int order; // position in `others`
};

// Within the run [from, to) of the timer, the earliest moment at which the recordings running
// need more than `tuners` transponders; the other recording to name, or -1.
int ConflictInRun(qint64 from, qint64 to, qint64 ownTransponder, const std::vector<Running>& running,
                  int tuners)
{
    std::vector<qint64> cuts{from};
    for (const Running& r : running) {
        if (r.from > from)
            cuts.push_back(r.from);
        if (r.to < to)
            cuts.push_back(r.to);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (const qint64 at : cuts) {
        std::set<qint64> transponders{ownTransponder};
        int named = -1;
        for (const Running& r : running) {
            if (r.from > at || r.to <= at)
                continue;
            transponders.insert(r.transponder);
            if (r.transponder != ownTransponder && (named < 0 || r.order < named))
                named = r.order;
        }
        if (static_cast<int>(transponders.size()) > tuners)
            return named;
    }
    return -1;
}

} // namespace

bool NeedsTuner(const CScheduleElement& timer)
{
    return timer.type == kRecording && (timer.mode == Once || timer.mode == Daily || timer.mode == Weekly) &&
           timer.end > timer.start;
}

const CScheduleElement* FirstConflict(const CScheduleElement& timer,
                                      const RefList<const CScheduleElement>& others, int tuners,
                                      const TransponderOf& transponderOf)
{
    if (!NeedsTuner(timer))
        return nullptr;
    tuners = std::max(tuners, 1);
    RefList<const CScheduleElement> rivals;
    for (const CScheduleElement* o : others) {
        if (o && o != &timer && !(timer.id != 0 && o->id == timer.id) && NeedsTuner(*o))
            rivals.push_back(o);
    }
    if (rivals.empty())
        return nullptr;

    const Runs own(timer);
    std::vector<Runs> rivalRuns;
    rivalRuns.reserve(rivals.size());
    qint64 longest = own.length;
    for (const CScheduleElement* r : rivals) {
        rivalRuns.emplace_back(*r);
        longest = std::max(longest, rivalRuns.back().length);
    }

    // The runs of the timer worth looking at. A single rival run is met only where it lies. The
    // repeating ones repeat within a week once they have all started, and a run that meets more
    // rivals than another needs no fewer tuners; so it is enough to look, from each first start
    // on, one week and the longest timer ahead.
    std::set<qint64> candidates;
    const auto lookAt = [&](qint64 from, qint64 to) {
        own.ForRunsIn(from, to, [&](qint64 k, qint64) { candidates.insert(k); });
    };
    if (own.periodDays == 0) {
        candidates.insert(0);
    } else {
        lookAt(own.start, own.start + 7 * kDay + longest);
        for (const Runs& r : rivalRuns) {
            if (r.periodDays == 0)
                lookAt(r.start, r.start + r.length);
            else
                lookAt(r.start - longest, r.start + 7 * kDay + 2 * longest);
        }
    }

    const qint64 ownTransponder = transponderOf(timer);
    std::vector<qint64> rivalTransponders;
    rivalTransponders.reserve(rivals.size());
    for (const CScheduleElement* r : rivals)
        rivalTransponders.push_back(transponderOf(*r));

    std::vector<Running> running;
    for (const qint64 k : candidates) {
        const qint64 from = own.StartOf(k);
        const qint64 to = from + own.length;
        running.clear();
        for (size_t i = 0; i < rivals.size(); ++i) {
            rivalRuns[i].ForRunsIn(from, to, [&](qint64, qint64 s) {
                running.push_back({std::max(s, from), std::min(s + rivalRuns[i].length, to),
                                   rivalTransponders[i], static_cast<int>(i)});
            });
        }
        const int named = ConflictInRun(from, to, ownTransponder, running, tuners);
        if (named >= 0)
            return rivals[static_cast<size_t>(named)];
    }
    return nullptr;
}

RefList<const CScheduleElement> Timers(const CQuarnDataModel& db)
{
    RefList<const CScheduleElement> timers;
    for (const auto& entry : db.Schedules()) {
        if (entry->seriesId < 0) {
            timers.push_back(entry.get());
            continue;
        }
        for (const auto& member : entry->members)
            timers.push_back(member.get());
    }
    return timers;
}

TransponderOf Transponders(const CQuarnDataModel& db)
{
    return [&db](const CScheduleElement& t) -> qint64 {
        const int key = MakeServiceKey(t.svcType, t.svcIdx);
        const CServiceElement* s = db.FindService(key);
        if (s && s->tpIdx >= 0)
            return (qint64(quint16(s->satIdx)) << 16) | quint16(s->tpIdx);
        // Apart from every known transponder, and from each other unless the service is the same.
        return (qint64(1) << 48) | (qint64(quint16(t.satIdx)) << 32) | quint32(key);
    };
}

const CScheduleElement* FirstConflict(const CQuarnDataModel& db, const CScheduleElement& timer)
{
    return FirstConflict(timer, Timers(db), db.Settings().tuners, Transponders(db));
}

std::unordered_set<int> ConflictingIds(const CQuarnDataModel& db)
{
    const RefList<const CScheduleElement> timers = Timers(db);
    const TransponderOf transponderOf = Transponders(db);
    std::unordered_set<int> ids;
    for (const CScheduleElement* t : timers) {
        if (FirstConflict(*t, timers, db.Settings().tuners, transponderOf))
            ids.insert(t->id);
    }
    return ids;
}

} // namespace TimerConflicts
