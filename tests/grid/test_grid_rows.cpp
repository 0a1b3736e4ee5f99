// The guide grid's rules without widgets: which cells a window shows, where the ruler's marks
// fall, which timers mark a cell and what a press on a cell's state icon asks the box for.
#include "tests/grid/GridTestSupport.h"
#include "tests/guide/GuideTestSupport.h"
#include "tests/support/TestHelpers.h"
#include "views/grid/CGuideGridRows.h"

#include <QByteArray>
#include <ctime>
#include <vector>

using gridtest::Ev;

namespace {

struct Shown
{
    int id;
    qint64 from;
    qint64 to;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << "{" << s.id << ", " << s.from << ", " << s.to << "}";
}

std::vector<Shown> Cells(const std::vector<Ev>& events, qint64 from, qint64 to)
{
    CGuideStore store;
    gridtest::Put(store, 1, events);
    std::vector<Shown> shown;
    for (const auto& c : CGuideGridRows::CellsOf(store.Events(1), from, to))
        shown.push_back({c.eventId, c.shownStart, c.shownEnd});
    return shown;
}

qint64 T(int h, int m)
{
    return Local(2014, 6, 5, h, m);
}

} // namespace

TEST(GuideGridRows, CellsInAWindow)
{
    const CetZone zone;
    struct Case
    {
        const char* what;
        std::vector<Ev> events;
        qint64 from, to;
        std::vector<Shown> cells;
    };
    const Case cases[] = {
        {"back to back, clipped at both edges",
         {{1, T(19, 0), T(20, 15)}, {2, T(20, 15), T(21, 0)}, {3, T(21, 0), T(23, 0)}},
         T(20, 0),
         T(22, 0),
         {{1, T(20, 0), T(20, 15)}, {2, T(20, 15), T(21, 0)}, {3, T(21, 0), T(22, 0)}}},
        {"a gap stays empty",
         {{1, T(20, 0), T(20, 30)}, {2, T(21, 0), T(21, 30)}},
         T(20, 0),
         T(22, 0),
         {{1, T(20, 0), T(20, 30)}, {2, T(21, 0), T(21, 30)}}},
        {"an overlap: the later start wins from its start on",
         {{1, T(20, 0), T(21, 30)}, {2, T(21, 0), T(22, 0)}},
         T(20, 0),
         T(23, 0),
         {{1, T(20, 0), T(21, 0)}, {2, T(21, 0), T(22, 0)}}},
        {"an event inside another cuts it short",
         {{1, T(20, 0), T(23, 0)}, {2, T(20, 30), T(21, 0)}},
         T(20, 0),
         T(23, 0),
         {{1, T(20, 0), T(20, 30)}, {2, T(20, 30), T(21, 0)}}},
        {"the same start: the one listed last",
         {{1, T(20, 0), T(21, 0)}, {2, T(20, 0), T(20, 45)}},
         T(20, 0),
         T(22, 0),
         {{2, T(20, 0), T(20, 45)}}},
        {"zero length: runs until the next one, left out as the last",
         {{1, T(20, 0), T(20, 0)}, {2, T(20, 30), T(21, 0)}, {3, T(21, 0), T(20, 0)}},
         T(19, 0),
         T(23, 0),
         {{1, T(20, 0), T(20, 30)}, {2, T(20, 30), T(21, 0)}}},
        {"an event from long before still shows",
         {{1, T(6, 0), T(22, 0)}, {2, T(22, 0), T(23, 0)}},
         T(20, 0),
         T(23, 0),
         {{1, T(20, 0), T(22, 0)}, {2, T(22, 0), T(23, 0)}}},
        {"across midnight",
         {{1, T(23, 30), Local(2014, 6, 6, 1, 0)}, {2, Local(2014, 6, 6, 1, 0), Local(2014, 6, 6, 2, 0)}},
         Local(2014, 6, 6, 0, 0),
         Local(2014, 6, 6, 3, 0),
         {{1, Local(2014, 6, 6, 0, 0), Local(2014, 6, 6, 1, 0)},
          {2, Local(2014, 6, 6, 1, 0), Local(2014, 6, 6, 2, 0)}}},
        {"ends at the window's start, starts at its end: neither shows",
         {{1, T(19, 0), T(20, 0)}, {2, T(22, 0), T(23, 0)}},
         T(20, 0),
         T(22, 0),
         {}},
        {"a service without a guide", {}, T(20, 0), T(22, 0), {}},
        {"an empty window", {{1, T(19, 0), T(23, 0)}}, T(21, 0), T(21, 0), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cells(c.events, c.from, c.to), c.cells) << c.what;
}

TEST(GuideGridRows, CellKeepsTheEventsTimesForItsTextAndProgress)
{
    const CetZone zone;
    CGuideStore store;
    gridtest::Put(store, 1, {{7, T(20, 0), T(22, 0), "Film"}, {8, T(22, 0), T(22, 0)}});
    const auto cells = CGuideGridRows::CellsOf(store.Events(1), T(21, 0), T(23, 0));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].start, T(20, 0));
    EXPECT_EQ(cells[0].end, T(22, 0));
    EXPECT_EQ(store.Text(cells[0].title), "Film");
    EXPECT_TRUE(CGuideGridRows::IsRunning(cells[0], T(21, 30)));
    EXPECT_DOUBLE_EQ(CGuideGridRows::Progress(cells[0], T(21, 30)), 0.75);
    EXPECT_DOUBLE_EQ(CGuideGridRows::Progress(cells[0], T(22, 0)), 0.0) << "ended";
    EXPECT_DOUBLE_EQ(CGuideGridRows::Progress(cells[0], T(19, 59)), 0.0) << "to come";
}

TEST(GuideGridRows, RulerInLocalHalfHoursAcrossClockChanges)
{
    const CetZone zone;
    struct Case
    {
        const char* what;
        qint64 from, to;
        std::vector<std::pair<int, int>> labels; // local hour and minute of each mark
    };
    const Case cases[] = {
        {"a plain evening, from a quarter past",
         Local(2014, 6, 5, 20, 15),
         Local(2014, 6, 5, 22, 0),
         {{20, 30}, {21, 0}, {21, 30}}},
        {"spring: 02:00 does not exist",
         Local(2014, 3, 30, 1, 0),
         Local(2014, 3, 30, 1, 0) + 3 * 3600,
         {{1, 0}, {1, 30}, {3, 0}, {3, 30}, {4, 0}, {4, 30}}},
        {"autumn: 02:00 to 03:00 comes twice",
         Local(2014, 10, 26, 1, 0),
         Local(2014, 10, 26, 1, 0) + 3 * 3600,
         {{1, 0}, {1, 30}, {2, 0}, {2, 30}, {2, 0}, {2, 30}}},
    };
    for (const Case& c : cases) {
        const auto ticks = CGuideGridRows::Ruler(c.from, c.to);
        std::vector<std::pair<int, int>> labels;
        for (size_t i = 0; i < ticks.size(); ++i) {
            const std::time_t t = static_cast<std::time_t>(ticks[i].time);
            std::tm local{};
            localtime_r(&t, &local);
            labels.emplace_back(local.tm_hour, local.tm_min);
            EXPECT_EQ(ticks[i].hour, local.tm_min == 0) << c.what;
            if (i > 0) {
                EXPECT_EQ(ticks[i].time - ticks[i - 1].time, 1800) << c.what << " marks are absolute";
            }
        }
        EXPECT_EQ(labels, c.labels) << c.what;
    }
    EXPECT_EQ(CGuideGridRows::SlotStart(Local(2014, 6, 5, 20, 44, 10)), Local(2014, 6, 5, 20, 30));
}

TEST(GuideGridRows, RowsFollowTheListAndTheStore)
{
    const CetZone zone;
    CGuideStore store;
    gridtest::Put(store, 10, {{1, T(20, 0), T(21, 0)}});
    gridtest::Put(store, 30, {{3, T(20, 0), T(21, 0)}, {4, T(21, 0), T(22, 0)}});
    CGuideGridRows rows(store);
    rows.SetServices({30, 20, 10});
    rows.SetWindow(T(20, 0), T(22, 0));
    rows.Build(1, 5, nullptr);
    EXPECT_EQ(rows.FirstBuilt(), 1);
    ASSERT_EQ(rows.BuiltCount(), 2) << "clamped to the list";
    EXPECT_EQ(rows.At(0), nullptr);
    EXPECT_EQ(rows.At(1)->serviceKey, 20);
    EXPECT_FALSE(rows.At(1)->hasGuide);
    EXPECT_TRUE(rows.At(1)->cells.empty());
    EXPECT_EQ(rows.At(2)->cells.size(), 1u);

    // A guide that arrives for a built row is taken in; one for a row not built is not.
    gridtest::Put(store, 20, {{2, T(21, 0), T(21, 30)}});
    EXPECT_TRUE(rows.Rebuild(20, nullptr));
    EXPECT_TRUE(rows.At(1)->hasGuide);
    ASSERT_EQ(rows.At(1)->cells.size(), 1u);
    EXPECT_EQ(rows.At(1)->cells[0].eventId, 2);
    EXPECT_FALSE(rows.Rebuild(30, nullptr));
    EXPECT_EQ(rows.RowOf(10), 2);
    EXPECT_EQ(rows.KeyAt(3), -1);
}

TEST(GuideGridRows, MarksAndPressesFollowTheTimers)
{
    guidetest::GuideBox box;
    // Event 2 is recorded by its id, event 3 is a series member; the timer without an event
    // covers event 5 entirely and event 6 only in part.
    ASSERT_TRUE(box.Load(R"(
        <alarm id="4" type="1" mode="1" stime="2014-03-05T21:00" etime="2014-03-05T22:00">
          <svc sat="3" type="0" idx="12"/><evt id="2">Zwei</evt></alarm>
        <alarm id="5" type="1" mode="1" stime="2014-03-05T22:00" etime="2014-03-05T23:00">
          <svc sat="3" type="0" idx="12"/><evt id="3">Drei</evt><series id="9">Serie</series></alarm>
        <alarm id="6" type="0" mode="1" stime="2014-03-06T09:55" etime="2014-03-06T11:05">
          <svc sat="3" type="0" idx="12"/></alarm>)"));
    const int key = guidetest::Key12();
    CGuideStore store;
    gridtest::Put(store, key,
                  {{1, Local(2014, 3, 5, 20, 0), Local(2014, 3, 5, 21, 0), "Eins"},
                   {2, Local(2014, 3, 5, 21, 0), Local(2014, 3, 5, 22, 0), "Zwei"},
                   {3, Local(2014, 3, 5, 22, 0), Local(2014, 3, 5, 23, 0), "Drei"},
                   {4, Local(2014, 3, 5, 23, 0), Local(2014, 3, 5, 23, 45), "Vier"},
                   {5, Local(2014, 3, 6, 10, 0), Local(2014, 3, 6, 11, 0), "Fuenf"},
                   {6, Local(2014, 3, 6, 11, 0), Local(2014, 3, 6, 12, 0), "Sechs"}});
    CGuideGridRows rows(store);
    rows.SetServices({key, MakeServiceKey(0, 99)});
    rows.SetWindow(Local(2014, 3, 5, 20, 0), Local(2014, 3, 6, 12, 0));
    rows.Build(0, 2, &box.db);
    ASSERT_EQ(rows.At(0)->cells.size(), 6u);
    std::vector<int> marks;
    for (const auto& c : rows.At(0)->cells)
        marks.push_back(c.mark);
    EXPECT_EQ(marks, (std::vector<int>{CKelvoEPGRows::IconNone, CKelvoEPGRows::IconRecording,
                                       CKelvoEPGRows::IconSeriesOn, CKelvoEPGRows::IconNone,
                                       CKelvoEPGRows::IconPlay, CKelvoEPGRows::IconNone}));
    rows.RefreshMarks(nullptr);
    EXPECT_EQ(rows.At(0)->cells[1].mark, CKelvoEPGRows::IconNone) << "no marks while the database changes";

    const qint64 now = Local(2014, 3, 5, 21, 15);
    const auto events = store.Events(key);
    EXPECT_FALSE(CGuideGridRows::IconPress(box.db, key, events[0], "Eins", now)) << "ended";
    const auto recorded = CGuideGridRows::IconPress(box.db, key, events[1], "Zwei", now);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->id, 4);
    EXPECT_EQ(recorded->type, 2);
    EXPECT_EQ(recorded->mode, 0);
    const auto series = CGuideGridRows::IconPress(box.db, key, events[2], "Drei", now);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->id, 5);
    EXPECT_EQ(series->mode, 4);
    const auto fresh = CGuideGridRows::IconPress(box.db, key, events[3], "Vier", now);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->id, 0);
    EXPECT_EQ(fresh->type, 0);
    EXPECT_EQ(fresh->mode, 1);
    EXPECT_EQ(fresh->eventId, 4);
    EXPECT_EQ(fresh->eventName, "Vier");
    EXPECT_EQ(fresh->start, Local(2014, 3, 5, 23, 0));
    const auto byTime = CGuideGridRows::IconPress(box.db, key, events[4], "Fuenf", now);
    ASSERT_TRUE(byTime);
    EXPECT_EQ(byTime->id, 6) << "the timer that covers it";
    EXPECT_EQ(byTime->type, 1);
    EXPECT_FALSE(CGuideGridRows::IconPress(box.db, MakeServiceKey(0, 99), events[3], "Vier", now))
        << "a service the box no longer has";
}

TEST(GuideGridRows, NowAndNext)
{
    const CetZone zone;
    CGuideStore store;
    gridtest::Put(store, 1,
                  {{1, T(18, 0), T(19, 0)},
                   {2, T(20, 0), T(21, 30)},
                   {3, T(21, 0), T(22, 0)},
                   {4, T(22, 0), T(22, 0)},
                   {5, T(23, 0), T(23, 30)}});
    const auto events = store.Events(1);
    struct Case
    {
        qint64 now;
        std::pair<int, int> expected; // indexes into the events
    };
    const Case cases[] = {
        {T(17, 0), {-1, 0}}, {T(18, 30), {0, 1}}, {T(19, 30), {-1, 1}}, {T(20, 59), {1, 2}},
        {T(21, 15), {2, 3}}, {T(22, 30), {3, 4}}, {T(23, 10), {4, -1}}, {T(23, 30), {-1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGuideGridRows::NowAndNext(events, c.now), c.expected) << c.now - T(0, 0);
    EXPECT_EQ(CGuideGridRows::NowAndNext({}, T(20, 0)), (std::pair<int, int>{-1, -1}));
}
