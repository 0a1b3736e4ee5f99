// The guide grid as the user works it: the keys, the wheel and the buttons that move it through
// time and channels, the rows it asks the loader for, guides that arrive while it shows, the
// marks of the timers and the three presses on a cell's state icon, a double-click that watches
// a channel, a cell that shows its details.
#include "commands/CMainFrameMessages.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/guide/GuideTestSupport.h"
#include "tests/support/TestHelpers.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/CKelvoComboBox.h"
#include "ui/CKelvoEdit.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "views/grid/CKelvoGuideGrid.h"
#include "views/grid/CKelvoViewGuideGrid.h"
#include "views/grid/CKelvoViewGuideSearch.h"
#include "views/grid/CKelvoViewNowNext.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using gridtest::Ev;

namespace {

class GuideGridTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CKelvoRes::Instance().Load(); }

    void SetUp() override
    {
        ASSERT_TRUE(box.Load(R"(
            <alarm id="4" type="1" mode="1" stime="2014-03-05T21:00" etime="2014-03-05T22:00">
              <svc sat="3" type="0" idx="12"/><evt id="2">Zwei</evt></alarm>)"));
        // Eins: a running film, the recorded event, a later one; Zwei has no guide (yet).
        gridtest::Put(store, key12,
                      {{1, Local(2014, 3, 5, 20, 0), Local(2014, 3, 5, 21, 0), "Film", "Ein langer Film"},
                       {2, Local(2014, 3, 5, 21, 0), Local(2014, 3, 5, 22, 0), "Nachrichten"},
                       {3, Local(2014, 3, 5, 22, 0), Local(2014, 3, 5, 23, 30), "Spaet"}});
        QObject::connect(&messages, &CMainFrameMessages::setScheduleInPlace, &view,
                         [this](const CScheduleElement& s) {
                             if (box.db.SetSchedule(s) == 0)
                                 Grid().RefreshMarks();
                         });
        view.resize(900, 500);
        view.show();
        Grid().SetServices({key12, key13});
        Grid().SetStart(Local(2014, 3, 5, 20, 0));
    }

    CKelvoGuideGrid& Grid() { return *view.Grid(); }
    QPoint CellCentre(int row, int cell) { return Grid().CellRect(row, cell).center(); }
    int MarkOf(int row, int cell) { return Grid().Rows().At(row)->cells[static_cast<size_t>(cell)].mark; }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&Grid(), key, mods);
    }
    void Wheel(int delta, Qt::KeyboardModifiers mods)
    {
        const QPointF pos = Grid().BodyRect().center();
        QWheelEvent e(pos, Grid().mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Grid(), &e);
    }

    guidetest::GuideBox box;
    const int key12 = guidetest::Key12();
    const int key13 = MakeServiceKey(0, 13);
    CGuideStore store;
    CMainFrameMessages messages;
    qint64 now = Local(2014, 3, 5, 20, 30);
    CKelvoViewGuideGrid view{box.db, store, messages, [this] { return now; }};
};

} // namespace

TEST_F(GuideGridTest, CellsMarksAndTheRunningEvent)
{
    const auto* eins = Grid().Rows().At(0);
    ASSERT_NE(eins, nullptr);
    ASSERT_EQ(eins->cells.size(), 3u);
    EXPECT_EQ(MarkOf(0, 1), CKelvoEPGRows::IconRecording) << "linked by the event id";
    EXPECT_FALSE(Grid().Rows().At(1)->hasGuide);
    // Four pixels a minute: the hour from 20:00 is 240 pixels wide, after the channel column.
    EXPECT_EQ(Grid().CellRect(0, 0).width(), 240);
    EXPECT_EQ(Grid().CellRect(0, 0).left(), CKelvoGuideGrid::kChannelWidth);
    EXPECT_EQ(Grid().XOf(now), CKelvoGuideGrid::kChannelWidth + 120);
    EXPECT_TRUE(CGuideGridRows::IsRunning(eins->cells[0], now));

    // The running cell is drawn with its bar up to now: blue left of the now line, not right of it.
    const QImage shot = Grid().grab().toImage();
    const QRect film = Grid().CellRect(0, 0);
    const QColor done = shot.pixelColor(film.left() + 60, film.bottom() - 2);
    const QColor toCome = shot.pixelColor(film.right() - 40, film.bottom() - 2);
    EXPECT_GT(done.blue(), done.red() + 40) << "the part that has run";
    EXPECT_LT(toCome.blue(), toCome.red() + 20);
    EXPECT_EQ(Grid().grab().toImage(), shot) << "painting changes nothing";
}

TEST_F(GuideGridTest, KeysWheelAndButtonsMoveThroughTimeAndChannels)
{
    std::vector<int> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(MakeServiceKey(0, 100 + i));
    QSignalSpy visible(&Grid(), &CKelvoGuideGrid::visibleChanged);
    Grid().SetServices(many);
    ASSERT_FALSE(visible.isEmpty());
    const int shown = Grid().VisibleRows();
    EXPECT_EQ(visible.last().at(0).toInt(), 0);
    EXPECT_EQ(visible.last().at(1).toInt(), shown);
    ASSERT_GT(shown, 3);
    Grid().setFocus();

    const qint64 start = Grid().Start();
    struct Case
    {
        const char* what;
        std::function<void()> act;
        qint64 start;
        int top;
    };
    const Case cases[] = {
        {"Right: half an hour later", [&] { Key(Qt::Key_Right); }, start + 1800, 0},
        {"Ctrl+Right: two hours later", [&] { Key(Qt::Key_Right, Qt::ControlModifier); }, start + 9000, 0},
        {"Left", [&] { Key(Qt::Key_Left); }, start + 7200, 0},
        {"Shift+wheel down: later", [&] { Wheel(-120, Qt::ShiftModifier); }, start + 9000, 0},
        {"Down", [&] { Key(Qt::Key_Down); }, start + 9000, 1},
        {"wheel down: three channels", [&] { Wheel(-120, Qt::NoModifier); }, start + 9000, 4},
        {"Page Down", [&] { Key(Qt::Key_PageDown); }, start + 9000, 4 + shown - 1},
        {"Up", [&] { Key(Qt::Key_Up); }, start + 9000, 3 + shown - 1},
        {"Page Up", [&] { Key(Qt::Key_PageUp); }, start + 9000, 3},
        {"earlier button", [&] { QTest::mouseClick(view.EarlierButton(), Qt::LeftButton); }, start + 1800, 3},
        {"later button", [&] { QTest::mouseClick(view.LaterButton(), Qt::LeftButton); }, start + 9000, 3},
        {"Home: back to now", [&] { Key(Qt::Key_Home); }, Local(2014, 3, 5, 20, 0), 3},
        {"the day picker: the same time the day after",
         [&] {
             view.DayPicker()->setCurrentIndex(1);
             emit view.DayPicker()->activated(1);
         },
         Local(2014, 3, 6, 20, 0), 3},
        {"Now button", [&] { QTest::mouseClick(view.NowButton(), Qt::LeftButton); }, Local(2014, 3, 5, 20, 0),
         3},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(Grid().Start(), c.start) << c.what;
        EXPECT_EQ(Grid().TopRow(), c.top) << c.what;
        EXPECT_EQ(visible.last().at(0).toInt(), c.top) << c.what << ": the loader hears of it";
    }
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    EXPECT_LE(Grid().TopRow() + shown - 1, 60) << "the last row stays in view";
    EXPECT_EQ(view.DayPicker()->currentIndex(), 0);
}

TEST_F(GuideGridTest, GuidesThatArriveShowInABatch)
{
    QSignalSpy visible(&Grid(), &CKelvoGuideGrid::visibleChanged);
    gridtest::Put(store, key13, {{7, Local(2014, 3, 5, 20, 15), Local(2014, 3, 5, 21, 0), "Neu"}});
    Grid().OnGuideChanged(key13);
    EXPECT_TRUE(Grid().GuideBatchPending());
    EXPECT_TRUE(Grid().Rows().At(1)->cells.empty()) << "not before the batch";
    QTRY_VERIFY_WITH_TIMEOUT(!Grid().GuideBatchPending(), 2000);
    ASSERT_EQ(Grid().Rows().At(1)->cells.size(), 1u);
    EXPECT_EQ(Grid().Rows().At(1)->cells[0].eventId, 7);
    EXPECT_TRUE(visible.isEmpty()) << "a guide does not move the grid";

    // A guide of a service not shown is not read at all.
    Grid().OnGuideChanged(MakeServiceKey(0, 500));
    EXPECT_FALSE(Grid().GuideBatchPending());
    Grid().SetLoadProgress(3, 10);
    const QImage loading = Grid().grab().toImage();
    Grid().SetLoadProgress(10, 10);
    EXPECT_NE(Grid().grab().toImage(), loading) << "the progress goes once complete";
}

TEST_F(GuideGridTest, ThreePressesOnACellsIconAndTheDetailsAndTheChannel)
{
    QSignalSpy sent(&messages, &CMainFrameMessages::setScheduleInPlace);
    const QPoint icon = Grid().IconRect(0, 2).center();
    ASSERT_FALSE(icon.isNull());
    const int after[] = {CKelvoEPGRows::IconPlay, CKelvoEPGRows::IconRecording, CKelvoEPGRows::IconNone};
    for (const int mark : after) {
        uitest::Click(&Grid(), icon);
        EXPECT_EQ(MarkOf(0, 2), mark);
    }
    ASSERT_EQ(sent.count(), 3);
    EXPECT_EQ(box.setAlarms, 3);
    EXPECT_EQ(Grid().Chosen(), (std::pair<int, int>{-1, -1})) << "the icon is not the cell";

    // The recorded event's icon removes its timer; an ended event's icon does nothing.
    now = Local(2014, 3, 5, 21, 30);
    uitest::Click(&Grid(), Grid().IconRect(0, 1).center());
    EXPECT_EQ(MarkOf(0, 1), CKelvoEPGRows::IconNone);
    uitest::Click(&Grid(), Grid().IconRect(0, 0).center());
    EXPECT_EQ(sent.count(), 4);

    // A cell shows its details; a double-click on the channel watches it.
    uitest::Click(&Grid(), CellCentre(0, 0) + QPoint(40, 0));
    EXPECT_EQ(Grid().Chosen(), (std::pair<int, int>{key12, 1}));
    QSignalSpy play(&messages, &CMainFrameMessages::playService);
    QTest::mouseDClick(&Grid(), Qt::LeftButton, Qt::NoModifier, Grid().ChannelRect(1).center());
    ASSERT_EQ(play.count(), 1);
    EXPECT_EQ(play.first().at(0).toInt(), key13);

    // While the database is being changed the marks are not read and the icons do nothing.
    Grid().SetUpdating(true);
    EXPECT_EQ(MarkOf(0, 2), CKelvoEPGRows::IconNone);
    uitest::Click(&Grid(), icon);
    EXPECT_EQ(sent.count(), 4);
    Grid().SetUpdating(false);
}

TEST_F(GuideGridTest, NowAndNextAndSearch)
{
    CKelvoViewNowNext nowNext(box.db, store, messages, [this] { return now; });
    nowNext.resize(800, 300);
    nowNext.show();
    nowNext.SetServices({key12, key13});
    const auto& rows = nowNext.List()->Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nowTitle, "Film");
    EXPECT_EQ(rows[0].nextTitle, "Nachrichten");
    EXPECT_FALSE(rows[1].hasGuide);
    QSignalSpy play(&messages, &CMainFrameMessages::playService);
    uitest::Click(nowNext.List(), nowNext.List()->GetItemRect(0).center());
    ASSERT_EQ(play.count(), 1) << "one click watches";
    EXPECT_EQ(play.first().at(0).toInt(), key12);

    // A guide that arrives later shows after the batch.
    gridtest::Put(store, key13, {{7, Local(2014, 3, 5, 20, 15), Local(2014, 3, 5, 21, 0), "Neu"}});
    nowNext.OnGuideChanged(key13);
    QTRY_COMPARE_WITH_TIMEOUT(nowNext.List()->Rows()[1].nowTitle, QStringLiteral("Neu"), 2000);

    CKelvoViewGuideSearch search(box.db, store, messages, [this] { return now; });
    search.resize(800, 300);
    search.show();
    QTest::keyClicks(search.Field(), "LANG");
    EXPECT_TRUE(search.SearchPending()) << "waits for the typing to pause";
    QTRY_VERIFY_WITH_TIMEOUT(!search.SearchPending(), 2000);
    ASSERT_EQ(search.List()->Hits().size(), 1u) << "the description matches, in any case";
    EXPECT_EQ(search.List()->Hits()[0].title, "Film");

    // Results grow as guides arrive; they stay in time order.
    search.Field()->setText(QStringLiteral("e"));
    search.Search();
    const size_t before = search.List()->Hits().size();
    gridtest::Put(store, MakeServiceKey(0, 13),
                  {{8, Local(2014, 3, 5, 19, 0), Local(2014, 3, 5, 20, 0), "Eher"},
                   {7, Local(2014, 3, 5, 20, 15), Local(2014, 3, 5, 21, 0), "Neu"}});
    search.OnGuideChanged(key13);
    QTRY_VERIFY_WITH_TIMEOUT(search.List()->Hits().size() > before, 2000);
    const auto& hits = search.List()->Hits();
    EXPECT_EQ(hits.front().title, "Eher");
    EXPECT_TRUE(
        std::is_sorted(hits.begin(), hits.end(),
                       [](const GuideSearchHit& a, const GuideSearchHit& b) { return a.start < b.start; }));

    // A result's icon sets a timer through the same cycle.
    QSignalSpy sent(&messages, &CMainFrameMessages::setScheduleInPlace);
    int spaet = -1;
    for (size_t i = 0; i < hits.size(); ++i)
        if (hits[i].title == "Spaet")
            spaet = static_cast<int>(i);
    ASSERT_GE(spaet, 0);
    search.List()->EnsureVisible(spaet);
    uitest::Click(search.List(), search.List()->IconRect(spaet).center());
    ASSERT_EQ(sent.count(), 1);
    const auto timer = sent.first().at(0).value<CScheduleElement>();
    EXPECT_EQ(timer.eventId, 3);
    EXPECT_EQ(timer.type, 0);
    EXPECT_EQ(timer.mode, 1);
}
