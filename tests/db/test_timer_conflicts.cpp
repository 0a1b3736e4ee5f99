// When timers conflict for the box's tuners: the rule on plain timers as a table of cases, then
// against the database, with its series episodes, services, transponders and tuner setting.
#include "model/TimerConflicts.h"
#include "tests/db/DbTestSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace dbtest;

namespace {

enum Mode
{
    Off = 0,
    Once = 1,
    Daily = 2,
    Weekly = 3,
    Skipped = 4
};
enum Type
{
    Play = 0,
    Rec = 1
};

// A timer on service `svc` from June `day` 2026, hh:mm, for `minutes` (1 June is a Monday).
struct T
{
    int id;
    int svc;
    int day;
    int hh;
    int mm;
    int minutes;
    int mode = Once;
    int type = Rec;
    int seriesId = -1;

    CScheduleElement Record() const
    {
        CScheduleElement s;
        s.id = id;
        s.svcType = 0;
        s.svcIdx = svc;
        s.start = Local(2026, 6, day, hh, mm);
        s.end = s.start + qint64(minutes) * 60;
        s.mode = mode;
        s.type = type;
        s.seriesId = seriesId;
        return s;
    }
};

// Services 10..19 are on transponder 1, 20..29 on 2, and so on.
qint64 TransponderOfService(const CScheduleElement& s)
{
    return s.svcIdx / 10;
}

struct Case
{
    const char* name;
    T timer;
    std::vector<T> others;
    int tuners;
    int named; // id of the timer named, 0 none
};

TEST(TimerConflictRule, Table)
{
    const Case cases[] = {
        {"overlap on another transponder", {1, 10, 2, 20, 0, 60}, {{2, 20, 2, 20, 30, 60}}, 1, 2},
        {"overlap the other way round", {1, 10, 2, 20, 30, 60}, {{2, 20, 2, 20, 0, 60}}, 1, 2},
        {"one inside the other", {1, 10, 2, 20, 0, 120}, {{2, 20, 2, 20, 30, 10}}, 1, 2},
        {"touching ends", {1, 10, 2, 20, 0, 60}, {{2, 20, 2, 21, 0, 60}, {3, 30, 2, 19, 0, 60}}, 1, 0},
        {"another day", {1, 10, 2, 20, 0, 60}, {{2, 20, 3, 20, 0, 60}}, 1, 0},
        {"same transponder, other service", {1, 10, 2, 20, 0, 60}, {{2, 11, 2, 20, 0, 60}}, 1, 0},
        {"same service", {1, 10, 2, 20, 0, 60}, {{2, 10, 2, 20, 0, 60}}, 1, 0},
        {"two tuners, one other", {1, 10, 2, 20, 0, 60}, {{2, 20, 2, 20, 0, 60}}, 2, 0},
        {"two tuners, three transponders at once",
         {1, 10, 2, 20, 0, 60},
         {{2, 20, 2, 20, 0, 60}, {3, 30, 2, 20, 30, 60}},
         2,
         2},
        {"two tuners, the others one after the other",
         {1, 10, 2, 20, 0, 60},
         {{2, 20, 2, 19, 30, 40}, {3, 30, 2, 20, 10, 60}},
         2,
         0},
        {"two tuners, two of three on one transponder",
         {1, 10, 2, 20, 0, 60},
         {{2, 20, 2, 20, 0, 60}, {3, 21, 2, 20, 0, 60}},
         2,
         0},
        {"a tuner count below one counts as one", {1, 10, 2, 20, 0, 60}, {{2, 20, 2, 20, 0, 60}}, 0, 2},
        {"play timer never conflicts", {1, 10, 2, 20, 0, 60, Once, Play}, {{2, 20, 2, 20, 0, 60}}, 1, 0},
        {"nor does another's play timer", {1, 10, 2, 20, 0, 60}, {{2, 20, 2, 20, 0, 60, Once, Play}}, 1, 0},
        {"deleted timer", {1, 10, 2, 20, 0, 60}, {{2, 20, 2, 20, 0, 60, Off}}, 1, 0},
        {"the timer being changed is not its own rival",
         {7, 10, 2, 20, 0, 60},
         {{7, 20, 2, 20, 0, 60}},
         1,
         0},
        {"daily started days before", {1, 10, 5, 20, 0, 60}, {{2, 20, 2, 20, 30, 60, Daily}}, 1, 2},
        {"daily starting the day after", {1, 10, 5, 20, 0, 60}, {{2, 20, 6, 20, 30, 60, Daily}}, 1, 0},
        {"daily at another hour", {1, 10, 5, 20, 0, 60}, {{2, 20, 2, 21, 0, 60, Daily}}, 1, 0},
        {"weekly on the same weekday", {1, 10, 15, 20, 0, 60}, {{2, 20, 1, 20, 0, 30, Weekly}}, 1, 2},
        {"weekly on another weekday", {1, 10, 15, 20, 0, 60}, {{2, 20, 2, 20, 0, 30, Weekly}}, 1, 0},
        {"a daily timer meets a single one a month later",
         {1, 10, 1, 20, 0, 60, Daily},
         {{2, 20, 29, 20, 30, 10}},
         1,
         2},
        {"a weekly timer meets a daily one that starts later",
         {1, 10, 1, 20, 0, 60, Weekly},
         {{2, 20, 10, 20, 45, 30, Daily}},
         1,
         2},
        {"two weekly timers on different weekdays",
         {1, 10, 1, 20, 0, 60, Weekly},
         {{2, 20, 3, 20, 0, 60, Weekly}},
         1,
         0},
        {"series episode", {1, 10, 2, 20, 0, 60}, {{2, 20, 2, 20, 0, 60, Once, Rec, 4}}, 1, 2},
        {"weekly series episode", {1, 10, 9, 20, 0, 60}, {{2, 20, 2, 20, 30, 60, Weekly, Rec, 4}}, 1, 2},
        {"daily series episode", {1, 10, 9, 20, 0, 60}, {{2, 20, 3, 20, 30, 60, Daily, Rec, 4}}, 1, 2},
        {"series episode switched off",
         {1, 10, 2, 20, 0, 60},
         {{2, 20, 2, 20, 0, 60, Skipped, Rec, 4}},
         1,
         0},
        {"across midnight", {1, 10, 2, 23, 30, 60}, {{2, 20, 3, 0, 0, 20}}, 1, 2},
        {"across midnight, ending before", {1, 10, 2, 23, 30, 60}, {{2, 20, 3, 0, 30, 20}}, 1, 0},
        {"daily across midnight", {1, 10, 2, 23, 30, 60, Daily}, {{2, 20, 9, 0, 10, 20}}, 1, 2},
        {"the earliest moment names the timer",
         {1, 10, 2, 20, 0, 60},
         {{2, 20, 2, 20, 40, 20}, {3, 30, 2, 20, 10, 20}},
         1,
         3},
        {"at the same moment, the first in the list",
         {1, 10, 2, 20, 0, 60},
         {{2, 11, 2, 20, 0, 60}, {3, 30, 2, 20, 10, 20}, {4, 40, 2, 20, 10, 20}},
         1,
         3},
    };
    // Daylight saving time changes on 29 March and 25 October here, far from June.
    const CetZone zone;
    for (const Case& c : cases) {
        const CScheduleElement timer = c.timer.Record();
        std::vector<CScheduleElement> others;
        for (const T& o : c.others)
            others.push_back(o.Record());
        RefList<const CScheduleElement> refs;
        for (const CScheduleElement& o : others)
            refs.push_back(&o);
        const CScheduleElement* named =
            TimerConflicts::FirstConflict(timer, refs, c.tuners, TransponderOfService);
        EXPECT_EQ(named ? named->id : 0, c.named) << c.name;
    }
}

TEST(TimerConflictRule, DailyTimerKeepsItsLocalHourAcrossDaylightSavingTime)
{
    const CetZone zone;
    // 20:00 every day from 20 March; summer time starts on 29 March.
    CScheduleElement daily;
    daily.id = 1;
    daily.svcIdx = 10;
    daily.type = Rec;
    daily.mode = Daily;
    daily.start = Local(2026, 3, 20, 20, 0);
    daily.end = daily.start + 3600;
    const auto single = [](int hh, int mm) {
        CScheduleElement s;
        s.id = 2;
        s.svcIdx = 20;
        s.type = Rec;
        s.mode = Once;
        s.start = Local(2026, 4, 2, hh, mm);
        s.end = s.start + 30 * 60;
        return s;
    };
    // Counted in seconds, the daily timer would run 21:00 to 22:00 in summer time.
    const CScheduleElement atEight = single(20, 15);
    const CScheduleElement atNineThirty = single(21, 30);
    EXPECT_EQ(TimerConflicts::FirstConflict(atEight, {&daily}, 1, TransponderOfService), &daily);
    EXPECT_EQ(TimerConflicts::FirstConflict(atNineThirty, {&daily}, 1, TransponderOfService), nullptr);
}

// Against the database: services on transponders as the box lists them, a series among the
// timers, and the tuner count of the settings.
class TimerConflictDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Services 1 and 2 share transponder 5; 3 is on transponder 6; 4 on an unknown one.
        const std::pair<int, int> services[] = {{1, 5}, {2, 5}, {3, 6}, {4, -1}};
        for (const auto& [idx, tp] : services) {
            auto s = MakeService(0, idx);
            s->tpIdx = tp;
            db.AddService(Key(), std::move(s));
        }
    }

    void Add(int id, int svcIdx, int hh, int minutes, int seriesId = -1, int mode = Once)
    {
        auto s = MakeScheduleRecord(id, seriesId, 0, svcIdx);
        s->type = Rec;
        s->mode = mode;
        s->start = Local(2026, 6, 2, hh, 0);
        s->end = s->start + qint64(minutes) * 60;
        db.AddSchedule(Key(), std::move(s));
    }

    std::set<int> Conflicting() const
    {
        const auto ids = TimerConflicts::ConflictingIds(db);
        return {ids.begin(), ids.end()};
    }

    FakeBoxLink link;
    CQuarnDataModel db{link};
};

TEST_F(TimerConflictDbTest, MarksTimersAndSeriesEpisodesThatNeedTheOneTunerAtOnce)
{
    Add(1, 1, 20, 60);             // transponder 5
    Add(2, 2, 20, 60);             // transponder 5 too: shares the tuner with 1
    Add(3, 3, 20, 30, 8);          // series 8 on transponder 6: conflicts with 1 and 2
    Add(4, 3, 22, 30, 8);          // a later episode of series 8, alone
    Add(5, 3, 18, 60, 8, Skipped); // switched off, so 6 has the tuner
    Add(6, 4, 18, 60);
    Add(7, 9, 18, 30); // a service the database does not hold: a transponder of its own
    EXPECT_EQ(Conflicting(), (std::set<int>{1, 2, 3, 6, 7}));
    ASSERT_EQ(db.Schedules().size(), 5u); // 1, 2, 6, 7 and the entry of series 8

    // A new timer is checked against every timer of the database, episodes included.
    CScheduleElement fresh = *MakeScheduleRecord(0, -1, 0, 1);
    fresh.type = Rec;
    fresh.start = Local(2026, 6, 2, 22, 10);
    fresh.end = fresh.start + 600;
    const CScheduleElement* named = TimerConflicts::FirstConflict(db, fresh);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->id, 4);

    db.Settings().tuners = 2;
    EXPECT_EQ(Conflicting(), std::set<int>{});
    EXPECT_EQ(TimerConflicts::FirstConflict(db, fresh), nullptr);
}

} // namespace
