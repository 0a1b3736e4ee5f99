/*
 * Runs a whole application instance, built by Start from a settings file that points at a demo box
 * process, and checks what the main frame shows and what reaches the box. Each test drives the
 * frame as a user would, through Frame().Commands().Trigger, Frame().Messages() or the widgets
 * themselves, then calls Settle before reading anything. Results are read from three places: the
 * frame's views and bars, the box's request log (cleared before each action so counts cover that
 * action only), and env.Messages(), where each message box appears as "caption|text" on its own
 * line. Start(0) gives an application with no box configured, while the demo box still runs and
 * logs. Failures are set up by GET requests to the box's /demobox/fault path before the action
 * that should meet them.
 */
#include "AppTestSupport.h"
#include "app/CBoxController.h"
#include "app/CKelvoCommandTable.h"
#include "app/CPlaybackController.h"
#include "app/CViewRegistry.h"
#include "app/bars/CMainFrameCaptionBar.h"
#include "app/bars/CMiniFrameCaptionBar.h"
#include "app/settings/CKelvoAppState.h"
#include "app/settings/CKelvoConnection.h"
#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "model/CQuarnDataModel.h"
#include "model/CServiceElement.h"
#include "model/ServiceKey.h"
#include "player/CKelvoControlBar.h"
#include "rcu/KelvoRCU.h"
#include "rcu/KelvoRCUKeys.h"
#include "ui/CKelvoView.h"
#include "ui/CNxListBox.h"
#include "ui/CPngButton.h"
#include "views/grid/CKelvoGuideGrid.h"
#include "views/guide/CKelvoEPGListBox.h"
#include "views/guide/CKelvoViewEPG.h"
#include "views/schedule/CKelvoPageSchedule.h"
#include "views/schedule/CKelvoScheduleListBox.h"
#include "views/schedule/CKelvoViewScheduleEdit.h"
#include "views/settings/CKelvoIPAddressCtrl.h"
#include "views/settings/CKelvoViewSetting.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QLockFile>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Kelvo;

namespace {

// The request name that marks a reload in the box log. Because the log is cleared first, a count
// of 1 means exactly one reload.
constexpr const char* kReload = "svc_list";

// Members are built in the order env, box, app and destroyed in reverse, so the application goes
// before the box it talks to and before the directory holding its settings.
class MainFrameTest : public ::testing::Test
{
protected:
    // WriteBoxSettings runs before the application exists because the application reads the file
    // while it is being built or initialised. The ASSERT stops the test when InitInstance fails.
    // Settle lets start-up work finish first: the next test relies on this when it expects exactly
    // one reload to be logged already.
    void Start(int port)
    {
        env.WriteBoxSettings(port);
        app = std::make_unique<CKelvoPlayerApp>(env.SettingsPath());
        ASSERT_TRUE(app->InitInstance());
        Settle();
    }
    // Dereferences without a check, so it is valid only between Start and app.reset(). Tests that
    // restart the application call it again on the new instance.
    CMainFrame& Frame() { return *app->Frame(); }
    // isVisible is true only when the bar and every ancestor are shown, so a bar inside a hidden
    // window counts as hidden.
    bool Shown(CMainFrame::Bar bar) { return Frame().BarWidget(bar)->isVisible(); }
    // The view caption bar shows the current view's strip and nothing else.
    bool ShowsOnlyTheCurrentCaption()
    {
        // The current view's caption strip is expected to be a direct child of this bar, placed
        // there when the view is registered.
        QWidget* bar = Frame().BarWidget(CMainFrame::ViewCaption);
        // A view that is not a CKelvoView has no strip. The check then passes only when no child
        // of the bar is visible.
        auto* view = dynamic_cast<CKelvoView*>(Frame().View(Frame().CurrentView()));
        QWidget* strip = view ? view->CaptionContent() : nullptr;
        // isVisibleTo(bar) leaves out the bar's own visibility, so any hidden-but-not-shown strip
        // fails the check even while the whole bar is hidden.
        for (QWidget* child : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(bar) != (child == strip))
                return false;
        return true;
    }

    // Owns the temporary directory and the settings path, and records the message boxes as text.
    AppTestEnvironment env;
    // The box is started without media tools and discovery, and with 40 services. The tests below
    // index Services()[3] and expect more than two grid rows, so they rely on that count.
    DemoBoxProcess box{{"--no-ffmpeg", "--no-upnp", "--services", "40"}};
    // Held by pointer so that tests can close, run ExitInstance, destroy and start the application
    // again inside one test.
    std::unique_ptr<CKelvoPlayerApp> app;
};

} // namespace

// With port 0 the application must open the settings view and must not contact the running box at
// all. The box log proves the second point.
TEST_F(MainFrameTest, FirstRunOpensTheSettingFormAtMinimumSizeWithoutAskingTheBox)
{
    ASSERT_TRUE(box.ok());
    ClearBoxLog(box.port());
    Start(0);
    EXPECT_EQ(app->State().uiMode, ModeSetting);
    EXPECT_EQ(Frame().CurrentView(), ViewSetting);
    EXPECT_FALSE(Shown(CMainFrame::LeftBar));
    EXPECT_FALSE(Shown(CMainFrame::SatBar));
    EXPECT_FALSE(Shown(CMainFrame::ControlBar));
    EXPECT_TRUE(Shown(CMainFrame::MainCaption));
    // 1022x688 is the normal-mode minimum that the mini-player test later expects the window to
    // grow back to.
    EXPECT_EQ(Frame().size(), QSize(1022, 688));
    // A first run starts at full volume, unmuted.
    EXPECT_EQ(app->State().volume, 100);
    EXPECT_FALSE(app->State().mute);
    // Zero logged requests on this path means the first run asked the box nothing.
    EXPECT_EQ(Count(BoxLog(box.port()), "/qnql"), 0);
    // A first run shows no message box.
    EXPECT_TRUE(env.Messages().isEmpty()) << env.Messages().toStdString();
}

// A frame of 1200x800 with a one-pixel border leaves 1198x798 inside, from (1,1) to (1198,798).
TEST_F(MainFrameTest, StripsHaveTheirPixelSizesInEachMode)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    Frame().resize(1200, 800);
    Settle();
    auto geo = [&](CMainFrame::Bar bar) { return Frame().BarWidget(bar)->geometry(); };
    // Main caption: 119 high from y=1, so everything below starts at y=120.
    EXPECT_EQ(geo(CMainFrame::MainCaption), QRect(1, 1, 1198, 119));
    // Left bar: 321 wide, from y=120 down to y=799, which gives a height of 679.
    EXPECT_EQ(geo(CMainFrame::LeftBar), QRect(1, 120, 321, 679));
    // The views' area starts at x=322 and is 1199-322=877 wide. Its caption strip is 38 high.
    EXPECT_EQ(geo(CMainFrame::ViewCaption), QRect(322, 120, 877, 38));
    // The satellite bar sits at the bottom: 86 high, ending at 799, so it starts at 713.
    EXPECT_EQ(geo(CMainFrame::SatBar), QRect(322, 799 - 86, 877, 86));
    // The control bar sits directly above it: 58 high, starting at 799-86-58=655.
    EXPECT_EQ(geo(CMainFrame::ControlBar), QRect(322, 799 - 86 - 58, 877, 58));
    // The player view fills what remains: from 158 (120+38) down to 655, a height of 497.
    EXPECT_EQ(Frame().View(ViewPlayer)->geometry(), QRect(322, 158, 877, 799 - 86 - 58 - 158));
    // Saves a screenshot into the test directory for a person to look at. Nothing checks it.
    Frame().grab().save(env.Dir() + QStringLiteral("/channel.png"));

    // The mini player shows only the mini caption, the player view and the control bar, with a
    // minimum size of 342x322.
    Frame().Commands().Trigger(ID_MINI_PLAYER);
    Settle();
    EXPECT_EQ(Frame().minimumSize(), QSize(342, 322));
    EXPECT_TRUE(Shown(CMainFrame::MiniCaption));
    EXPECT_FALSE(Shown(CMainFrame::MainCaption));
    EXPECT_FALSE(Shown(CMainFrame::LeftBar));
    EXPECT_TRUE(Shown(CMainFrame::ControlBar));
    Frame().resize(342, 322);
    Settle();
    // The mini caption's height is read from the widget rather than fixed here, and the expected
    // view height is derived from it.
    const int mini = Frame().BarWidget(CMainFrame::MiniCaption)->height();
    // Inside a 342x322 frame the content spans 340x320. The 58-high control bar therefore starts
    // at 321-58=263.
    EXPECT_EQ(geo(CMainFrame::ControlBar), QRect(1, 321 - 58, 340, 58));
    // The view fills from just below the mini caption down to the control bar.
    EXPECT_EQ(Frame().View(ViewPlayer)->geometry(), QRect(1, 1 + mini, 340, 320 - mini - 58));

    // Back to normal: the window grows to the normal minimum.
    Frame().Commands().Trigger(ID_NORMAL_PLAYER);
    Settle();
    EXPECT_GE(Frame().width(), 1022);
    EXPECT_GE(Frame().height(), 688);
    EXPECT_EQ(app->State().uiMode, ModeChannel);
}

// The steps run in sequence, so each step's reload column depends on where the previous step left
// the frame.
TEST_F(MainFrameTest, ModeCommandsSwitchViewsAndReloadOnlyWhereTheTableSays)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    // Checks that start-up finished its own reload. Without this, a late start-up reload would
    // show up in the first step's count.
    ASSERT_EQ(Count(BoxLog(box.port()), kReload), 1) << "start-up reloads once";
    ASSERT_FALSE(app->Database().Services().empty());

    struct Step
    {
        int command;
        int mode;
        int view;
        bool reload;
    };
    // Reload rules from this table: re-entering channel or schedule mode does nothing; entering
    // settings never reloads; leaving settings for channel reloads; entering schedule mode from
    // channel reloads; guide TV and refresh always reload.
    const Step steps[] = {
        {ID_MODE_CHANNEL, ModeChannel, ViewPlayer, false}, // already there
        {ID_MODE_SETTING, ModeSetting, ViewSetting, false},
        {ID_MODE_CHANNEL, ModeChannel, ViewPlayer, true},
        {ID_MODE_SCHEDULE, ModeSchedule, ViewSchedule, true},
        {ID_MODE_SCHEDULE, ModeSchedule, ViewSchedule, false},
        {ID_GUIDE_TV, ModeChannel, ViewPlayer, true},
        {ID_CHANNEL_REFRESH, ModeChannel, ViewPlayer, true},
    };
    for (const Step& s : steps) {
        ClearBoxLog(box.port());
        // Trigger returns false when no handler took the command. The command id is printed so a
        // failing step can be identified.
        ASSERT_TRUE(Frame().Commands().Trigger(s.command)) << s.command;
        Settle();
        EXPECT_EQ(app->State().uiMode, s.mode) << s.command;
        EXPECT_EQ(Frame().CurrentView(), s.view) << s.command;
        EXPECT_EQ(Count(BoxLog(box.port()), kReload), s.reload ? 1 : 0) << s.command;
        const bool channel = s.mode == ModeChannel;
        // The satellite bar appears only in channel mode while the player view is current.
        EXPECT_EQ(Shown(CMainFrame::SatBar), channel && s.view == ViewPlayer) << s.command;
        // The left bar is hidden only in settings mode.
        EXPECT_EQ(Shown(CMainFrame::LeftBar), s.mode != ModeSetting) << s.command;
        // The radio-like mode buttons in the main caption follow the mode, whichever command
        // caused the change.
        EXPECT_EQ(
            static_cast<CMainFrameCaptionBar*>(Frame().BarWidget(CMainFrame::MainCaption))->CheckedMode(),
            s.mode)
            << s.command;
    }
    // Switching modes and reloading produced no message box at any step.
    EXPECT_TRUE(env.Messages().isEmpty()) << env.Messages().toStdString();
}

// A view of its own, joined to the frame by one registration: shown in the views' area with its
// caption strip, told when it is shown and left, and bracketed by a reload like the frame's own.
TEST_F(MainFrameTest, AViewRegisteredWithTheFrameIsShownAndBracketedLikeItsOwn)
{
    // Counts each callback. RefreshContent counts only the calls made while IsUpdating() is true,
    // so a count of 1 shows the refresh ran inside the begin/end bracket of the reload.
    struct ExtraView : QWidget, CKelvoView
    {
        explicit ExtraView(QWidget* parent) : QWidget(parent), caption(new QWidget(this)) {}
        QWidget* CaptionContent() const override { return caption; }
        void Activate() override { ++activated; }
        void Deactivate() override { ++deactivated; }
        void RefreshContent() override { refreshedWhileUpdating += IsUpdating() ? 1 : 0; }
        void OnBeginUpdate() override { ++begun; }
        QWidget* caption;
        int activated = 0, deactivated = 0, begun = 0, refreshedWhileUpdating = 0;
    };
    // An id past the frame's own view ids, so the registration cannot replace one of them.
    constexpr int kExtra = ViewCount + 1;
    ASSERT_TRUE(box.ok());
    Start(box.port());
    Frame().resize(1100, 760);
    Settle();
    ASSERT_EQ(Frame().CurrentView(), ViewPlayer);
    // Captured before the switch: the added view must be given exactly the area the player view
    // had.
    const QRect viewArea = Frame().View(ViewPlayer)->geometry();
    // Registration hands the view to the frame. The view stays hidden and its caption strip moves
    // into the view caption bar straight away, before the view is ever shown.
    auto* extra = Frame().Views().Add(kExtra, new ExtraView(&Frame()));
    EXPECT_FALSE(extra->isVisible());
    EXPECT_EQ(extra->caption->parentWidget(), Frame().BarWidget(CMainFrame::ViewCaption));

    Frame().SwitchView(kExtra);
    Settle();
    EXPECT_EQ(Frame().CurrentView(), kExtra);
    EXPECT_TRUE(extra->isVisible());
    EXPECT_FALSE(Frame().View(ViewPlayer)->isVisible());
    EXPECT_EQ(extra->geometry(), viewArea);
    EXPECT_TRUE(extra->caption->isVisible());
    EXPECT_EQ(extra->activated, 1);

    // RefreshFromBox returns true on success. Here a reload while the added view is current starts
    // its update and refreshes it once.
    ASSERT_TRUE(Frame().RefreshFromBox());
    Settle();
    EXPECT_EQ(extra->begun, 1);
    EXPECT_EQ(extra->refreshedWhileUpdating, 1) << "the reload's content, inside its bracket";
    // The bracket is closed again after the reload.
    EXPECT_FALSE(extra->IsUpdating());

    // Leaving through a mode command hides both the view and its strip, and calls Deactivate
    // exactly once.
    ASSERT_TRUE(Frame().Commands().Trigger(ID_MODE_CHANNEL));
    Settle();
    EXPECT_EQ(Frame().CurrentView(), ViewPlayer);
    EXPECT_FALSE(extra->isVisible());
    EXPECT_FALSE(extra->caption->isVisible());
    EXPECT_EQ(extra->deactivated, 1);
}

TEST_F(MainFrameTest, ShowGuideLoadsTheServicesGuideInTheChannelMode)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    // The first service's key, read after the start-up reload filled the database.
    const int key = app->Database().Services().front()->key;
    ClearBoxLog(box.port());
    // The user sees the view the guide belongs to while it loads.
    std::vector<int> viewsWhileLoading;
    // Records the current view at each update start. A single entry equal to ViewGuide shows the
    // frame switches to the guide before it starts loading it, and loads only once.
    QObject::connect(&app->Box(), &CBoxController::updateBegins, &Frame(),
                     [&] { viewsWhileLoading.push_back(Frame().CurrentView()); });
    Frame().Messages().showGuide(key);
    Settle();
    EXPECT_EQ(viewsWhileLoading, std::vector<int>{ViewGuide});
    EXPECT_EQ(Frame().CurrentView(), ViewGuide);
    EXPECT_FALSE(Shown(CMainFrame::SatBar));
    // Exactly one guide request is sent, and the whole service list is not reloaded.
    EXPECT_EQ(Count(BoxLog(box.port()), "epg_info"), 1);
    EXPECT_EQ(Count(BoxLog(box.port()), kReload), 0);
}

// The reload empties the guide record: the guide shown is asked for once more, after the reload's
// own requests, and its rows come back.
TEST_F(MainFrameTest, RefreshWhileTheGuideIsShownLoadsItsGuideAgain)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    const CServiceElement& service = *app->Database().Services().front();
    const int key = service.key;
    // The exact request text the guide sends for this service, built from its type and idx.
    const std::string guideRequest =
        "q=epg_info&svc_type=" + std::to_string(service.type) + "&svc_idx=" + std::to_string(service.idx);
    Frame().Messages().showGuide(key);
    Settle();
    auto* guide = qobject_cast<CKelvoViewEPG*>(Frame().View(ViewGuide));
    ASSERT_NE(guide, nullptr);
    // Row count before the reload. It must be the same after the reload refetches the guide.
    const int rows = guide->List()->GetCount();
    ASSERT_GT(rows, 0);

    ClearBoxLog(box.port());
    ASSERT_TRUE(Frame().Commands().Trigger(ID_CHANNEL_REFRESH));
    Settle();
    const std::string log = BoxLog(box.port());
    // The log is split into lines so that the order of requests can be checked, and not just their
    // counts.
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The reload's own request must be in the log.
    const auto reload = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find(kReload) != std::string::npos;
    });
    ASSERT_NE(reload, lines.end()) << log;
    // One guide request in total: the reload does not fetch the guide and then fetch it again.
    EXPECT_EQ(Count(log, "epg_info"), 1) << log;
    // The guide request comes last, after every request the reload made.
    EXPECT_NE(lines.back().find(guideRequest), std::string::npos) << "the reload's requests, then the guide\n"
                                                                  << log;
    EXPECT_EQ(Frame().CurrentView(), ViewGuide);
    EXPECT_EQ(guide->ServiceKey(), key);
    EXPECT_EQ(guide->List()->GetCount(), rows);
    // A day is still chosen after the refill.
    EXPECT_NE(guide->Day(), 0);
    EXPECT_TRUE(env.Messages().isEmpty()) << env.Messages().toStdString();
}

TEST_F(MainFrameTest, TheTimerFormReturnsWhereItWasOpenedFrom)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    const CQuarnDataModel& db = app->Database();
    // Picks the first timer that is not part of a series.
    const CScheduleElement* single = nullptr;
    for (const auto& s : db.Schedules())
        if (s->seriesId < 0 && !single)
            single = s.get();
    ASSERT_NE(single, nullptr);
    // A copy: mode changes reload the database.
    const CScheduleElement existing = *single;
    // A service key packs the type above 12 bits of idx. For example, type 1 and idx 5 give
    // 4096+5=4101. Further down, key & 0xFFF recovers the idx.
    const int serviceKey = (existing.svcType << 12) | existing.svcIdx;
    ASSERT_NE(db.FindService(serviceKey), nullptr);
    // New timers at night, weeks ahead, where the box has none.
    CScheduleElement fresh = existing;
    // id 0 marks a timer the box does not have yet, so saving it adds one.
    fresh.id = 0;
    fresh.mode = 1;
    // 40 days ahead at 03:00 for half an hour. Each case moves it on by a day, so no saved timer
    // overlaps the previous case's timer.
    fresh.start = QDateTime(QDate::currentDate().addDays(40), QTime(3, 0)).toSecsSinceEpoch();
    fresh.end = fresh.start + 1800;

    enum Action
    {
        Cancel,
        Save,
        Refused
    };
    struct Case
    {
        const char* name;
        int mode; // where the form was opened: the guide (channel mode) or the schedule list
        Action action;
        int view;
        const char* message;
    };
    // Marks cases where the view after closing the form is not checked.
    constexpr int kEither = -1;
    const Case cases[] = {
        {"cancel, from the guide", ModeChannel, Cancel, ViewGuide, ""},
        {"save, from the guide", ModeChannel, Save, ViewGuide, ""},
        {"refused, from the guide", ModeChannel, Refused, ViewScheduleEdit,
         "Set Schedule Failure|Collision\n"},
        // Which of the list's views follows depends on the list's selection, kept across the refill.
        {"cancel, from the list", ModeSchedule, Cancel, kEither, ""},
        {"save, from the list", ModeSchedule, Save, kEither, ""},
        {"refused, from the list", ModeSchedule, Refused, ViewScheduleEdit,
         "Set Schedule Failure|Collision\n"},
    };
    // The form is the frame's single edit view, reused by every case.
    auto* form = static_cast<CKelvoViewScheduleEdit*>(Frame().View(ViewScheduleEdit));
    auto* page = Frame().findChild<CKelvoPageSchedule*>();
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode == ModeChannel) {
            Frame().Messages().showGuide(serviceKey);
        } else {
            // The list's "+" row is selected, as when the user opens the form from the list.
            Frame().Commands().Trigger(ID_MODE_SCHEDULE);
            Settle();
            CKelvoScheduleListBox* list = page->List();
            // The "+" row is the list's last row. The click at x=40, on that row's vertical
            // centre, selects it the way a user would.
            const int plus = list->GetCount() - 1;
            list->EnsureVisible(plus);
            const QRect row = list->GetItemRect(plus);
            QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(40, row.center().y()));
            // Confirms the selection made is one that opens the form. Without this, the return
            // check below would have no defined target.
            ASSERT_TRUE(page->SelectionOpensEditForm());
        }
        Settle();
        // Moves the new timer one day later for each case.
        fresh.start += 86400;
        fresh.end += 86400;
        // Cancel cases open the existing timer, so that cancelling it would send nothing even if
        // it were resent unchanged.
        Frame().Messages().editSchedule(c.action == Cancel ? existing : fresh);
        Settle();
        ASSERT_EQ(Frame().CurrentView(), ViewScheduleEdit);
        EXPECT_TRUE(ShowsOnlyTheCurrentCaption());
        ASSERT_EQ(app->State().uiMode, c.mode);
        const size_t before = db.Schedules().size();
        ClearBoxLog(box.port());
        env.ClearMessages();
        // The box's next set_alarm fails once with an error reply, so the save reaches the box and
        // is refused.
        if (c.action == Refused)
            rawRequest(box.port(), "GET", "/demobox/fault?cmd=set_alarm&mode=error&arg=2&count=1");

        if (c.action == Cancel)
            form->Cancel();
        else
            form->Save();
        Settle();
        // Closing the form never changes the mode it was opened from.
        EXPECT_EQ(app->State().uiMode, c.mode);
        if (c.view != kEither) {
            EXPECT_EQ(Frame().CurrentView(), c.view);
        }
        EXPECT_TRUE(ShowsOnlyTheCurrentCaption());
        EXPECT_FALSE(Shown(CMainFrame::SatBar));
        // Saving sends one set_alarm, whether the box accepts it or refuses it. Cancelling sends
        // none.
        EXPECT_EQ(Count(BoxLog(box.port()), "set_alarm"), c.action == Cancel ? 0 : 1);
        EXPECT_EQ(env.Messages(), QString::fromLatin1(c.message));
        // Only an accepted save adds a timer to the database.
        EXPECT_EQ(db.Schedules().size(), before + (c.action == Save ? 1 : 0));
        // The list shows the box's timers as they are now, and its "+" row.
        if (c.mode == ModeSchedule) {
            // The list has one row per timer plus the "+" row.
            EXPECT_EQ(page->List()->GetCount(), static_cast<int>(db.Schedules().size()) + 1);
        }
    }
}

// A timer that would need the box's one tuner while another recording holds it: the form asks
// first, naming that recording, and the box's refusal names it too.
TEST_F(MainFrameTest, ConflictingTimerIsQuestionedAndTheRefusalNamesTheOther)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    const CQuarnDataModel& db = app->Database();
    int firstKey = -1;
    int otherKey = -1;
    int firstTp = -1;
    // Picks the first TV service (type 0) and a second TV service whose tpIdx differs from the
    // first's.
    for (const auto& s : db.Services()) {
        if (s->type != 0)
            continue;
        if (firstKey < 0) {
            firstKey = s->key;
            firstTp = s->tpIdx;
        } else if (otherKey < 0 && s->tpIdx != firstTp) {
            otherKey = s->key;
        }
    }
    ASSERT_GE(otherKey, 0);
    const QString firstName = db.FindService(firstKey)->name;
    // At night, weeks ahead, where the box has no timer.
    const qint64 start = QDateTime(QDate::currentDate().addDays(30), QTime(3, 0)).toSecsSinceEpoch();
    // Builds an hour-long timer on the given service, taking the type and idx from the key.
    const auto timer = [&](int key, qint64 from) {
        auto made = db.MakeSchedule(ServiceTypeOfKey(key), key & 0xFFF, 1, 1, nullptr);
        made->start = from;
        made->end = from + 3600;
        return *made;
    };
    auto* form = static_cast<CKelvoViewScheduleEdit*>(Frame().View(ViewScheduleEdit));
    // Each save opens the first service's guide, then the form, clears earlier messages, and
    // saves.
    const auto save = [&](const CScheduleElement& t) {
        Frame().Messages().showGuide(firstKey);
        Settle();
        Frame().Messages().editSchedule(t);
        Settle();
        env.ClearMessages();
        form->Save();
        Settle();
    };
    // The first timer must go through without any message.
    save(timer(firstKey, start));
    ASSERT_EQ(env.Messages(), QString());
    const size_t before = db.Schedules().size();

    // Starts half an hour into the first timer: 30 minutes of overlap on services with different
    // tpIdx.
    save(timer(otherKey, start + 1800));
    // Three lines: the form's question, the refusal's caption and code, and the refusal's detail.
    const QStringList messages = env.Messages().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(messages.size(), 3) << env.Messages().toStdString();
    EXPECT_TRUE(
        messages[0].startsWith(QStringLiteral("Timer Conflict|This timer conflicts with ") + firstName))
        << messages[0].toStdString();
    EXPECT_EQ(messages[1], QStringLiteral("Set Schedule Failure|Collision"));
    EXPECT_TRUE(messages[2].startsWith(QStringLiteral("It collides with ") + firstName))
        << messages[2].toStdString();
    EXPECT_EQ(Frame().CurrentView(), ViewScheduleEdit);
    // The refused timer is not added to the database, and the form stays open.
    EXPECT_EQ(db.Schedules().size(), before);
}

// Cancel drops what was typed: when the list's selection brings the form back, it shows the timer
// as the box has it.
TEST_F(MainFrameTest, CancelOnTheTimerFormDropsTheEdits)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    Frame().Commands().Trigger(ID_MODE_SCHEDULE);
    Settle();
    // The schedule page holds the only timer list.
    CKelvoScheduleListBox* list = Frame().findChild<CKelvoPageSchedule*>()->List();
    int row = -1;
    // The first row that is an existing single timer: not the "+" row and not part of a series.
    for (int i = 0; i < static_cast<int>(list->Rows().Rows().size()) && row < 0; ++i) {
        const CScheduleRow& r = list->Rows().Rows()[static_cast<size_t>(i)];
        if (!r.isNew && r.schedule.seriesId < 0)
            row = i;
    }
    ASSERT_GE(row, 0) << "the demo box has single timers";
    // A copy, so that the comparison does not depend on the row list after any refill.
    const CScheduleElement stored = list->Rows().Rows()[static_cast<size_t>(row)].schedule;
    list->EnsureVisible(row);
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(40, list->GetItemRect(row).center().y()));
    Settle();
    ASSERT_EQ(Frame().CurrentView(), ViewScheduleEdit);
    auto* form = static_cast<CKelvoViewScheduleEdit*>(Frame().View(ViewScheduleEdit));
    // The form opens showing the timer as stored.
    ASSERT_EQ(form->RecordFromControls().start, stored.start);
    QDateEdit* date = form->findChild<QDateEdit*>();
    ASSERT_NE(date, nullptr);
    // Moving the date one day on shifts the start by 86400 seconds, which shows the form reads its
    // controls.
    date->setDate(date->date().addDays(1));
    ASSERT_EQ(form->RecordFromControls().start, stored.start + 86400);
    ClearBoxLog(box.port());

    form->Cancel();
    Settle();
    EXPECT_EQ(Count(BoxLog(box.port()), "set_alarm"), 0);
    EXPECT_EQ(app->State().uiMode, ModeSchedule);
    // The form may or may not stay open, depending on the list's selection. If it stays, it must
    // show the stored start again and not the edited one.
    if (Frame().CurrentView() == ViewScheduleEdit) {
        EXPECT_EQ(form->RecordFromControls().start, stored.start);
    }
    // Cancelling keeps the list's selection on the same row.
    EXPECT_EQ(list->GetCurSel(), row);
}

TEST_F(MainFrameTest, AReloadKeepsTheGuidesServiceAndTheSchedulesSelection)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    // The fourth service, so that keeping the guide's service is not mistaken for falling back to
    // the first one.
    const int key = app->Database().Services()[3]->key;
    Frame().Messages().showGuide(key);
    Settle();
    auto* guide = Frame().findChild<CKelvoViewEPG*>();
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(guide->ServiceKey(), key);
    ASSERT_TRUE(Frame().RefreshFromBox());
    Settle();
    EXPECT_EQ(Frame().CurrentView(), ViewGuide);
    EXPECT_EQ(guide->ServiceKey(), key);

    Frame().Commands().Trigger(ID_MODE_SCHEDULE);
    Settle();
    CKelvoScheduleListBox* list = Frame().findChild<CKelvoPageSchedule*>()->List();
    ASSERT_GE(list->GetCount(), 3);
    // Row 1 is clicked so the kept selection is not row 0, which a refill could fall back to.
    const QRect row = list->GetItemRect(1);
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(40, row.center().y()));
    ASSERT_EQ(list->GetCurSel(), 1);
    ASSERT_TRUE(Frame().RefreshFromBox());
    Settle();
    EXPECT_EQ(list->GetCurSel(), 1);
}

TEST_F(MainFrameTest, RefreshWithoutABoxAsksForTheAddress)
{
    // With no box configured, refresh asks for the address. The message is checked without Settle,
    // so it is shown within Trigger.
    Start(0);
    Frame().Commands().Trigger(ID_CHANNEL_REFRESH);
    EXPECT_EQ(env.Messages(), QStringLiteral("STB Setting|Need to set STB IP\n"));
}

TEST_F(MainFrameTest, AFailedReloadIsReported)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    // The box's next service list request fails with an HTTP 500 reply.
    rawRequest(box.port(), "GET", "/demobox/fault?cmd=svc_list&mode=http500");
    env.ClearMessages();
    // A failed reload returns false and shows one message box.
    EXPECT_FALSE(Frame().RefreshFromBox());
    EXPECT_EQ(env.Messages(), QStringLiteral("Service Update Failure|Service update failed\n"));
}

TEST_F(MainFrameTest, SavingTheSettingsSaysWhetherTheyWereWritten)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    ASSERT_TRUE(Frame().Commands().Trigger(ID_MODE_SETTING));
    Settle();
    env.ClearMessages();
    ClearBoxLog(box.port());
    // Saving is done from the settings view, with no stream running.
    ASSERT_TRUE(Frame().Commands().Trigger(ID_SAVE_SETTINGS));
    EXPECT_EQ(env.Messages(), QStringLiteral("Setting|Setting saved\n"));
    // Nothing streams: the box is not told to stop.
    EXPECT_EQ(Count(BoxLog(box.port()), "stop_streaming"), 0);

    // A folder where the file should be: nothing can be written there, whoever runs the test.
    ASSERT_TRUE(QFile::remove(env.SettingsPath()));
    ASSERT_TRUE(QDir().mkdir(env.SettingsPath()));
    env.ClearMessages();
    ASSERT_TRUE(Frame().Commands().Trigger(ID_SAVE_SETTINGS));
    EXPECT_EQ(env.Messages(),
              QStringLiteral("Setting|The settings could not be written to disk. They stay in effect "
                             "until Kelvo+ is closed.\n"));
    // Removes the directory so nothing remains at the settings path.
    ASSERT_TRUE(QDir().rmdir(env.SettingsPath()));
}

// An address typed in part would be stored with zeros where nothing was typed, and the next
// reload would go there. Save refuses it, and a port that is none, before anything changes: the
// stream plays on, the stored settings and the form stay as they were.
TEST_F(MainFrameTest, SaveRefusesAnAddressTypedInPartAndAPortOutOfRange)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    const CServiceElement* tv = nullptr;
    for (const auto& s : app->Database().Services())
        tv = !tv && s->type == 0 && s->streamingPossible ? s.get() : tv;
    ASSERT_NE(tv, nullptr);
    // Starts a stream, so the checks below can confirm a refused save leaves it running.
    Frame().Messages().playService(tv->key);
    Settle();
    ASSERT_EQ(app->State().streamingService, tv->key) << env.Messages().toStdString();
    ASSERT_TRUE(Frame().Commands().Trigger(ID_MODE_SETTING));
    Settle();
    auto* form = qobject_cast<CKelvoViewSetting*>(Frame().View(ViewSetting));
    ASSERT_NE(form, nullptr);
    using V = CKelvoViewSetting;
    // Each form control is looked up by its id and cast to the type the case needs. The ASSERT at
    // 1022 stops the test if any lookup or cast fails.
    auto* address = qobject_cast<CKelvoIPAddressCtrl*>(form->Control(V::IDC_ADDRESS));
    auto* stodAddress = qobject_cast<CKelvoIPAddressCtrl*>(form->Control(V::IDC_STOD_ADDRESS));
    auto* stodPort = qobject_cast<QLineEdit*>(form->Control(V::IDC_STOD_PORT));
    auto* stodOn = qobject_cast<QAbstractButton*>(form->Control(V::IDC_STOD_ON));
    auto* stodOff = qobject_cast<QAbstractButton*>(form->Control(V::IDC_STOD_OFF));
    ASSERT_TRUE(address && stodAddress && stodPort && stodOn && stodOff);
    // The connection and the settings file as they were before any case. Every refused save must
    // leave both exactly as they are here.
    const CBoxConnection stored = app->Connection().Value();
    const QByteArray storedFile = [&] {
        QFile f(env.SettingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A complete address, used where only the other fields are meant to be wrong.
    const CSettingsInput::Octets box127{"127", "0", "0", "1"};

    struct Case
    {
        const char* name;
        CSettingsInput::Octets address;
        bool stod;
        CSettingsInput::Octets stodAddress;
        const char* port;
        const char* message;
    };
    const Case cases[] = {
        {"box address in part",
         {"192", "168", "", ""},
         false,
         {},
         "0",
         "Setting|IP address (Enter manually): fill in all four numbers of the STB's address, or leave all "
         "four "
         "blank."},
        {"other device's address in part",
         box127,
         true,
         {"10", "", "0", "9"},
         "1234",
         "Setting|Stream to other device: fill in all four numbers of the device's IP address."},
        {"other device's address in part, switched off",
         box127,
         false,
         {"10", "", "", ""},
         "0",
         "Setting|Stream to other device: fill in all four numbers of the device's IP address."},
        {"port 65536",
         box127,
         true,
         {"10", "0", "0", "9"},
         "65536",
         "Setting|Stream to other device: the Port must be a number from 1 to 65535."},
        {"port 0 while on",
         box127,
         true,
         {"10", "0", "0", "9"},
         "0",
         "Setting|Stream to other device: the Port must be a number from 1 to 65535."},
    };
    // The cases run one after another on the same form. Each one sets every field it checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (c.stod ? stodOn : stodOff)->click();
        address->SetOctets(c.address);
        stodAddress->SetOctets(c.stodAddress);
        stodPort->setText(QString::fromLatin1(c.port));
        ClearBoxLog(box.port());
        env.ClearMessages();
        // Trigger returns true even when the save is refused: the command runs, and the refusal
        // comes as a message.
        ASSERT_TRUE(Frame().Commands().Trigger(ID_SAVE_SETTINGS));
        Settle();
        EXPECT_EQ(env.Messages().toStdString(), std::string(c.message) + "\n");
        // An empty log means the box was sent nothing at all, not even a request to stop the
        // stream.
        EXPECT_EQ(BoxLog(box.port()), "") << "no request, the stream is not stopped";
        EXPECT_EQ(app->State().streamingService, tv->key);
        // Compared as whole connection values. The address is printed when they differ.
        EXPECT_TRUE(app->Connection().Value() == stored) << app->Connection().Value().address.toStdString();
        EXPECT_TRUE(app->State().boxConfigured);
        QFile f(env.SettingsPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), storedFile.toStdString());
        EXPECT_EQ(Frame().CurrentView(), ViewSetting);
        // A refused save leaves the typed fields untouched, so the user can correct them.
        EXPECT_EQ(address->Octets(), c.address) << "the form keeps what was typed";
        EXPECT_EQ(stodAddress->Octets(), c.stodAddress);
        EXPECT_EQ(stodPort->text().toStdString(), c.port);
        EXPECT_EQ(stodOn->isChecked(), c.stod);
    }

    // A blank box address is no box: stored as 0.0.0.0, as before.
    stodOff->click();
    address->SetOctets({});
    stodAddress->SetOctets({});
    stodPort->setText(QStringLiteral("0"));
    env.ClearMessages();
    ASSERT_TRUE(Frame().Commands().Trigger(ID_SAVE_SETTINGS));
    EXPECT_EQ(env.Messages().toStdString(), "Setting|Setting saved\n");
    EXPECT_EQ(app->Connection().Value().address.toStdString(), "0.0.0.0");
    // An all-zero address counts as no box configured.
    EXPECT_FALSE(app->State().boxConfigured);
}

TEST_F(MainFrameTest, CloseStoresTheStateThenStopsTheStreamOnce)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    const CServiceElement* tv = nullptr;
    for (const auto& s : app->Database().Services())
        if (s->type == 0 && s->streamingPossible) {
            tv = s.get();
            break;
        }
    ASSERT_NE(tv, nullptr);
    Frame().Messages().playService(tv->key);
    Settle();
    ASSERT_EQ(app->State().streamingService, tv->key) << env.Messages().toStdString();
    // Non-default volume and mute, so the reload below shows that the values stored are these
    // ones.
    Frame().Messages().setVolume(37);
    Frame().Commands().Trigger(ID_MUTE);
    // Moves the window so that a placement is stored.
    Frame().move(40, 30);
    Settle();
    // Only what close, ExitInstance and destruction send is counted.
    ClearBoxLog(box.port());
    Frame().close();
    app->ExitInstance();
    app.reset();
    // Exactly one stop request across closing, ExitInstance and destroying the application.
    EXPECT_EQ(Count(BoxLog(box.port()), "stop_streaming"), 1);

    CKelvoAppState state;
    CBoxConnection connection;
    // Reads the file back with a fresh store, which confirms the state was written to disk.
    CKelvoSettingsStore(env.SettingsPath()).Load(state, connection);
    EXPECT_EQ(state.volume, 37);
    EXPECT_TRUE(state.mute);
    EXPECT_EQ(connection.port, box.port());
    // A positive width shows a real window rectangle was stored.
    EXPECT_GT(state.windowRight - state.windowLeft, 0);
}

TEST_F(MainFrameTest, PlacementComesBackWithTheNextStart)
{
    // No box, so only placement is involved. Each pass ends by starting the application again, so
    // the next pass's Frame() is a new instance.
    Start(0);
    const QRect normal(40, 30, 1100, 750);
    enum Shape
    {
        Normal,
        Maximized,
        FullScreen
    };
    for (Shape shape : {Normal, Maximized, FullScreen}) {
        SCOPED_TRACE(shape);
        // The normal rectangle is set first, so that maximised and full-screen windows also have a
        // known normal rectangle to store.
        Frame().setGeometry(normal);
        Settle();
        if (shape == Maximized)
            Frame().showMaximized();
        else if (shape == FullScreen)
            Frame().SetFullScreen(true);
        Settle();
        Frame().close();
        app->ExitInstance();
        app.reset();

        // The normal rectangle is stored whatever the window's state was.
        CKelvoAppState stored;
        CBoxConnection connection;
        CKelvoSettingsStore(env.SettingsPath()).Load(stored, connection);
        // Stored right and bottom are one past the last pixel. For (40,30,1100,750) that is 1140
        // and 780, while QRect(QPoint,QPoint) treats the corner as inclusive, so the rebuilt
        // rectangle is normal grown by one.
        EXPECT_EQ(QRect(QPoint(stored.windowLeft, stored.windowTop),
                        QPoint(stored.windowRight, stored.windowBottom)),
                  normal.adjusted(0, 0, 1, 1));
        EXPECT_EQ(stored.maximized, shape == Maximized);
        EXPECT_EQ(stored.fullScreen, shape == FullScreen);

        app = std::make_unique<CKelvoPlayerApp>(env.SettingsPath());
        ASSERT_TRUE(app->InitInstance());
        Settle();
        // Only the shape recorded last time is restored.
        EXPECT_EQ(Frame().isMaximized(), shape == Maximized);
        EXPECT_EQ(Frame().IsFullScreen(), shape == FullScreen);
        // The frame's own full-screen flag and Qt's window state must agree.
        EXPECT_EQ(Frame().isFullScreen(), shape == FullScreen);
        // Full screen hides the main caption.
        EXPECT_EQ(Shown(CMainFrame::MainCaption), shape != FullScreen);
        if (shape == Normal) {
            // A normal window also comes back at the same rectangle.
            EXPECT_EQ(Frame().geometry(), normal);
        }
        // Ends the pass in the normal state, so the next pass's setGeometry applies to a normal
        // window.
        if (shape == FullScreen)
            Frame().SetFullScreen(false);
        Frame().showNormal();
    }
}

TEST_F(MainFrameTest, ASecondInstanceIsRefusedAndAStaleLockIsNot)
{
    Start(0);
    CKelvoPlayerApp second(env.SettingsPath());
    // The first instance still holds the lock, so the second instance fails to start and shows one
    // message.
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(env.Messages(), QStringLiteral("Error|Already running\n"));
    // The first instance exits and releases the lock before the child process below takes it.
    app->ExitInstance();
    app.reset();

    // A process that died holding the lock leaves it behind.
    const pid_t child = fork();
    // The child takes the lock and leaves through _exit, which runs no destructors, so the lock
    // file is never released and stays behind.
    if (child == 0) {
        QLockFile lock(CKelvoPlayerApp::LockPath());
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // An exit status of 0 means the child actually held the lock.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFile::exists(CKelvoPlayerApp::LockPath()));
    env.ClearMessages();
    CKelvoPlayerApp next(env.SettingsPath());
    // The new instance starts despite the left-behind file, and shows no message.
    EXPECT_TRUE(next.InitInstance());
    EXPECT_TRUE(env.Messages().isEmpty());
    next.ExitInstance();
}

TEST_F(MainFrameTest, TheRemoteButtonShowsTheRemoteBesideTheWindowAndHidesIt)
{
    Start(0);
    QWidget* remote = Frame().RemoteWindow();
    ASSERT_NE(remote, nullptr);
    Frame().setGeometry(40, 30, 1100, 750);
    Settle();
    ASSERT_FALSE(remote->isVisible());
    // Three toggles in turn: shown, hidden, shown again.
    for (bool shown : {true, false, true}) {
        ASSERT_TRUE(Frame().Commands().Trigger(ID_TOGGLE_REMOTE));
        Settle();
        EXPECT_EQ(remote->isVisible(), shown);
        if (shown) {
            const QRect frame = Frame().frameGeometry();
            // The remote window's top-left sits at the frame's outer right edge, at the frame's
            // top, decorations included.
            EXPECT_EQ(remote->pos(), QPoint(frame.x() + frame.width(), frame.y()));
        }
    }
}

TEST_F(MainFrameTest, RemoteKeysReachTheBoxInOrderWhileAReloadHangs)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    auto* remote = qobject_cast<CKelvoRCUWindow*>(Frame().RemoteWindow());
    ASSERT_NE(remote, nullptr);
    // The reload that follows never gets its reply, so the keys are sent while a reload is still
    // outstanding.
    rawRequest(box.port(), "GET", "/demobox/fault?cmd=svc_list&mode=hang");
    // Each key waits for its reply a while, so the keys pressed meanwhile queue up behind it.
    rawRequest(box.port(), "GET", "/demobox/fault?cmd=rcu&mode=delay&arg=50");
    ClearBoxLog(box.port());
    std::vector<std::pair<int, bool>> keys;
    // Every key on the remote, in table order. Every third key (indexes 2, 5, ...) is sent as a
    // repeat.
    for (const auto& k : KelvoRCUKeys())
        keys.emplace_back(k.code, keys.size() % 3 == 2);
    // The first key goes at 100 ms. The rest go at 120 ms, while the first key's 50 ms reply is
    // still awaited, so they must queue behind it.
    QTimer::singleShot(100, remote, [&] { emit remote->bnClicked(keys[0].first, keys[0].second); });
    QTimer::singleShot(120, remote, [&] {
        for (size_t i = 1; i < keys.size(); ++i)
            emit remote->bnClicked(keys[i].first, keys[i].second);
    });
    // The timers fire while RefreshFromBox is blocked. The reload itself fails because the reply
    // never comes.
    EXPECT_FALSE(Frame().RefreshFromBox());
    std::string expected;
    for (const auto& [code, repeat] : keys)
        expected += "rcu key=" + std::to_string(code) + " repeat=" + (repeat ? "1" : "0") + "\n";
    std::string sent;
    std::istringstream lines(BoxLog(box.port()));
    for (std::string line; std::getline(lines, line);)
        if (const size_t at = line.find("# rcu key="); at != std::string::npos)
            sent += line.substr(at + 2) + "\n";
    EXPECT_EQ(sent, expected);
}

TEST_F(MainFrameTest, ViewsStayUsableWhileAReloadWaits)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    const int key = app->Database().Services().front()->key;
    Frame().Messages().showGuide(key);
    Settle();
    // The reload empties the database before its reply arrives; meanwhile every list is painted,
    // hovered and ticked. Under AddressSanitizer a view that kept a record pointer fails here.
    rawRequest(box.port(), "GET", "/demobox/fault?cmd=svc_list&mode=delay&arg=1500");
    int pokes = 0;
    int enabled = 0;
    int waitCursor = 0;
    QTimer poke;
    // Each poke records whether the frame takes input and whether the wait cursor is shown, then
    // paints and hovers every visible widget.
    QObject::connect(&poke, &QTimer::timeout, [&] {
        ++pokes;
        enabled += Frame().isEnabled() ? 1 : 0;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        waitCursor += cursor != nullptr && cursor->shape() == Qt::WaitCursor ? 1 : 0;
        for (QWidget* w : Frame().findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            w->grab();
            QTest::mouseMove(w, w->rect().center());
        }
    });
    poke.start(200);
    // The reload succeeds, only late.
    EXPECT_TRUE(Frame().RefreshFromBox());
    poke.stop();
    // At least three pokes ran during the 1500 ms wait.
    EXPECT_GE(pokes, 3);
    // Meanwhile the window takes no input and shows the wait cursor; afterwards both are back.
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(waitCursor, pokes);
    EXPECT_TRUE(Frame().isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Switching modes afterwards repaints the views using the reloaded data.
    for (int mode : {ID_MODE_SCHEDULE, ID_MODE_CHANNEL})
        Frame().Commands().Trigger(mode);
    Settle();
}

// Qt paints nothing beneath a widget that says it paints every pixel of its area, so whatever it
// leaves translucent shows what the window had there before: a bar hidden since, another view.
TEST_F(MainFrameTest, WidgetsThatClaimToBeOpaqueCoverTheirWholeAreaInEveryMode)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    const int key = app->Database().Services().front()->key;
    // Collects each visible widget with WA_OpaquePaintEvent and updates enabled whose rendering
    // leaves a pixel with alpha below 255. Each entry gives the class, the object name and the
    // number of such pixels.
    const auto translucentOpaqueWidgets = [] {
        std::vector<std::string> found;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Popups and floating bars are found among the children of the window that owns them.
            if (top->parentWidget() != nullptr)
                continue;
            QList<QWidget*> widgets = top->findChildren<QWidget*>();
            widgets.prepend(top);
            for (QWidget* w : widgets) {
                // A surface the video engine draws on has its updates turned off.
                if (!w->isVisible() || !w->testAttribute(Qt::WA_OpaquePaintEvent) || !w->updatesEnabled())
                    continue;
                // The image starts fully transparent, so every pixel the widget and its children
                // do not paint keeps alpha 0 and is counted.
                QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                int translucent = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        translucent += qAlpha(image.pixel(x, y)) < 255 ? 1 : 0;
                if (translucent > 0)
                    found.push_back(std::string(w->metaObject()->className()) + " " +
                                    w->objectName().toStdString() + ": " + std::to_string(translucent));
            }
        }
        return found;
    };
    struct Situation
    {
        const char* name;
        std::function<void()> enter;
    };
    // The situations build on each other: each starts from the state the previous one left.
    const Situation situations[] = {
        {"channel", [] {}},
        {"guide", [&] { Frame().Messages().showGuide(key); }},
        {"schedule", [&] { Frame().Commands().Trigger(ID_MODE_SCHEDULE); }},
        {"setting", [&] { Frame().Commands().Trigger(ID_MODE_SETTING); }},
        {"mini player", [&] { Frame().Commands().Trigger(ID_MINI_PLAYER); }},
        {"channel popup", [&] { Frame().ShowChannelPopup(true); }},
        {"full screen", [&] { Frame().SetFullScreen(true); }},
        // The overlays dock again once they see the cursor elsewhere, within a tenth of a second.
        {"full screen overlays",
         [&] {
             static_cast<CKelvoControlBar*>(Frame().BarWidget(CMainFrame::ControlBar))->ShowOverlay(true);
             static_cast<CMiniFrameCaptionBar*>(Frame().BarWidget(CMainFrame::MiniCaption))
                 ->ShowOverlay(true);
         }},
    };
    // After each situation, the list of widgets that claim opacity but leave translucent pixels
    // must be empty.
    for (const Situation& s : situations) {
        s.enter();
        Settle(20);
        EXPECT_EQ(translucentOpaqueWidgets(), std::vector<std::string>()) << s.name;
    }
}

// A screen reader can only say what a control exposes: every control a user can reach on each
// page has a role and a name, and a list's rows read as what they show.
TEST_F(MainFrameTest, EveryControlAReaderReachesHasANameAndARole)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    const int key = app->Database().Services().front()->key;
    const auto unnamed = [&] {
        std::vector<std::string> found;
        for (QWidget* w : Frame().findChildren<QWidget*>()) {
            // A control is anything reachable by Tab, plus these clickable or editable kinds even
            // when they take no focus.
            const bool control = (w->focusPolicy() & Qt::TabFocus) != 0 || qobject_cast<CPngButton*>(w) ||
                                 qobject_cast<CNxListBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
                                 qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w);
            // Hidden widgets are skipped, and so are widgets that set the "readerSkips" property.
            if (!control || !w->isVisible() || w->property("readerSkips").toBool())
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            // The Client and NoRole roles count as missing, the same as having no interface at
            // all.
            const bool known =
                face != nullptr && face->role() != QAccessible::Client && face->role() != QAccessible::NoRole;
            // Each offender is reported by class, object name and command id, so it can be found.
            if (!known || face->text(QAccessible::Name).trimmed().isEmpty())
                found.push_back(std::string(w->metaObject()->className()) + " " +
                                w->objectName().toStdString() + " " +
                                std::to_string(w->property("commandId").toInt()));
        }
        return found;
    };
    struct Page
    {
        const char* name;
        std::function<void()> enter;
    };
    // Visited in turn, with each page entered from the one before.
    const Page pages[] = {
        {"channel", [] {}},
        {"guide", [&] { Frame().Messages().showGuide(key); }},
        {"schedule", [&] { Frame().Commands().Trigger(ID_MODE_SCHEDULE); }},
        {"setting", [&] { Frame().Commands().Trigger(ID_MODE_SETTING); }},
        {"guide grid", [&] { Frame().Commands().Trigger(ID_SHOW_GRID); }},
        {"now and next", [&] { Frame().Commands().Trigger(ID_SHOW_NOW_NEXT); }},
        {"guide search", [&] { Frame().Commands().Trigger(ID_SHOW_GUIDE_SEARCH); }},
    };
    for (const Page& page : pages) {
        page.enter();
        Settle(20);
        EXPECT_EQ(unnamed(), std::vector<std::string>()) << page.name;
    }

    // The guide grid reads as its channels, each with the events the window shows of it; the
    // current row follows the scrolling.
    Frame().Commands().Trigger(ID_SHOW_GRID);
    Settle(20);
    auto* grid = Frame().findChild<CKelvoGuideGrid*>();
    ASSERT_NE(grid, nullptr);
    QAccessibleInterface* gridFace = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(gridFace, nullptr);
    EXPECT_EQ(gridFace->role(), QAccessible::List);
    // One accessible child per grid row.
    ASSERT_EQ(gridFace->childCount(), grid->Rows().Count());
    ASSERT_GT(grid->Rows().Count(), 2);
    const CServiceElement* second = app->Database().FindService(grid->Rows().KeyAt(1));
    ASSERT_NE(second, nullptr);
    // The second row reads with its service's name.
    EXPECT_TRUE(gridFace->child(1)->text(QAccessible::Name).contains(second->name));
    grid->setFocus();
    // After scrolling to row 1, that row reports focus and row 0 does not.
    grid->SetTopRow(1);
    EXPECT_TRUE(gridFace->child(1)->state().focused);
    EXPECT_FALSE(gridFace->child(0)->state().focused);

    // The channel list's rows: number, name and what is on air, the selected one focused.
    Frame().Commands().Trigger(ID_MODE_CHANNEL);
    Settle(20);
    auto* list = Frame().findChild<CNxListBox*>(QStringLiteral("ChannelList"));
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::List);
    // One accessible child per list row.
    ASSERT_EQ(face->childCount(), list->GetCount());
    const CServiceElement* first = app->Database().FindService(key);
    ASSERT_NE(first, nullptr);
    QAccessibleInterface* row = face->child(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_TRUE(row->text(QAccessible::Name).contains(first->name))
        << row->text(QAccessible::Name).toStdString();
    list->setFocus();
    // Moving the selection moves the selected state to that row.
    list->SetCurSel(1);
    EXPECT_TRUE(face->child(1)->state().selected);
    EXPECT_FALSE(face->child(0)->state().selected);
}

// Tab walks each page in reading order and comes round again, Shift+Tab walks back, and no
// control keeps it (the channel list let go of it only by the mouse once).
TEST_F(MainFrameTest, TabWalksEachPageInReadingOrder)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    const int key = app->Database().Services().front()->key;
    // Returns the accessible name of the focused widget, or "(none)" when nothing has focus.
    const auto focusedName = [&] {
        QWidget* focused = Frame().focusWidget();
        QAccessibleInterface* face = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
        return face ? face->text(QAccessible::Name).toStdString() : std::string("(none)");
    };
    // Sends each Tab to the focused widget, or to the frame when nothing is focused, and records
    // where focus lands.
    const auto walk = [&](int presses, bool back) {
        std::vector<std::string> names;
        for (int i = 0; i < presses; ++i) {
            QWidget* focused = Frame().focusWidget();
            QTest::keyClick(focused ? focused : &Frame(), Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
            Settle(2);
            names.push_back(focusedName());
        }
        return names;
    };
    using Names = std::vector<std::string>;
    struct Page
    {
        const char* name;
        std::function<void()> enter;
        Names order; // once round, from the view on
    };
    // The controls that every channel-mode page starts its round with.
    const Names channelPage{"Channel", "Remote", "TV", "Refresh", "Numeric", "Search channels", "Channels"};
    const Names controlBar{"Next channel", "Previous channel", "Sound and subtitles", "Mute", "Mini player"};
    // The player page's round continues into the control bar.
    Names player = channelPage;
    player.insert(player.end(), controlBar.begin(), controlBar.end());
    Names guide = channelPage;
    guide.insert(guide.end(), {"TV", "Previous day", "Next day", "Programs"});
    // The three views across channels: their own controls, the switch between them, the view.
    const Names across{"Guide grid", "Now and next", "Search the guide"};
    // The grid's day box is read out as the day it currently shows, so its expected name is read
    // from the widget.
    auto* day = Frame().findChild<QComboBox*>(QStringLiteral("GridDay"));
    ASSERT_NE(day, nullptr);
    Names grid = channelPage;
    grid.insert(grid.end(),
                {"Now", "Two hours earlier", day->currentText().toStdString(), "Two hours later"});
    grid.insert(grid.end(), across.begin(), across.end());
    grid.push_back("Guide grid");
    Names nowNext = channelPage;
    nowNext.insert(nowNext.end(), across.begin(), across.end());
    nowNext.push_back("Now and next");
    // From the search field on: the results, round the page, the switch, back to the field.
    Names search{"Events found"};
    search.insert(search.end(), channelPage.begin(), channelPage.end());
    search.insert(search.end(), across.begin(), across.end());
    search.push_back("Title or description");
    const Page pages[] = {
        {"channel", [] {}, player},
        {"guide", [&] { Frame().Messages().showGuide(key); }, guide},
        {"schedule",
         [&] { Frame().Commands().Trigger(ID_MODE_SCHEDULE); },
         {"Schedule", "Remote", "Timers", "Series recordings"}},
        {"setting",
         [&] { Frame().Commands().Trigger(ID_MODE_SETTING); },
         {"Setting", "Remote", "Save", "Nearby Set-top-boxes (STB) List",
          "IP address (Enter manually), part 1 of 4", "RTP",
          "Parental Password of your STB (to view Locked channels)", "Web server username",
          "Web server password", "System", "Stream to other device: ON", "Quick channel start: ON",
          "Keep the screen on while watching: ON", "Preferred sound languages", "Subtitle language",
          "1" /* the tuner count, read out as the protocol is */, "STB hardware address"}},
        {"guide grid", [&] { Frame().Commands().Trigger(ID_SHOW_GRID); }, grid},
        {"now and next", [&] { Frame().Commands().Trigger(ID_SHOW_NOW_NEXT); }, nowNext},
        {"guide search", [&] { Frame().Commands().Trigger(ID_SHOW_GUIDE_SEARCH); }, search},
    };
    for (const Page& page : pages) {
        page.enter();
        Settle(20);
        // Focus starts on the current view, so each round begins where the order lists begin.
        if (QWidget* view = Frame().View(Frame().CurrentView()))
            view->setFocus();
        const int round = static_cast<int>(page.order.size());
        Names twice = page.order;
        twice.insert(twice.end(), page.order.begin(), page.order.end());
        // Going round twice checks that Tab wraps from the last control back to the first.
        EXPECT_EQ(walk(2 * round, false), twice) << page.name;
        // Back from the last: the same controls the other way round.
        Names back(page.order.rbegin() + 1, page.order.rend());
        back.push_back(page.order.back());
        EXPECT_EQ(walk(round, true), back) << page.name;
    }
}

// A box operation disables the window for its wait; the keys go back to where they went before.
TEST_F(MainFrameTest, TheKeyboardFocusComesBackAfterABoxOperation)
{
    ASSERT_TRUE(box.ok());
    Start(box.port());
    auto* list = Frame().findChild<CNxListBox*>(QStringLiteral("ChannelList"));
    ASSERT_NE(list, nullptr);
    // The channel list holds focus before the operation.
    list->setFocus();
    Settle(5);
    ASSERT_EQ(Frame().focusWidget(), list);
    // Refresh is a box operation, so the window is disabled while it waits.
    Frame().Commands().Trigger(ID_CHANNEL_REFRESH);
    Settle(20);
    EXPECT_TRUE(Frame().isEnabled());
    // Focus returns to the channel list, and not to the frame or the first control.
    EXPECT_EQ(Frame().focusWidget(), list);
}
