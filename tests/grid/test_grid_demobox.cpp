// The guide grid on guides from the demo box: the three presses on a cell's state icon go to the
// box as the one-channel guide's do, and the cell's mark follows what the box stored.
#include "DemoBoxProcess.h"
#include "RawHttp.h"
#include "commands/CMainFrameMessages.h"
#include "model/CGuideElement.h"
#include "model/CGuideStore.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/DemoBoxTestSupport.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/CKelvoRes.h"
#include "views/grid/CKelvoGuideGrid.h"
#include "views/grid/CKelvoViewGuideGrid.h"
#include "views/grid/CKelvoViewNowNext.h"
#include "views/guide/CKelvoEPGRows.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>

namespace {

class GridDemoBoxTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CKelvoRes::Instance().Load(); }

    void SetUp() override
    {
        ASSERT_TRUE(ConnectToDemoBox(wrapper, box));
        ASSERT_TRUE(db.UpdateService());
        // The store filled from the one-service guide requests, as the loader fills it.
        for (const auto& s : db.Services()) {
            if (s->type != 0 || keys.size() >= 14)
                continue;
            ASSERT_TRUE(db.UpdateEPG(s->type, s->idx));
            store.Put(s->key, db.Guide());
            keys.push_back(s->key);
        }
        // Stands in for the frame: the box is asked, the marks follow its answer.
        QObject::connect(&messages, &CMainFrameMessages::setScheduleInPlace, &view,
                         [this](const CScheduleElement& s) {
                             if (db.SetSchedule(s) == 0)
                                 view.Grid()->RefreshMarks();
                         });
        view.resize(1000, 500);
        view.show();
        view.Grid()->SetServices(keys);
    }

    CKelvoGuideGrid& Grid() { return *view.Grid(); }

    // A view with its caption strip above it, as the frame shows them.
    static QImage WithCaption(QWidget& view, QWidget& caption, QSize size)
    {
        QWidget* owner = caption.parentWidget();
        QWidget host;
        host.resize(size);
        QPalette dark = host.palette();
        dark.setColor(QPalette::Window, KelvoRes().colorListBack);
        host.setPalette(dark);
        host.setAutoFillBackground(true);
        caption.setParent(&host);
        caption.setGeometry(0, 0, size.width(), caption.height());
        caption.show();
        view.setParent(&host);
        view.setGeometry(0, caption.height(), size.width(), size.height() - caption.height());
        host.show();
        QApplication::processEvents();
        QImage shot(size, QImage::Format_RGB32);
        shot.fill(Qt::black);
        host.render(&shot);
        caption.setParent(owner);
        caption.hide();
        view.setParent(nullptr);
        return shot;
    }

    DemoBoxProcess box{{"--no-ffmpeg", "--no-upnp"}};
    CQuarnWrapper wrapper;
    CQuarnXML reader{wrapper};
    CQuarnDataModel db{reader};
    CGuideStore store;
    std::vector<int> keys;
    CMainFrameMessages messages;
    qint64 now = QDateTime::currentSecsSinceEpoch();
    CKelvoViewGuideGrid view{db, store, messages, [this] { return now; }};
};

} // namespace

TEST_F(GridDemoBoxTest, ThreePressesOnACellPlayRecordAndRemove)
{
    // An event a margin after now, so that the box accepts a timer for it, wide enough for its icon.
    Grid().SetStart(CGuideGridRows::SlotStart(now) + 3 * 3600);
    const auto* row = Grid().Rows().At(0);
    ASSERT_NE(row, nullptr);
    int cell = -1;
    for (int i = 0; i < static_cast<int>(row->cells.size()) && cell < 0; ++i) {
        if (row->cells[static_cast<size_t>(i)].start > now + 600 && !Grid().IconRect(0, i).isEmpty())
            cell = i;
    }
    ASSERT_GE(cell, 0);
    const int eventId = row->cells[static_cast<size_t>(cell)].eventId;
    const QPoint icon = Grid().IconRect(0, cell).center();
    ASSERT_EQ(row->cells[static_cast<size_t>(cell)].mark, CKelvoEPGRows::IconNone);
    rawRequest(box.port(), "GET", "/demobox/log?clear=1");

    const size_t timers = db.Schedules().size();
    QSignalSpy sent(&messages, &CMainFrameMessages::setScheduleInPlace);
    const int after[] = {CKelvoEPGRows::IconPlay, CKelvoEPGRows::IconRecording, CKelvoEPGRows::IconNone};
    for (const int mark : after) {
        uitest::Click(&Grid(), icon);
        // Rows are values rebuilt on every change: look the cell up again.
        const auto& cells = Grid().Rows().At(0)->cells;
        ASSERT_LT(static_cast<size_t>(cell), cells.size());
        ASSERT_EQ(cells[static_cast<size_t>(cell)].eventId, eventId);
        EXPECT_EQ(cells[static_cast<size_t>(cell)].mark, mark) << "the box's answer is in the database";
    }
    ASSERT_EQ(sent.count(), 3);
    EXPECT_EQ(db.Schedules().size(), timers) << "the box's own timers are left alone";

    const std::string log = rawRequest(box.port(), "GET", "/demobox/log").body;
    const std::vector<QRegularExpressionMatch> requests = SetAlarmRequests(log);
    ASSERT_EQ(requests.size(), 3u) << log;
    const std::pair<int, int> expected[] = {{0, 1}, {1, 1}, {2, 0}};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(requests[i].hasMatch()) << log;
        EXPECT_EQ(requests[i].captured(2).toInt(), expected[i].first) << i;
        EXPECT_EQ(requests[i].captured(3).toInt(), expected[i].second) << i;
        EXPECT_EQ(requests[i].captured(4).toInt(), eventId) << i;
    }
    EXPECT_EQ(requests[0].captured(1).toInt(), 0) << "a new timer";
    EXPECT_EQ(requests[2].captured(1), requests[1].captured(1)) << "the timer the box made";
}

// The grid and now and next as a user sees them, for the documentation: saved as guide-grid.png
// and now-next.png in the test's folder.
TEST_F(GridDemoBoxTest, Pictures)
{
    Grid().ScrollToNow();
    // A timer of each kind on the second row, and an event whose details show.
    const auto* row = Grid().Rows().At(1);
    ASSERT_NE(row, nullptr);
    int set = 0;
    for (int i = 0; i < static_cast<int>(row->cells.size()) && set < 2; ++i) {
        const auto& cell = row->cells[static_cast<size_t>(i)];
        if (cell.start < now + 600 || Grid().IconRect(1, i).isEmpty())
            continue;
        for (int press = 0; press <= set; ++press)
            uitest::Click(&Grid(), Grid().IconRect(1, i).center());
        ++set;
    }
    EXPECT_EQ(set, 2);
    uitest::Click(&Grid(), Grid().CellRect(0, 1).center() + QPoint(20, 0));
    Grid().SetLoadProgress(14, 40);
    const QImage grid = WithCaption(view, *view.CaptionContent(), QSize(1100, 640));
    EXPECT_TRUE(grid.save(QStringLiteral("guide-grid.png")));

    CKelvoViewNowNext nowNext(db, store, messages, [this] { return now; });
    nowNext.SetServices(keys);
    nowNext.Activate();
    const QImage list = WithCaption(nowNext, *nowNext.CaptionContent(), QSize(1100, 640));
    EXPECT_TRUE(list.save(QStringLiteral("now-next.png")));
    // Some of the demo box's events carry no title on purpose; the guide as a whole runs all day.
    const auto& rows = nowNext.List()->Rows();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& r) { return !r.nowTitle.isEmpty(); }))
        << "the demo box's guide runs all day";
}
