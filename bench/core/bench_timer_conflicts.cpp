// How long My Schedule takes to find its conflicting timers: every timer checked against all the
// others, as a refill of the list does, on a full box (32 timer slots) and on a far larger list.
// A quarter of the timers repeat daily, an eighth weekly; the rest are single recordings spread
// over two weeks of evenings, on services of ten transponders.
#include "model/TimerConflicts.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

std::vector<CScheduleElement> Timers(int count)
{
    const qint64 base = QDateTime(QDate(2026, 6, 1), QTime(18, 0)).toSecsSinceEpoch();
    std::vector<CScheduleElement> timers(static_cast<size_t>(count));
    unsigned seed = 7;
    const auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int i = 0; i < count; ++i) {
        CScheduleElement& t = timers[static_cast<size_t>(i)];
        t.id = i + 1;
        t.type = 1;
        t.mode = i % 4 == 0 ? 2 : i % 8 == 1 ? 3 : 1;
        t.svcType = 0;
        t.svcIdx = static_cast<int>(next(100));
        t.start = base + qint64(next(14)) * 86400 + qint64(next(10)) * 1800;
        t.end = t.start + 1800 + qint64(next(4)) * 1800;
    }
    return timers;
}

void BM_ConflictingTimers(benchmark::State& state)
{
    const std::vector<CScheduleElement> timers = Timers(static_cast<int>(state.range(0)));
    RefList<const CScheduleElement> refs;
    for (const CScheduleElement& t : timers)
        refs.push_back(&t);
    const TimerConflicts::TransponderOf transponder = [](const CScheduleElement& t) -> qint64 {
        return t.svcIdx / 10;
    };
    int conflicting = 0;
    for (auto _ : state) {
        conflicting = 0;
        for (const CScheduleElement* t : refs)
            conflicting += TimerConflicts::FirstConflict(*t, refs, 2, transponder) ? 1 : 0;
        benchmark::DoNotOptimize(conflicting);
    }
    state.counters["conflicting"] = conflicting;
}
BENCHMARK(BM_ConflictingTimers)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
