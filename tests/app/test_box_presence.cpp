// Whether the box is there: back-off of the probes, the caption's state, and which failures
// still come as message boxes while the box is away.

#include "app/CBoxController.h"
#include "app/CBoxPresence.h"
#include "tests/db/DbTestSupport.h"

#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

constexpr int kAnswered = 0;
constexpr int kFailed = -2;
constexpr int kTimedOut = -3;

// The clock is the test: each probe whose wait has passed is run by hand, so the planned waits
// are read without waiting for them.
struct Driven
{
    CBoxPresence presence;
    int probes = 0;
    bool laneFree = true;
    Driven()
    {
        presence.SetProbe([this] {
            if (!laneFree)
                return false;
            ++probes;
            return true;
        });
    }
};

TEST(BoxPresence, ProbesBackOffFromOneSecondToHalfAMinute)
{
    Driven d;
    QSignalSpy offline(&d.presence, &CBoxPresence::offlineChanged);
    d.presence.NoteExchange(kTimedOut);
    ASSERT_TRUE(d.presence.IsOffline());
    ASSERT_EQ(offline.count(), 1);

    // The wait before each probe, as each one fails in turn.
    const std::vector<int> expected = {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    std::vector<int> planned;
    for (size_t i = 0; i < expected.size(); ++i) {
        planned.push_back(d.presence.NextProbeInMs());
        d.presence.ProbeDue();
        EXPECT_EQ(d.presence.NextProbeInMs(), -1) << "no second probe while one is out";
        d.presence.NoteExchange(i % 2 ? kFailed : kTimedOut);
    }
    EXPECT_EQ(planned, expected);
    EXPECT_EQ(d.probes, static_cast<int>(expected.size()));
    EXPECT_EQ(offline.count(), 1) << "failures while away change nothing to show";
}

TEST(BoxPresence, WaitsAreNeitherHurriedByOtherFailuresNorLostToABusyLane)
{
    Driven d;
    d.presence.NoteExchange(kFailed);
    d.presence.ProbeDue();
    d.presence.NoteExchange(kFailed); // the first probe failed: 2 s
    ASSERT_EQ(d.presence.NextProbeInMs(), 2000);

    // The user's own requests fail meanwhile: the plan stays.
    d.presence.NoteExchange(kFailed);
    d.presence.NoteExchange(kTimedOut);
    EXPECT_EQ(d.presence.NextProbeInMs(), 2000);

    // The lane is taken when the wait is over: the same wait comes round again.
    d.laneFree = false;
    d.presence.ProbeDue();
    EXPECT_EQ(d.probes, 1);
    EXPECT_EQ(d.presence.NextProbeInMs(), 2000);
    d.laneFree = true;
    d.presence.ProbeDue();
    EXPECT_EQ(d.probes, 2);
}

TEST(BoxPresence, AnAnswerBringsTheBoxBackOnceAndStopsProbing)
{
    Driven d;
    QSignalSpy offline(&d.presence, &CBoxPresence::offlineChanged);
    QSignalSpy back(&d.presence, &CBoxPresence::answeredAgain);
    QSignalSpy first(&d.presence, &CBoxPresence::firstAnswer);

    d.presence.NoteExchange(kAnswered);
    EXPECT_FALSE(d.presence.IsOffline());
    EXPECT_TRUE(d.presence.HasAnswered());
    EXPECT_EQ(d.presence.NextProbeInMs(), -1);

    for (int i = 0; i < 3; ++i) {
        d.presence.NoteExchange(kFailed);
        d.presence.ProbeDue();
        d.presence.NoteExchange(kFailed);
    }
    ASSERT_EQ(d.presence.NextProbeInMs(), 8000);
    d.presence.ProbeDue();
    d.presence.NoteExchange(kAnswered);
    d.presence.NoteExchange(kAnswered);
    EXPECT_FALSE(d.presence.IsOffline());
    EXPECT_EQ(d.presence.NextProbeInMs(), -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(back.count(), 1) << "announced once, after the exchange that noticed it";
    EXPECT_EQ(first.count(), 1);
    ASSERT_EQ(offline.count(), 2);
    EXPECT_FALSE(offline.at(1).at(0).toBool());
}

// A box that answers the probe and then fails the reload that follows must not be probed and
// reloaded every second: only a box that stayed a while starts the waits over.
TEST(BoxPresence, ABoxThatComesAndGoesIsProbedLessAndLess)
{
    Driven d;
    qint64 now = 0;
    d.presence.SetClock([&now] { return now; });
    const auto absence = [&d] {
        d.presence.NoteExchange(kFailed);
        const int wait = d.presence.NextProbeInMs();
        d.presence.ProbeDue();
        d.presence.NoteExchange(kAnswered);
        return wait;
    };
    struct Step
    {
        qint64 stayedMs; // how long the box answered before going away again
        int wait;
    };
    const Step steps[] = {
        {0, 1000},     {1000, 2000},  {5000, 4000},  {59000, 8000},
        {1000, 16000}, {1000, 30000}, {1000, 30000}, {CBoxPresence::kSettledMs, 1000},
    };
    for (const Step& step : steps) {
        now += step.stayedMs;
        EXPECT_EQ(absence(), step.wait) << "after " << step.stayedMs << " ms";
    }
}

// While the box is away, the first failure the user meets is shown and the rest of that absence
// is left to the caption; work the user did not ask for shows nothing.
TEST(BoxPresence, OneMessagePerAbsenceAndNoneForQuietWork)
{
    dbtest::FakeBoxLink link;
    link.outcome = dbtest::FakeBoxLink::Outcome::NoReply;
    CQuarnDataModel db(link);
    CQuarnWrapper wrapper;
    CBoxController box(db, wrapper);
    CBoxPresence presence;
    box.SetPresence(&presence);
    int shown = 0;
    QObject::connect(&box, &CBoxController::failure, [&shown] { ++shown; });

    struct Step
    {
        const char* what;
        int exchange; // what the operation's request met
        bool quiet;
        bool reload; // else a stop
        bool shown;
    };
    // One after the other: each step starts where the one before left the box.
    const Step steps[] = {
        {"a reload finds the box gone", kFailed, false, true, true},
        {"a stop while it is still away", kTimedOut, false, false, false},
        {"a reload while it is still away", kFailed, false, true, false},
        {"the box answers but refuses", kAnswered, false, true, true},
        {"a quiet reload finds it gone again", kFailed, true, true, false},
        {"the user's first failure of that absence", kFailed, false, false, true},
        {"and the next", kFailed, false, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        shown = 0;
        link.whileWaiting = [&presence, &step] { presence.NoteExchange(step.exchange); };
        {
            std::optional<CBoxController::QuietScope> quiet;
            if (step.quiet)
                quiet.emplace(box);
            if (step.reload)
                EXPECT_FALSE(box.Reload());
            else
                EXPECT_EQ(box.StopStreaming(true), -1);
        }
        EXPECT_EQ(shown, step.shown ? 1 : 0);
    }
}

} // namespace
