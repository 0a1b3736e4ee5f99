// Selection, stepping, failure reports, volume and keys on the real frame, offscreen, against a
// demo box that answers but sends no stream. The frame's player still listens on the box's fixed
// ports, so the test runs in a private network namespace.
#include "PlaybackTestSupport.h"
#include "app/CBoxController.h"
#include "app/CBoxKeeper.h"
#include "app/CBoxPresence.h"
#include "app/CKelvoCommandTable.h"
#include "app/CKeyTableDialog.h"
#include "app/bars/CPopupFrame.h"
#include "commands/KelvoCommandIds.h"
#include "player/CKelvoControlBar.h"
#include "player/CKelvoNumberWnd.h"
#include "player/CKelvoSATInfoBar.h"
#include "player/CKelvoTrackMenu.h"
#include "player/CKelvoViewPlayer.h"
#include "player/CMediaPlayer.h"
#include "ui/CKelvoButton.h"
#include "ui/CKelvoComboBox.h"
#include "ui/CKelvoEdit.h"
#include "ui/CKelvoSliderCtrl.h"
#include "ui/CNxListBox.h"
#include "views/channel/CKelvoChannelListBox.h"
#include "views/channel/CKelvoPageChannel.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <set>

using namespace Kelvo;

namespace {

// Command line for the demo box process. "--services 40" is the service count the comment below
// starts from, and the box started this way answers requests without sending a stream.
const std::vector<std::string> kNoBoxArgs{"--no-ffmpeg", "--no-upnp", "--services", "40"};

// The box generates 40 services; two radio services of its blocked favourite group are withheld,
// and the database holds 38: radio at 6, 19 and 32, the last (37) on a transponder that cannot be
// streamed, TV elsewhere.
constexpr int kServices = 38;
// The first radio position. StartWithBox checks that it and positions 19 and 32 are radio, so the
// radio step case can list them as literals.
constexpr int kRadio = 6;
// The last position. StartWithBox checks that it cannot stream while its neighbour can, so a step
// that lands here has to move on to 36.
constexpr int kUnstreamable = 37;

// Each test starts the frame against its own demo box. The helpers turn the positions used in the
// cases into service keys and box log entries, so a case can be written in positions.
class PlaybackControlTest : public PlaybackTest
{
protected:
    // Starts the frame on the box's port, then checks the database layout every positional case
    // relies on. If the box generated a different layout, these asserts fail here instead of as
    // confusing step or failure results later.
    void StartWithBox(const QString& stb = {})
    {
        // Checked before Start, so a box that did not come up reports its own error instead of a
        // failure somewhere inside the frame's start.
        ASSERT_TRUE(box.ok()) << box.error();
        Start(box.port(), 0, stb);
        const auto all = Services();
        // The count is 38 and not 40 because the box withholds two radio services, as the comment
        // above kServices says.
        ASSERT_EQ(all.size(), static_cast<size_t>(kServices));
        ASSERT_EQ(all[kRadio]->type, 1);
        ASSERT_EQ(all[19]->type, 1);
        ASSERT_EQ(all[32]->type, 1);
        // The unstreamable service sits at the very end, next to a streamable one. This gives the
        // wrap-around step case a known landing place at 36.
        ASSERT_FALSE(all[kUnstreamable]->streamingPossible);
        ASSERT_TRUE(all[kUnstreamable - 1]->streamingPossible);
    }
    // Maps a position, counted in the database's service order, to the key that playService,
    // PendingService and streamingService use.
    int Key(int position) const { return Services()[static_cast<size_t>(position)]->key; }
    // The entry the box log holds when that service's stream starts. It is compared against what
    // Streaming(box.port()) returns.
    std::string StartAt(int position) const { return StartOf(*Services()[static_cast<size_t>(position)]); }
    // Arms a failure in the demo box for later requests. Queries name the command, a mode (error,
    // http500, delay) and an argument.
    void Fault(const std::string& query) { rawRequest(box.port(), "GET", "/demobox/fault?" + query); }

    // Sends a key as the window system would: to the focused widget of the active window.
    static void Press(int key)
    {
        // The focused widget comes first, as with real keyboard input. The active window is only
        // the fallback when nothing has focus.
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr)
            target = QApplication::activeWindow();
        // Fails the test rather than dropping the key when no window is active, which would
        // otherwise look like a key with no effect.
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key));
    }

    // A member, so every test gets a fresh box process built with the fixture, and faults or power
    // changes do not carry over between tests.
    DemoBoxProcess box{kNoBoxArgs};
};

// ---- stepping -----------------------------------------------------------------------------------

struct StepCase
{
    const char* name;
    int mediaType;
    // With -1 nothing is played before the keys, so the player view's service stays -1 throughout.
    int selected;                // position played first, -1 none
    // Each character is one key press, read in order.
    const char* keys;            // R right, L left
    // Must have one entry per character of keys. The last entry is the one expected to start after
    // the wait.
    std::vector<int> candidates; // positions the SAT bar shows, one per key
};

class StepTest : public PlaybackControlTest, public ::testing::WithParamInterface<StepCase>
{
};

// Keys pressed within the commit wait only move the pending selection and the SAT bar. Once the
// wait ends, exactly one start reaches the box, for the last candidate, or none if that candidate
// is already streaming.
TEST_P(StepTest, StepsWithinTheWaitStartOnlyTheLastCandidate)
{
    const StepCase& c = GetParam();
    StartWithBox();
    if (c.mediaType == 1) {
        // Clicking the radio button switches the channel page to media type 1, so steps visit only
        // radio services.
        QTest::mouseClick(Frame().ChannelPage().RadioButton(), Qt::LeftButton);
        ASSERT_EQ(State().mediaType, 1);
    }
    if (c.selected >= 0)
        Messages().playService(Key(c.selected));
    // Press sends keys to the focused widget of the active window, so the frame must be active and
    // the player view focused before the first key.
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    Frame().PlayerView().setFocus();
    auto* sat = Frame().findChild<CKelvoSATInfoBar*>(QStringLiteral("satBar"));
    ASSERT_NE(sat, nullptr);
    // Cleared after the first playService, so that Streaming later holds only what the steps
    // caused.
    ClearBoxLog(box.port());

    // The player view, and with it the "Program Guide" button, keeps the service it had until
    // the step is committed; only the bars follow every step.
    const int viewService = Frame().PlayerView().Service();
    const bool guideButton = Frame().PlayerView().IsGuideAvailable();
    std::vector<int> shown;
    QElapsedTimer sinceLast;
    for (const char* k = c.keys; *k; ++k) {
        // 150 ms between keys keeps all of them inside the one wait the test expects to be
        // running.
        if (k != c.keys)
            QTest::qWait(150);
        Press(*k == 'R' ? Qt::Key_Right : Qt::Key_Left);
        // Restarted on every key. The later lower bound therefore proves the commit waits
        // kStepCommitMs from the last key, not from the first.
        sinceLast.start();
        // Read as soon as Press returns, so the SAT bar has to follow a step synchronously,
        // without waiting for an event loop pass.
        shown.push_back(sat->Service());
        EXPECT_EQ(Frame().PlayerView().Service(), viewService) << "after key " << (k - c.keys);
        EXPECT_EQ(Frame().PlayerView().IsGuideAvailable(), guideButton) << "after key " << (k - c.keys);
    }
    // Confirms the view kept the service selected before the keys, or -1 when none was selected.
    EXPECT_EQ(viewService, c.selected >= 0 ? Key(c.selected) : -1);
    std::vector<int> expected;
    for (int p : c.candidates)
        expected.push_back(Key(p));
    EXPECT_EQ(shown, expected);
    // The pending service is the last candidate shown, not the first or an intermediate one.
    EXPECT_EQ(Frame().Playback().PendingService(), expected.back());
    // Back at the service that streams: the commit leaves its stream alone.
    const bool backToStreamed = c.selected >= 0 && c.candidates.back() == c.selected;
    EXPECT_EQ(State().streamingService == expected.back(), backToStreamed);

    // Up to 5 s for the wait to end. StepPending turning false marks the commit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Frame().Playback().StepPending(); }, 5000));
    // A coarse timer may fire a little early, never much.
    EXPECT_GE(sinceLast.elapsed(), CPlaybackController::kStepCommitMs - 100);
    // Gives the start request time to reach the box and the state to update before the streaming
    // checks.
    QTest::qWait(300);
    EXPECT_EQ(State().streamingService, expected.back());
    // Intermediate candidates never reach the box. Only the last one is started, and nothing at
    // all is sent when stepping returned to the streamed service.
    EXPECT_EQ(Streaming(box.port()), backToStreamed ? std::vector<std::string>{}
                                                    : std::vector<std::string>{StartAt(c.candidates.back())})
        << BoxLog(box.port());
    EXPECT_EQ(Frame().PlayerView().Service(), expected.back());
    // No message box was raised by any step or by the commit.
    EXPECT_TRUE(env.Messages().isEmpty()) << env.Messages().toStdString();
}

// Each case's name becomes the test's suffix through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Keys, StepTest,
    ::testing::Values(StepCase{"RightSkipsRadio", 0, 4, "RRR", {5, 7, 8}},
                      // From no service the first look is at the last position: it cannot stream.
                      StepCase{"AroundTheEndSkipsTheUnstreamable", 0, -1, "LRL", {36, 0, 36}},
                      StepCase{"RadioVisitsOnlyRadio", 1, -1, "RRR", {6, 19, 32}},
                      StepCase{"BackToTheStreamedServiceWithinTheWait", 0, 4, "RL", {5, 4}}),
    [](const auto& param) { return std::string(param.param.name); });

// Switching to the settings view while a step waits drops that step. After the full wait the old
// stream remains and the box has seen no request.
TEST_F(PlaybackControlTest, LeavingThePlayerViewDropsAStepThatWaits)
{
    StartWithBox();
    Messages().playService(Key(1));
    ASSERT_EQ(State().streamingService, Key(1)) << env.Messages().toStdString();
    ClearBoxLog(box.port());
    // Triggered as a command, not a key, so the step starts regardless of focus.
    Frame().Commands().Trigger(ID_NEXT_SERVICE);
    ASSERT_TRUE(Frame().Playback().StepPending());
    Frame().Commands().Trigger(ID_MODE_SETTING);
    // Waits past the commit time with a margin, so a step that had not been dropped would have
    // started by now.
    QTest::qWait(CPlaybackController::kStepCommitMs + 300);
    EXPECT_EQ(Frame().CurrentView(), ViewSetting);
    EXPECT_EQ(State().streamingService, Key(1));
    EXPECT_EQ(Streaming(box.port()), std::vector<std::string>{}) << BoxLog(box.port());
}

TEST_F(PlaybackControlTest, SteppingWithoutServicesFindsNothingAndStartsNothing)
{
    // Started without the box's port; as the test's name says, the frame then has no services to
    // step through.
    Start(0);
    Frame().Commands().Trigger(ID_NEXT_SERVICE);
    // With nothing to find, the pending service stays -1 and no wait is started, so no timer can
    // fire later.
    EXPECT_EQ(Frame().Playback().PendingService(), -1);
    EXPECT_FALSE(Frame().Playback().StepPending());
    QTest::qWait(CPlaybackController::kStepCommitMs + 200);
    EXPECT_EQ(State().streamingService, -1);
    EXPECT_TRUE(env.Messages().isEmpty()) << env.Messages().toStdString();
}

// ---- failures -----------------------------------------------------------------------------------

constexpr int kStreamed = -1; // the position of the service streamed first

// One start or stop attempt against an armed failure, and the message and streaming state expected
// afterwards.
struct FailureCase
{
    const char* name;
    // Only used when non-empty; the test checks its first character.
    const char* fault;   // demo box fault query, empty none
    bool streamFirst;    // position 1 streams before the failing selection
    // kStreamed selects the service that is already streaming, which the frame takes as a stop.
    int target;          // position selected, or kStreamed (a stop)
    bool whileBusy;      // selected while a guide load waits for the box
    // Compared with env.Messages, which records each message as caption, bar, text and a newline.
    const char* message; // expected "caption|text", empty none
    // When true, position 1 must still be the streaming service after the failure; otherwise
    // streamingService becomes -1, or the target when no message is expected.
    bool streamingKept;  // position 1 is still streamed afterwards
};

class FailureTest : public PlaybackControlTest, public ::testing::WithParamInterface<FailureCase>
{
};

// A start or stop under each failure the box can report raises exactly the expected message.
// Afterwards the streaming state, the player, the busy flag, the window's input and the cursor all
// end in the right place.
TEST_P(FailureTest, ReportsTheResultAndKeepsTheRightState)
{
    const FailureCase& c = GetParam();
    StartWithBox();
    const int first = Key(1);
    // Only cases that start from a stream play position 1 first, and this must succeed, since the
    // fault is armed only afterwards.
    if (c.streamFirst) {
        Messages().playService(first);
        ASSERT_EQ(State().streamingService, first) << env.Messages().toStdString();
    }
    const int target = c.target == kStreamed ? first : Key(c.target);
    // Armed after the first stream, so the failure hits only the selection under test.
    if (*c.fault)
        Fault(c.fault);
    // Cleared so that env.Messages holds only what the failing selection produced.
    env.ClearMessages();
    // What the user sees while the message box is open: no turning "Loading...", and the list
    // already marks what the box streams now.
    std::vector<std::pair<bool, int>> atMessage;
    // Samples state at the moment the failure signal fires. The connection's context is the frame,
    // and atMessage must end with one entry per message.
    QObject::connect(&app->Box(), &CBoxController::failure, &Frame(), [&] {
        atMessage.emplace_back(Frame().PlayerView().IsBusy(),
                               Frame().ChannelPage().List()->StreamingService());
    });
    if (c.whileBusy) {
        // Holds the box's guide reply for 1500 ms, so the guide load below is still waiting when
        // the selection comes.
        Fault("cmd=epg_info&mode=delay&arg=1500");
        // A single-shot timer only fires while an event loop runs. It therefore lands 300 ms into
        // showGuide's wait for the held guide reply.
        QTimer::singleShot(300, &Frame(), [&] { Messages().playService(target); });
        Messages().showGuide(Key(3));
        // Once showGuide returns, the box controller must no longer count as busy.
        ASSERT_FALSE(app->Box().IsBusy());
    } else {
        Messages().playService(target);
    }
    // A message adds its own trailing newline, so the expected string matches env.Messages
    // exactly.
    const QString expected = *c.message ? QString::fromLatin1(c.message) + QLatin1Char('\n') : QString();
    EXPECT_EQ(env.Messages(), expected);
    // Three outcomes. Kept means position 1 still streams. A message without keeping means nothing
    // streams. No message means the target streams.
    EXPECT_EQ(State().streamingService, c.streamingKept ? first : (*c.message ? -1 : target));
    // The media player is stopped exactly when a failure was reported.
    EXPECT_EQ(Frame().PlayerView().MediaPlayer().State() != CMediaPlayer::Stopped, !*c.message);
    EXPECT_FALSE(Frame().PlayerView().IsBusy());
    // Whatever the outcome, the window takes input again and the wait cursor is gone.
    EXPECT_TRUE(Frame().isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // One failure signal per message, and none on success.
    ASSERT_EQ(atMessage.size(), *c.message ? 1u : 0u);
    for (const auto& [busy, marked] : atMessage) {
        EXPECT_FALSE(busy);
        // The list's streaming mark at message time already equals the final streaming state. The
        // list is updated before the message box shows.
        EXPECT_EQ(marked, State().streamingService);
    }
}

// Prefixes a start failure's text with its caption, in the "caption|text" form FailureCase
// expects.
#define START_FAILURE(text) "Start Streaming Failure|" text

// Codes 1 to 5 and 7 each map to their own text. An HTTP 500 reply and the busy start both end as
// "Unknown error", and so does a switch whose stop the box refused. Stops report their own
// caption.
INSTANTIATE_TEST_SUITE_P(
    Results, FailureTest,
    ::testing::Values(FailureCase{"Refused1", "cmd=start_streaming&mode=error&arg=1", true, 2, false,
                                  START_FAILURE("Start streaming failed"), false},
                      FailureCase{"Refused2", "cmd=start_streaming&mode=error&arg=2", false, 2, false,
                                  START_FAILURE("Not available state"), false},
                      FailureCase{"Refused3", "cmd=start_streaming&mode=error&arg=3", false, 2, false,
                                  START_FAILURE("Now playing"), false},
                      FailureCase{"Refused4", "cmd=start_streaming&mode=error&arg=4", false, 2, false,
                                  START_FAILURE("Storage error"), false},
                      FailureCase{"Refused5", "cmd=start_streaming&mode=error&arg=5", false, 2, false,
                                  START_FAILURE("PIN Code error"), false},
                      FailureCase{"Refused7", "cmd=start_streaming&mode=error&arg=7", false, 2, false,
                                  START_FAILURE("Unknown error"), false},
                      FailureCase{"NoUsableReply", "cmd=start_streaming&mode=http500", true, 2, false,
                                  START_FAILURE("Unknown error"), false},
                      // The box did not stop what it sent (6): that stream is still the streamed one.
                      FailureCase{"PreviousNotStopped", "cmd=stop_streaming&mode=error&arg=1", true, 2, false,
                                  START_FAILURE("Unknown error"), true},
                      FailureCase{"StartWhileBusy", "", true, 2, true, START_FAILURE("Unknown error"), false},
                      FailureCase{"StopRefused", "cmd=stop_streaming&mode=error&arg=1", true, kStreamed,
                                  false, "Stop Streaming Failure|Stop streaming failed", true},
                      FailureCase{"StopWhileBusy", "", true, kStreamed, true,
                                  "Stop Streaming Failure|Stop streaming failed", true}),
    [](const auto& param) { return std::string(param.param.name); });

// While the box holds a start reply for 600 ms, the player view reports busy and the frame refuses
// input. Both, and the cursor, are restored once the reply comes.
TEST_F(PlaybackControlTest, WhileAStartWaitsTheViewIsBusyAndTheWindowTakesNoInput)
{
    StartWithBox();
    Fault("cmd=start_streaming&mode=delay&arg=600");
    bool busy = false;
    bool enabled = true;
    // Fires 300 ms into the 600 ms the start reply is held, so it samples the frame mid-wait.
    // playService must run an event loop for it to fire at all.
    QTimer::singleShot(300, &Frame(), [&] {
        busy = Frame().PlayerView().IsBusy();
        enabled = Frame().isEnabled();
    });
    Messages().playService(Key(1));
    EXPECT_TRUE(busy);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(State().streamingService, Key(1)) << env.Messages().toStdString();
    EXPECT_FALSE(Frame().PlayerView().IsBusy());
    EXPECT_TRUE(Frame().isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- saving the settings ------------------------------------------------------------------------

TEST_F(PlaybackControlTest, SavingTheSettingsStopsTheStreamAndAsksTheBoxItsVersionAgain)
{
    // Saving the settings stops the current stream and makes the next box request start with the
    // first query form compared below.
    StartWithBox();
    Messages().playService(Key(1));
    ASSERT_EQ(State().streamingService, Key(1)) << env.Messages().toStdString();
    // Entering the settings view alone leaves the stream running, which the next assert confirms
    // before the save.
    Frame().Commands().Trigger(ID_MODE_SETTING);
    Settle();
    ASSERT_EQ(State().streamingService, Key(1));
    ClearBoxLog(box.port());
    env.ClearMessages();

    // Trigger's result is asserted, so a save the table does not run fails here and not at the
    // message check.
    ASSERT_TRUE(Frame().Commands().Trigger(ID_SAVE_SETTINGS));
    EXPECT_EQ(env.Messages(), QStringLiteral("Setting|Setting saved\n"));
    EXPECT_EQ(State().streamingService, -1);
    EXPECT_EQ(Frame().PlayerView().MediaPlayer().State(), CMediaPlayer::Stopped);
    // The save sends exactly one stop to the box and nothing else about streaming.
    EXPECT_EQ(Streaming(box.port()), std::vector<std::string>{"stop"}) << BoxLog(box.port());

    // The settings may name another box: the next request learns its protocol version first.
    ClearBoxLog(box.port());
    // The first selection after the save. Its requests are read back from the box log below.
    Messages().playService(Key(2));
    std::vector<std::string> queries;
    std::istringstream lines(BoxLog(box.port()));
    // Only the part of each log line from "/qnql?" on is kept, so the log's own line prefix does
    // not matter.
    for (std::string line; std::getline(lines, line);)
        if (const size_t at = line.find("/qnql?"); at != std::string::npos)
            queries.push_back(line.substr(at));
    ASSERT_FALSE(queries.empty());
    // The first such request after the save must be exactly this one, ahead of any other query the
    // selection sends.
    EXPECT_EQ(queries.front(), "/qnql?q=") << BoxLog(box.port());
    EXPECT_EQ(State().streamingService, Key(2)) << env.Messages().toStdString();
}

// ---- reload -------------------------------------------------------------------------------------

// ---- the box goes away and comes back ------------------------------------------------------

// The box goes to standby while a channel plays: the first failure asked for says so, the next
// only the caption; when the box answers, the channel plays again without a word.
TEST_F(PlaybackControlTest, TheChannelPlayingWhenTheBoxWentAwayPlaysAgainWhenItAnswers)
{
    StartWithBox();
    Messages().playService(Key(1));
    ASSERT_EQ(State().streamingService, Key(1)) << env.Messages().toStdString();
    // The start entry is worked out while the database still has the service, before the box goes
    // away.
    const CServiceElement& service = *app->Database().FindService(Key(1));
    const std::string start = StartOf(service);
    // Puts the demo box into standby; from now on its requests fail.
    rawRequest(box.port(), "GET", "/demobox/power?state=off");
    env.ClearMessages();

    // Two refreshes both fail, yet only the first adds a line to env.Messages, as the comment
    // above the test says.
    EXPECT_FALSE(Frame().RefreshFromBox());
    EXPECT_FALSE(Frame().RefreshFromBox());
    EXPECT_EQ(env.Messages(), QStringLiteral("Service Update Failure|Service update failed\n"));
    // The failure marks the box offline and shows the link state widget.
    ASSERT_TRUE(app->Presence().IsOffline());
    EXPECT_TRUE(Frame().findChild<QWidget*>(QStringLiteral("linkState"))->isVisible());

    ClearBoxLog(box.port());
    // The log was cleared just before, so the first Streaming entry afterwards can only come from
    // the frame's own probing, without any user request.
    rawRequest(box.port(), "GET", "/demobox/power?state=on");
    // The first probe comes a second after the box went away, or two after the first one failed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Streaming(box.port()).empty(); }, 5000)) << BoxLog(box.port());
    Settle();
    // After settling, the box has seen exactly one start, for the channel that played before
    // standby.
    EXPECT_EQ(Streaming(box.port()), std::vector<std::string>{start}) << BoxLog(box.port());
    EXPECT_EQ(State().streamingService, Key(1));
    EXPECT_FALSE(app->Presence().IsOffline());
    EXPECT_FALSE(Frame().findChild<QWidget*>(QStringLiteral("linkState"))->isVisible());
    // Coming back adds no message; the only line is still the first refresh failure.
    EXPECT_EQ(env.Messages(), QStringLiteral("Service Update Failure|Service update failed\n"));
    EXPECT_GT(app->Database().Services().size(), 0u) << "reloaded";
}

// A channel list reload, for TV and for radio, keeps the sort, group, search text and rows the
// user set, and the streaming mark.
TEST_F(PlaybackControlTest, AReloadKeepsWhatTheUserChose)
{
    StartWithBox();
    CKelvoPageChannel& page = Frame().ChannelPage();
    Messages().playService(Key(1));
    ASSERT_EQ(State().streamingService, Key(1)) << env.Messages().toStdString();
    page.SortBox()->setFocus();
    // End picks the sort box's last entry, which the comment names as sorting by group.
    QTest::keyClick(page.SortBox(), Qt::Key_End); // by group
    page.GroupBox()->setFocus();
    // One step down picks group index 1, which the assert confirms before going on.
    QTest::keyClick(page.GroupBox(), Qt::Key_Down);
    ASSERT_EQ(page.Rows().GroupIndex(), 1);
    ASSERT_GT(page.Rows().Count(), 0);
    // The first row of that group supplies a name to search for, so the filtered list is known to
    // keep at least one row.
    const CServiceElement* shown = app->Database().FindService(page.Rows().KeyAt(0));
    ASSERT_NE(shown, nullptr);
    page.SearchBox()->setFocus();
    // Types the first three characters of that name into the search box, through its own key
    // handling.
    QTest::keyClicks(page.SearchBox(), shown->name.left(3));
    ASSERT_GT(page.Rows().Count(), 0);

    // The same checks run for TV (0) and then for radio (1). The radio pass starts from the
    // choices the TV pass kept.
    for (int mediaType : {0, 1}) {
        SCOPED_TRACE(mediaType);
        if (mediaType == 1)
            QTest::mouseClick(page.RadioButton(), Qt::LeftButton);
        ASSERT_EQ(page.MediaType(), mediaType);
        // Taken just before the reload, so every check below compares against the exact state the
        // reload began from.
        const int sort = page.Rows().SortMode();
        const int group = page.Rows().GroupIndex();
        const QString search = page.Rows().SearchText();
        const std::vector<int> rows = page.Rows().Keys();
        ClearBoxLog(box.port());
        ASSERT_TRUE(Frame().Commands().Trigger(ID_CHANNEL_REFRESH));
        Settle();
        // Exactly one service list request reached the box for this reload.
        ASSERT_EQ(Count(BoxLog(box.port()), "svc_list"), 1);
        EXPECT_EQ(page.MediaType(), mediaType);
        EXPECT_EQ(State().mediaType, mediaType);
        EXPECT_EQ(page.SortBox()->currentIndex(), sort);
        EXPECT_EQ(page.Rows().SortMode(), sort);
        EXPECT_EQ(page.GroupBox()->currentIndex(), group);
        EXPECT_EQ(page.Rows().GroupIndex(), group);
        EXPECT_EQ(page.SearchBox()->text(), search);
        EXPECT_EQ(page.Rows().Keys(), rows);
        // The reload does not lose which service the box streams.
        EXPECT_EQ(page.List()->StreamingService(), Key(1));
        EXPECT_EQ(State().streamingService, Key(1));
    }
    EXPECT_TRUE(env.Messages().isEmpty()) << env.Messages().toStdString();
}

// ---- volume and mute ----------------------------------------------------------------------------

TEST_F(PlaybackControlTest, VolumeStaysInRangeAndMuteDisablesTheSlider)
{
    // Volume is clamped to 0 to 100, changed by one per key or wheel notch, and kept the same in
    // the state, the player and the slider. Muting toggles and disables the slider.
    StartWithBox();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    Frame().PlayerView().setFocus();
    CKelvoControlBar* bar = Frame().findChild<CKelvoControlBar*>(QStringLiteral("controlBar"));
    ASSERT_NE(bar, nullptr);
    enum Action
    {
        Up,
        Down,
        WheelUp,
        WheelDown,
        Set150,
        SetMinus3
    };
    struct VolumeCase
    {
        int from;
        Action action;
        int to;
    };
    // Each case sets the starting volume, does one action and names the result. At the ends, a
    // step past the range leaves the volume unchanged, and set values outside the range are
    // clamped: 150 gives 100 and -3 gives 0.
    const VolumeCase cases[] = {{100, Up, 100},    {0, Down, 0},        {50, Up, 51},
                                {50, Down, 49},    {100, WheelUp, 100}, {50, WheelDown, 49},
                                {0, WheelDown, 0}, {50, Set150, 100},   {50, SetMinus3, 0}};
    CMediaPlayer& player = Frame().PlayerView().MediaPlayer();
    for (const VolumeCase& v : cases) {
        // Every case starts from a volume it sets itself, so the cases do not depend on each
        // other's order.
        Messages().setVolume(v.from);
        switch (v.action) {
        case Up:
        case Down:
            Press(v.action == Up ? Qt::Key_Up : Qt::Key_Down);
            break;
        case WheelUp:
        case WheelDown: {
            QWidget* view = &Frame().PlayerView();
            // The centre of the player view in frame coordinates. The event goes to the frame, so
            // the frame must route a wheel over the view to the volume.
            const QPoint at = view->mapTo(&Frame(), view->rect().center());
            // An angle delta of 120 is one standard wheel notch, the amount the cases expect to
            // change the volume by one.
            QWheelEvent wheel(at, Frame().mapToGlobal(at), QPoint(),
                              QPoint(0, v.action == WheelUp ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&Frame(), &wheel);
            break;
        }
        case Set150:
            Messages().setVolume(150);
            break;
        case SetMinus3:
            Messages().setVolume(-3);
            break;
        }
        // The three checks together show the state, the player and the control bar's slider agree
        // after every action.
        EXPECT_EQ(State().volume, v.to) << v.from << " " << v.action;
        EXPECT_EQ(player.Volume(), v.to) << v.from << " " << v.action;
        EXPECT_EQ(bar->VolumeSlider()->value(), v.to) << v.from << " " << v.action;
    }

    // Two toggles in a row, so the test checks both directions and ends unmuted.
    for (bool muted : {true, false}) {
        // The mute command toggles: its button and its key.
        Frame().Commands().Trigger(ID_MUTE);
        EXPECT_EQ(State().mute, muted);
        EXPECT_EQ(player.Mute(), muted);
        // The control bar's mute button follows the state as a checked property.
        EXPECT_EQ(bar->Control(ID_MUTE)->property("checked").toBool(), muted);
        EXPECT_EQ(bar->VolumeSlider()->isEnabled(), !muted);
    }
}

// Volume and mute survive a restart of the frame, and the rebuilt control bar starts with the
// slider at 37 and disabled.
TEST_F(PlaybackControlTest, VolumeAndMuteComeBackWithTheNextFrame)
{
    StartWithBox();
    Messages().setVolume(37);
    Frame().Commands().Trigger(ID_MUTE);
    // Builds the frame anew. The bar must be looked up again afterwards, since the one before the
    // restart belonged to the old frame.
    Restart();
    CKelvoControlBar* bar = Frame().findChild<CKelvoControlBar*>(QStringLiteral("controlBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(State().volume, 37);
    EXPECT_TRUE(State().mute);
    EXPECT_EQ(Frame().PlayerView().MediaPlayer().Volume(), 37);
    EXPECT_TRUE(Frame().PlayerView().MediaPlayer().Mute());
    EXPECT_EQ(bar->VolumeSlider()->value(), 37);
    EXPECT_FALSE(bar->VolumeSlider()->isEnabled());
}

// ---- keys -------------------------------------------------------------------------------------

// Sees whether a key reached the widget it was sent to, after the application's filter.
class KeySeen final : public QObject
{
public:
    // Only records key presses. Returning false lets every event go on, so observing does not
    // change what the widget does.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    // One entry per key press that reached the watched widget.
    std::vector<int> keys;
};

// Where the keyboard focus is put before the key is sent.
enum class Focus
{
    PlayerView,
    ChannelList,
    ChannelSearch,
    SettingEdit,
    SettingView,
    PopupSearch, // the channel popup's search field over the full-screen picture
};

// What a key must do to playback or focus, beyond full screen and passing on.
enum class Effect
{
    None,
    NextField,
    StepForward,
    StepBack,
    Louder,
    Quieter,
};

// One key in one view, full screen state and focus, with its expected results.
struct KeyCase
{
    const char* name;
    int view;
    bool fullScreen;
    Focus focus;
    Qt::Key key;
    // Whether the frame must be in full screen after the key.
    bool fullScreenAfter;
    bool passesOn; // the focused widget gets the key too
    Effect effect;
};

// Each key's effect depends on the view, full screen and focus. The test checks full screen
// afterwards, whether the focused widget still saw the key, a step starting, the volume and the
// focus moving.
TEST_F(PlaybackControlTest, KeysActByViewFullScreenAndFocus)
{
    StartWithBox();
    const KeyCase cases[] = {
        {"EnterInEditMovesOn", ViewSetting, false, Focus::SettingEdit, Qt::Key_Return, false, false,
         Effect::NextField},
        {"EnterElsewhereInSettingsIsConsumed", ViewSetting, false, Focus::SettingView, Qt::Key_Return, false,
         false, Effect::None},
        {"EnterEntersFullScreenInThePlayerView", ViewPlayer, false, Focus::ChannelList, Qt::Key_Enter, true,
         false, Effect::None},
        {"EnterLeavesFullScreen", ViewPlayer, true, Focus::PlayerView, Qt::Key_Return, false, false,
         Effect::None},
        {"EnterInThePopupsFieldLeavesFullScreen", ViewPlayer, true, Focus::PopupSearch, Qt::Key_Return, false,
         false, Effect::None},
        {"EscapeLeavesFullScreen", ViewPlayer, true, Focus::PlayerView, Qt::Key_Escape, false, true,
         Effect::None},
        {"EscapeInThePopupsFieldLeavesFullScreen", ViewPlayer, true, Focus::PopupSearch, Qt::Key_Escape,
         false, true, Effect::None},
        {"EscapeWithoutFullScreen", ViewPlayer, false, Focus::PlayerView, Qt::Key_Escape, false, true,
         Effect::None},
        {"RightStepsOnce", ViewPlayer, false, Focus::PlayerView, Qt::Key_Right, false, true,
         Effect::StepForward},
        {"RightStepsOnceFromTheList", ViewPlayer, false, Focus::ChannelList, Qt::Key_Right, false, true,
         Effect::StepForward},
        {"LeftStepsBackInFullScreen", ViewPlayer, true, Focus::PlayerView, Qt::Key_Left, true, true,
         Effect::StepBack},
        {"UpIsLouderOnce", ViewPlayer, false, Focus::PlayerView, Qt::Key_Up, false, true, Effect::Louder},
        {"DownIsQuieterFromTheList", ViewPlayer, false, Focus::ChannelList, Qt::Key_Down, false, true,
         Effect::Quieter},
        {"SpacePassesOn", ViewPlayer, false, Focus::PlayerView, Qt::Key_Space, false, true, Effect::None},
        // Typing in the search field edits the text and leaves playback alone.
        {"ArrowsInTheSearchFieldEditText", ViewPlayer, false, Focus::ChannelSearch, Qt::Key_Right, false,
         true, Effect::None},
        {"SpaceInTheSearchFieldIsText", ViewPlayer, false, Focus::ChannelSearch, Qt::Key_Space, false, true,
         Effect::None},
        {"UpInTheSearchFieldIsText", ViewPlayer, false, Focus::ChannelSearch, Qt::Key_Up, false, true,
         Effect::None},
        // Another view: the keys go on to it and do nothing to playback.
        {"ArrowsOutsideThePlayerView", ViewSetting, false, Focus::SettingView, Qt::Key_Right, false, true,
         Effect::None},
        {"UpOutsideThePlayerView", ViewSetting, false, Focus::SettingView, Qt::Key_Up, false, true,
         Effect::None},
    };
    // Counts pending service changes over the whole loop. Each case compares against its own
    // starting count, so a key that steps must add exactly one.
    int pendingChanges = 0;
    QObject::connect(&Frame().Playback().Now(), &CPlaybackState::pendingServiceChanged, &Frame(),
                     [&] { ++pendingChanges; });
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first enters its view through the mode commands. ID_MODE_CHANNEL is the one
        // that shows ViewPlayer.
        Frame().Commands().Trigger(c.view == ViewPlayer ? ID_MODE_CHANNEL : ID_MODE_SETTING);
        Settle();
        ASSERT_EQ(Frame().CurrentView(), c.view);
        // Reset to 50 each time, so Louder and Quieter show as exactly 51 and 49, and any other
        // effect leaves 50.
        Messages().setVolume(50);
        if (c.fullScreen) {
            Frame().SetFullScreen(true);
            // The bars float in windows of their own now; let their showing settle before the
            // frame takes the keyboard back.
            Settle();
        }
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        QWidget* focus = nullptr;
        switch (c.focus) {
        case Focus::PlayerView:
            focus = &Frame().PlayerView();
            break;
        case Focus::ChannelList:
            focus = Frame().ChannelPage().List();
            break;
        case Focus::ChannelSearch:
            focus = Frame().ChannelPage().SearchBox();
            break;
        case Focus::SettingView:
            focus = Frame().View(ViewSetting);
            break;
        case Focus::SettingEdit:
            // The first visible, enabled line edit of the settings view. Later edits are skipped
            // once focus is set.
            for (QLineEdit* edit : Frame().View(ViewSetting)->findChildren<QLineEdit*>())
                if (edit->isVisible() && edit->isEnabled() && !focus)
                    focus = edit;
            break;
        case Focus::PopupSearch:
            // Floats the channel page over the picture; its search box then lives in a window of
            // its own, which is activated here.
            Frame().ShowChannelPopup(true);
            Settle();
            ASSERT_TRUE(Frame().ChannelPage().IsFloating());
            focus = Frame().ChannelPage().SearchBox();
            focus->window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(focus->window()));
            break;
        }
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(focus->isVisible());
        // The offscreen platform hands activation between the frame and the windows that float
        // over it (popup, bars) with some delay: ask again until the key will go where it should.
        ASSERT_TRUE(QTest::qWaitFor(
            [focus] {
                focus->window()->activateWindow();
                focus->setFocus();
                return QApplication::focusWidget() == focus;
            },
            2000));
        KeySeen seen;
        // Installed only once focus is settled, so only the key sent below is recorded.
        focus->installEventFilter(&seen);
        const int pendingBefore = pendingChanges;
        // Taken before the key, so a step must move the pending service away from this value.
        const int pendingKey = Frame().Playback().PendingService();

        Press(c.key);
        Settle();

        EXPECT_EQ(Frame().IsFullScreen(), c.fullScreenAfter);
        // A key that passes on reaches the widget exactly once; a consumed key never reaches it.
        EXPECT_EQ(std::count(seen.keys.begin(), seen.keys.end(), c.key), c.passesOn ? 1 : 0);
        const bool stepped = c.effect == Effect::StepForward || c.effect == Effect::StepBack;
        // Only stepping keys change the pending service, and each does so exactly once.
        EXPECT_EQ(pendingChanges - pendingBefore, stepped ? 1 : 0);
        if (stepped) {
            EXPECT_NE(Frame().Playback().PendingService(), pendingKey);
            EXPECT_TRUE(Frame().Playback().StepPending());
        }
        EXPECT_EQ(State().volume, c.effect == Effect::Louder ? 51 : c.effect == Effect::Quieter ? 49 : 50);
        // Enter in a settings edit moves focus to another widget that still belongs to the
        // settings view.
        if (c.effect == Effect::NextField) {
            EXPECT_NE(QApplication::focusWidget(), focus);
            EXPECT_TRUE(Frame().View(ViewSetting)->isAncestorOf(QApplication::focusWidget()));
        }
        // Teardown for each case: the filter comes off, search text typed by earlier cases is
        // cleared, any step is cancelled, and the popup and full screen are closed.
        focus->removeEventFilter(&seen);
        Frame().ChannelPage().SearchBox()->clear();
        Frame().Playback().CancelStep();
        if (Frame().ChannelPage().IsFloating())
            Frame().ShowChannelPopup(false);
        if (Frame().IsFullScreen())
            Frame().SetFullScreen(false);
        Settle();
    }
}

// The channel list floats over the picture only where the left bar is gone; in the normal window
// the list is already there.
TEST_F(PlaybackControlTest, TheChannelPopupOpensInTheMiniPlayerAndInFullScreenOnly)
{
    // The channel popup opens only in the mini player and in full screen. In every mode a second
    // trigger closes it again.
    StartWithBox();
    // The control bar is fetched once and reused across the cases to switch between mini and
    // normal player.
    auto* bar = static_cast<CKelvoControlBar*>(Frame().BarWidget(CMainFrame::ControlBar));
    struct Case
    {
        const char* name;
        bool mini, fullScreen, opens;
    };
    const Case cases[] = {
        {"normal window", false, false, false},
        {"mini player", true, false, true},
        {"full screen", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mini player is entered by clicking the bar's control, and the display mode must
        // become 1.
        if (c.mini) {
            QTest::mouseClick(bar->Control(ID_MINI_PLAYER), Qt::LeftButton);
            Settle();
            ASSERT_EQ(State().displayMode, 1);
        }
        if (c.fullScreen)
            Frame().SetFullScreen(true);
        Settle();
        Frame().Commands().Trigger(ID_CHANNEL_POPUP);
        Settle();
        EXPECT_EQ(Frame().ChannelPage().IsFloating(), c.opens);
        Frame().Commands().Trigger(ID_CHANNEL_POPUP);
        Settle();
        // In the normal window the popup never opened, so this holds there too.
        EXPECT_FALSE(Frame().ChannelPage().IsFloating()) << "a second press closes it";

        // Restores the normal, docked window, so the next case starts from the same state.
        if (Frame().ChannelPage().IsFloating())
            Frame().ShowChannelPopup(false);
        if (Frame().IsFullScreen())
            Frame().SetFullScreen(false);
        if (State().displayMode == 1)
            QTest::mouseClick(bar->Control(ID_NORMAL_PLAYER), Qt::LeftButton);
        Settle();
    }
}

// ---- painting -----------------------------------------------------------------------------------

// Pixels that differ between two pictures; all of them when the sizes differ.
int DifferentPixels(const QImage& a, const QImage& b)
{
    // Both images go to one format first, so only colour differences count and not a difference in
    // pixel format.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // A size mismatch counts every pixel of the first image; a 10 by 5 image gives 50.
    if (x.size() != y.size())
        return x.width() * x.height();
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            n += x.pixel(col, row) != y.pixel(col, row) ? 1 : 0;
    return n;
}

// After switching to the mini player, the control bar's area as the screen holds it matches a
// fresh painting of the same area. No pixels of the hidden SAT bar may remain there.
TEST_F(PlaybackControlTest, TheMiniPlayersControlBarShowsNothingOfTheBarsItHid)
{
    StartWithBox();
    // Playing a service first puts the bars and the channel list into their normal state before
    // the switch.
    Messages().playService(Key(0));
    Settle();
    QWidget* sat = Frame().BarWidget(CMainFrame::SatBar);
    auto* bar = static_cast<CKelvoControlBar*>(Frame().BarWidget(CMainFrame::ControlBar));
    ASSERT_TRUE(sat->isVisible());
    ASSERT_TRUE(Frame().ChannelPage().List()->isVisible());
    ASSERT_GT(Frame().ChannelPage().List()->GetCount(), 0);
    // Taken before the switch, to prove the control bar in the mini player covers part of where
    // the SAT bar was.
    const QRect satArea = sat->geometry();

    QTest::mouseClick(bar->Control(ID_MINI_PLAYER), Qt::LeftButton);
    Settle();
    ASSERT_EQ(State().displayMode, 1);
    ASSERT_FALSE(sat->isVisible());
    const QRect area = bar->geometry();
    // Without overlap, stale SAT bar pixels could not show up in the compared area and the
    // comparison would prove nothing.
    ASSERT_TRUE(area.intersects(satArea));

    // The window's back buffer, as the screen gets it, against the same area painted afresh.
    QScreen* screen = Frame().screen();
    // grabWindow reads what the window system has for the frame's window. grab below paints the
    // widgets again, so a difference means stale pixels in the window.
    const QImage shown =
        screen->grabWindow(Frame().winId(), area.x(), area.y(), area.width(), area.height()).toImage();
    const QImage fresh = Frame().grab(area).toImage();
    const int differ = DifferentPixels(shown, fresh);
    // Saves both pictures only on a mismatch, so a failing run leaves images to compare.
    if (differ != 0) {
        shown.save(QStringLiteral("mini-control-bar-shown.png"));
        fresh.save(QStringLiteral("mini-control-bar-fresh.png"));
    }
    EXPECT_EQ(differ, 0);
}

} // namespace

// ---- every command ---------------------------------------------------------------------------------

// Each row of the frame's command table, run the way a user runs it (its first key where it has
// one, otherwise its control's action) from a state where it applies, and the effect it must have.
// A row added to the table without a case here fails the completeness check at the end.
TEST_F(PlaybackControlTest, EveryCommandRowRunsFromItsKeyOrItsControl)
{
    // Each row starts from the state Key(1) streams in. The cases run in one sequence, each
    // preparing only what it needs.
    StartWithBox();
    Messages().playService(Key(1));
    ASSERT_EQ(State().streamingService, Key(1)) << env.Messages().toStdString();
    // Triggers a command and settles. It is also used with non-mode ids such as ID_MINI_PLAYER and
    // ID_SHOW_GRID as a setup step.
    auto mode = [this](int id) {
        Frame().Commands().Trigger(id);
        Settle();
    };
    auto showGuide = [this] {
        Messages().showGuide(Key(1));
        Settle();
    };
    // Values noted by a setup and read back by the matching effect check.
    int volume = 0;
    bool mute = false;
    int reloads = 0;
    // Steps from the first TV services go to their neighbours: the first radio service is further on.
    int pending = 0;
    // Reverse of Key: the position of a service key, or -1 when no service has it, so an empty
    // pending service compares as -1.
    auto position = [this](int key) {
        const auto all = Services();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]->key == key)
                return static_cast<int>(i);
        return -1;
    };
    // The object name of the modal widget open during the channel info case, filled by the timer
    // there.
    QString modal;
    int wakes = 0;
    // One command row: the setup that brings the frame to a state where the command applies, and
    // the effect that must follow.
    struct Case
    {
        int id;
        std::function<void()> setup;
        std::function<bool()> effect;
    };
    // ID_FULL_SCREEN starts in full screen, so its key must leave it. ID_PREVIOUS_CHANNEL plays 2
    // and then 4, so it must return to 2. ID_SHOW_NOW_NEXT starts from the grid.
    const Case cases[] = {
        {ID_MODE_CHANNEL, [&] { mode(ID_MODE_SETTING); }, [&] { return State().uiMode == ModeChannel; }},
        {ID_MODE_SCHEDULE, [&] { mode(ID_MODE_CHANNEL); }, [&] { return State().uiMode == ModeSchedule; }},
        {ID_MODE_SETTING, [&] { mode(ID_MODE_CHANNEL); },
         [&] { return State().uiMode == ModeSetting && Frame().CurrentView() == ViewSetting; }},
        {ID_TOGGLE_REMOTE, [] {},
         [&] { return Frame().RemoteWindow() && Frame().RemoteWindow()->isVisible(); }},
        {ID_CHANNEL_REFRESH, [&] { reloads = Count(BoxLog(box.port()), "svc_list"); },
         [&] { return Count(BoxLog(box.port()), "svc_list") == reloads + 1; }},
        {ID_GUIDE_TV, showGuide, [&] { return Frame().CurrentView() == ViewPlayer; }},
        {ID_SAVE_SETTINGS,
         [&] {
             mode(ID_MODE_SETTING);
             env.ClearMessages();
         },
         [&] { return env.Messages() == QStringLiteral("Setting|Setting saved\n"); }},
        {ID_NEXT_SERVICE,
         [&] {
             mode(ID_MODE_CHANNEL);
             pending = position(Frame().Playback().PendingService());
         },
         [&] {
             return Frame().Playback().StepPending() &&
                    position(Frame().Playback().PendingService()) == pending + 1;
         }},
        {ID_PREV_SERVICE,
         [&] {
             mode(ID_MODE_CHANNEL);
             pending = position(Frame().Playback().PendingService());
         },
         [&] {
             return Frame().Playback().StepPending() &&
                    position(Frame().Playback().PendingService()) == pending - 1;
         }},
        {ID_VOLUME_UP, [&] { Messages().setVolume(volume = 50); },
         [&] { return State().volume == volume + 1; }},
        {ID_VOLUME_DOWN, [&] { Messages().setVolume(volume = 50); },
         [&] { return State().volume == volume - 1; }},
        {ID_MUTE, [&] { mute = State().mute; },
         [&] {
             return State().mute != mute && Frame().Commands().Action(ID_MUTE)->isChecked() == State().mute;
         }},
        // Nothing plays offscreen, so pausing has nothing to pause: the key reaches the view's
        // toggle, which the player view's own tests cover with a stream.
        {ID_PAUSE, [] {}, [&] { return !Frame().IsFullScreen() && Frame().CurrentView() == ViewPlayer; }},
        // A digit starts a number (a longer one may follow "0", as the list writes them); Enter
        // while typing goes there rather than to full screen, Escape forgets it.
        {ID_CHANNEL_NUMBER, [&] { mode(ID_MODE_CHANNEL); },
         [&] {
             return Frame().Playback().IsNumberTyping() && Frame().PlayerView().NumberWindow()->isVisible() &&
                    Frame().PlayerView().NumberWindow()->Digits() == QStringLiteral("0");
         }},
        {ID_CHANNEL_NUMBER_GO,
         [&] {
             mode(ID_MODE_CHANNEL);
             // Typed as the user types it, into the active frame.
             Frame().activateWindow();
             // ASSERT inside a setup only ends that lambda, not the test; the effect check after
             // it still runs.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
             Frame().setFocus();
             // The digit that ID_CHANNEL_NUMBER checks. The row's own key (Enter for GO, Escape
             // for CANCEL) then acts on a number being typed.
             Press(Qt::Key_0);
         },
         [&] { return !Frame().Playback().IsNumberTyping() && !Frame().IsFullScreen(); }},
        {ID_CHANNEL_NUMBER_CANCEL,
         [&] {
             mode(ID_MODE_CHANNEL);
             // Typed as the user types it, into the active frame.
             Frame().activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
             Frame().setFocus();
             Press(Qt::Key_0);
         },
         [&] {
             return !Frame().Playback().IsNumberShown() && !Frame().PlayerView().NumberWindow()->isVisible();
         }},
        {ID_PREVIOUS_CHANNEL,
         [&] {
             mode(ID_MODE_CHANNEL);
             for (const int at : {2, 4}) {
                 // Plays only what is not already streaming, so the last two streams are 2 and 4
                 // in that order.
                 if (State().streamingService != Key(at))
                     Messages().playService(Key(at));
                 Settle();
             }
         },
         [&] { return State().streamingService == Key(2); }},
        // Nothing plays offscreen, so nothing is behind live: the stream tests go live for real.
        {ID_LIVE, [&] { mode(ID_MODE_CHANNEL); },
         [&] { return Frame().Playback().Now().BehindLiveMs() == 0; }},
        {ID_ENTER, [&] { mode(ID_MODE_CHANNEL); }, [&] { return Frame().IsFullScreen(); }},
        {ID_FULL_SCREEN, [&] { Frame().SetFullScreen(true); }, [&] { return !Frame().IsFullScreen(); }},
        {ID_EXIT_FULL_SCREEN, [&] { Frame().SetFullScreen(true); }, [&] { return !Frame().IsFullScreen(); }},
        {ID_CHANNEL_POPUP, [&] { mode(ID_MINI_PLAYER); }, [&] { return Frame().IsChannelPopupShown(); }},
        {ID_CHANNEL_DOCK, [&] { Frame().ShowChannelPopup(true); },
         [&] { return !Frame().IsChannelPopupShown() && !Frame().ChannelPage().IsFloating(); }},
        {ID_MINI_PLAYER, [&] { mode(ID_NORMAL_PLAYER); }, [&] { return State().displayMode == 1; }},
        {ID_NORMAL_PLAYER, [&] { mode(ID_MINI_PLAYER); }, [&] { return State().displayMode == 0; }},
        {ID_SHOW_GUIDE, [&] { mode(ID_MODE_CHANNEL); }, [&] { return Frame().CurrentView() == ViewGuide; }},
        {ID_SHOW_GRID, [&] { mode(ID_MODE_SCHEDULE); },
         [&] { return State().uiMode == ModeChannel && Frame().CurrentView() == ViewGuideGrid; }},
        {ID_SHOW_NOW_NEXT, [&] { mode(ID_SHOW_GRID); }, [&] { return Frame().CurrentView() == ViewNowNext; }},
        {ID_SHOW_GUIDE_SEARCH, [&] { mode(ID_MODE_CHANNEL); },
         [&] { return Frame().CurrentView() == ViewGuideSearch; }},
        // The key table lists every key of the table, each with its row's text.
        {ID_KEY_TABLE, [] {},
         [&] {
             // The dialog must exist and be visible. Its row count must equal the lines built from
             // the same command table, and it must contain at least the F11 full screen line.
             auto* table = Frame().findChild<CKeyTableDialog*>();
             if (table == nullptr || !table->isVisible())
                 return false;
             const auto lines = CKeyTableDialog::Lines(Frame().Commands());
             const bool listed =
                 table->List()->GetCount() == static_cast<int>(lines.size()) &&
                 std::any_of(lines.begin(), lines.end(), [](const CKeyTableDialog::Line& l) {
                     return l.key == QStringLiteral("F11") && l.what == QStringLiteral("Full screen");
                 });
             table->close();
             return listed;
         }},
        // The choice opens as a window of its own over the picture, and the key closes it again.
        {ID_TRACKS, [&] { mode(ID_MODE_CHANNEL); },
         [&] {
             // The track menu must be a visible top-level window. It is closed in any case so the
             // next row starts without it.
             auto* menu = Frame().findChild<CKelvoTrackMenu*>();
             const bool shown = menu != nullptr && menu->isVisible() && menu->isWindow();
             if (menu != nullptr)
                 menu->close();
             return shown;
         }},
        // Nothing plays offscreen, so there is no track to step to; the stream tests step with
        // the keys through a stream's real tracks.
        {ID_NEXT_AUDIO, [&] { mode(ID_MODE_CHANNEL); },
         [&] { return Frame().Playback().Now().AudioTracks().tracks.isEmpty(); }},
        {ID_NEXT_SUBTITLE, [&] { mode(ID_MODE_CHANNEL); },
         [&] { return Frame().Playback().Now().SubtitleTracks().current == -1; }},
        // The box of the fixture is on loopback: the packet goes to it alone.
        {ID_WAKE_BOX,
         [&] {
             // A wake needs a box address; the effect counts exactly one more packet sent by the
             // keeper.
             State().boxMac = QStringLiteral("02:4B:56:00:00:01");
             wakes = app->Keeper()->WakesSent();
         },
         [&] { return app->Keeper()->WakesSent() == wakes + 1; }},
        {ID_CHANNEL_INFO,
         [&] {
             mode(ID_MODE_CHANNEL);
             // Marks playback as started on the control bar before the info command runs.
             Frame().PlayerControlBar().SetPlaybackStarted(true);
             // The information dialog is modal: note it and close it.
             QTimer::singleShot(200, &Frame(), [&modal] {
                 if (QWidget* w = QApplication::activeModalWidget()) {
                     modal = w->objectName();
                     w->close();
                 }
             });
         },
         [&] { return modal == QStringLiteral("ChannelInfo"); }},
    };

    // Ids that have a case. They are compared with the table's ids at the end.
    std::set<int> covered;
    for (const Case& c : cases) {
        const CKelvoCommandTable::Row* row = Frame().Commands().Find(c.id);
        // A case whose id has no row fails here, before its setup runs.
        ASSERT_NE(row, nullptr) << c.id;
        SCOPED_TRACE(row->text.toStdString());
        covered.insert(c.id);
        // Every row starts out of full screen. Every row but the two whose setups rely on the mini
        // player starts in the normal player.
        if (State().fullScreen)
            Frame().SetFullScreen(false);
        if (State().displayMode == 1 && c.id != ID_NORMAL_PLAYER && c.id != ID_CHANNEL_POPUP)
            mode(ID_NORMAL_PLAYER);
        c.setup();
        // Keys are sent to the focused widget of the active frame, as a user's key would arrive.
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        Frame().setFocus();
        // Rows without a key are run through Trigger, the path their control's action takes; its
        // result must be true.
        if (row->keys.isEmpty()) {
            EXPECT_TRUE(Frame().Commands().Trigger(c.id));
        } else {
            // Only the first key of the row is pressed, with its modifiers.
            const QKeyCombination key = row->keys.first()[0];
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &Frame();
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
        }
        // The channel info row waits 400 ms, past its 200 ms closing timer. The others need only
        // 50 ms.
        QTest::qWait(c.id == ID_CHANNEL_INFO ? 400 : 50);
        EXPECT_TRUE(c.effect());
        // Drops any step or number the row left behind, and hides the remote window a row may have
        // shown, so the next row starts fresh.
        Frame().Playback().CancelStep();
        Frame().Playback().NumberCancel();
        if (Frame().RemoteWindow() && Frame().RemoteWindow()->isVisible())
            Frame().ToggleRemote();
    }
    // Every row in the table must have a case and every case a row. A row added without a case
    // makes the two sets differ.
    std::set<int> rows;
    for (const CKelvoCommandTable::Row& row : Frame().Commands().Rows())
        rows.insert(row.id);
    EXPECT_EQ(covered, rows);
}
