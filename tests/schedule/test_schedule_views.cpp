// "My Schedule", the series list and the timer edit form, offscreen, filled from box replies.
#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "res/CStringTable.h"
#include "tests/schedule/ScheduleTestSupport.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/CKelvoButton.h"
#include "ui/CKelvoComboBox.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "views/common/CKelvoDlgChannelListSimple.h"
#include "views/schedule/CKelvoPageSchedule.h"
#include "views/schedule/CKelvoScheduleListBox.h"
#include "views/schedule/CKelvoSeriesListBox.h"
#include "views/schedule/CKelvoViewSchedule.h"
#include "views/schedule/CKelvoViewScheduleEdit.h"
#include "views/schedule/CScheduleEditParts.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <iterator>
#include <vector>

using scheduletest::Box;

namespace {

const qint64 kNow = Local(2014, 3, 5, 21, 15);

class ScheduleViews : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CKelvoRes::Instance().Load(); }

    void SetUp() override
    {
        ASSERT_TRUE(box.Load(scheduletest::kBox));
        QObject::connect(&messages, &CMainFrameMessages::editSchedule,
                         [this](const CScheduleElement& s) { edits.push_back(s); });
        QObject::connect(&messages, &CMainFrameMessages::setSchedule,
                         [this](const CScheduleElement& s) { sets.push_back(s); });
    }

    const CScheduleElement& Stored(int id) const { return *box.db.FindSchedule(id); }

    Box box;
    CMainFrameMessages messages;
    std::vector<CScheduleElement> edits;
    std::vector<CScheduleElement> sets;
    int mode = 1;
};

QPoint RowPoint(int row, int rowHeight, int x = 40)
{
    return QPoint(x, row * rowHeight + rowHeight / 2);
}

void ExpectSameTimer(const CScheduleElement& a, const CScheduleElement& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.days, b.days);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.satIdx, b.satIdx);
    EXPECT_EQ(a.svcType, b.svcType);
    EXPECT_EQ(a.svcIdx, b.svcIdx);
    EXPECT_EQ(a.eventId, b.eventId);
    EXPECT_EQ(a.eventName, b.eventName);
    EXPECT_EQ(a.seriesId, b.seriesId);
}

} // namespace

TEST_F(ScheduleViews, PageSelectsAnnouncesAndKeepsItsRowAcrossRefills)
{
    CKelvoPageSchedule page(box.db, messages, [] { return kNow; });
    page.SetUiModeQuery([this] { return mode; });
    page.resize(321, 570);
    CKelvoScheduleListBox* list = page.List();
    QSignalSpy spy(&messages, &CMainFrameMessages::editSchedule);

    // Before the first refill: the + row alone, nothing selected.
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_FALSE(page.SelectionOpensEditForm());

    mode = 0; // outside the schedule mode a refill selects without announcing
    page.RefreshContent();
    EXPECT_EQ(list->GetCount(), 6);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(page.SelectionOpensEditForm()) << "row 0 is a series";

    mode = 1;
    page.RefreshContent();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(edits.back().seriesId, 7);
    EXPECT_EQ(edits.back().members.size(), 2u) << "the series entry with its members";

    uitest::Click(list, RowPoint(2, CKelvoScheduleListBox::kRowHeight));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(edits.back().id, 4);
    EXPECT_TRUE(page.SelectionOpensEditForm());
    uitest::Click(list, RowPoint(2, CKelvoScheduleListBox::kRowHeight));
    EXPECT_EQ(spy.count(), 3) << "a press on the selected row opens it again";

    uitest::Click(list, RowPoint(4, CKelvoScheduleListBox::kRowHeight));
    EXPECT_EQ(edits.back().id, 11);
    // Fewer schedules after a reload: the last schedule row, not the + row.
    ASSERT_TRUE(box.Load(scheduletest::kFewer));
    page.RefreshContent();
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(edits.back().id, 4);

    // The + row: a Recording timer five minutes after the box's clock, one hour long.
    uitest::Click(list, RowPoint(1, CKelvoScheduleListBox::kRowHeight));
    EXPECT_EQ(edits.back().id, 0);
    EXPECT_EQ(edits.back().type, 1);
    EXPECT_EQ(edits.back().mode, 1);
    EXPECT_EQ(edits.back().start, kNow + 300);
    EXPECT_EQ(edits.back().end, kNow + 300 + 3600);
    EXPECT_TRUE(page.SelectionOpensEditForm());

    // With no service at all the + row sends nothing; the list holds only that row.
    ASSERT_TRUE(box.Load("<pin error=\"0\"/>"));
    page.RefreshContent();
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetCurSel(), -1);
    const int before = spy.count();
    uitest::Click(list, RowPoint(0, CKelvoScheduleListBox::kRowHeight));
    EXPECT_EQ(spy.count(), before);
}

TEST_F(ScheduleViews, SeriesListSwitchesEpisodes)
{
    CKelvoViewSchedule view(box.db, messages);
    view.resize(700, 400);
    CKelvoSeriesListBox* list = view.List();
    QSignalSpy spy(&messages, &CMainFrameMessages::setSchedule);
    view.FillMembers(*box.db.Schedules()[0]);
    ASSERT_EQ(list->GetCount(), 2);

    const QPoint icon = CKelvoSeriesListBox::IconRect().center();
    uitest::Press(list, icon); // episode 5 is recorded: skip it
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(sets.back().id, 5);
    EXPECT_EQ(sets.back().mode, 4);
    EXPECT_EQ(sets.back().type, 1);
    uitest::Press(list, icon + QPoint(0, CKelvoSeriesListBox::kRowHeight)); // episode 6 is skipped
    EXPECT_EQ(sets.back().id, 6);
    EXPECT_EQ(sets.back().mode, 1);
    uitest::Press(list, QPoint(300, 20)); // beside the icon: only selects
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(list->GetCurSel(), 0);
    uitest::Press(list, QPoint(20, 300)); // below the rows: nothing
    EXPECT_EQ(spy.count(), 2);

    // The rows are values: a reload under the list leaves what it draws intact.
    ASSERT_TRUE(box.Load(scheduletest::kFewer));
    EXPECT_FALSE(list->grab().isNull());
    view.ClearMembers();
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(ScheduleViews, EditFormSavesAnUnchangedTimerUnchanged)
{
    CKelvoViewScheduleEdit form(box.db, messages, [] { return kNow; });
    form.resize(800, 600);
    auto* duration = form.findChild<CScheduleDurationEdit*>();
    ASSERT_NE(duration, nullptr);
    struct Case
    {
        int id;
        qint64 minutes;
    };
    // A plain hour, one of a service the box no longer lists across midnight, a 25-hour weekly one.
    for (const Case c : {Case{4, 60}, Case{10, 105}, Case{11, 25 * 60}}) {
        ASSERT_TRUE(form.Load(Stored(c.id))) << c.id;
        EXPECT_EQ(duration->Minutes(), c.minutes) << c.id;
        form.Save();
        ASSERT_FALSE(sets.empty());
        ExpectSameTimer(sets.back(), Stored(c.id));
    }
    EXPECT_EQ(sets.back().days, 42);
}

TEST_F(ScheduleViews, EditFormRefusesATimerThatEndsBeforeItStarts)
{
    CKelvoViewScheduleEdit form(box.db, messages, [] { return kNow; });
    ASSERT_TRUE(form.Load(Stored(4)));
    CScheduleElement broken = Stored(10);
    broken.end = broken.start - 60;
    QString why;
    EXPECT_FALSE(form.Load(broken, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(form.WorkingRecord().id, 4) << "the form keeps what it showed";
    form.Save();
    ExpectSameTimer(sets.back(), Stored(4));

    // Loaded by the frame, which asks for no reason: the user is told, once the frame's handling
    // is over.
    QStringList notices;
    form.SetNotice([&](const QString& caption, const QString& text) { notices << caption + "|" + text; });
    EXPECT_FALSE(form.Load(broken));
    EXPECT_TRUE(notices.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], QStringLiteral("Timer Edit|") + why);
    EXPECT_TRUE(why.contains(QStringLiteral("ends before it starts")));
}

TEST_F(ScheduleViews, EditFormPicksTheServiceFromTheSimpleServiceList)
{
    CKelvoViewScheduleEdit form(box.db, messages, [] { return kNow; });
    ASSERT_TRUE(form.Load(Stored(4)));
    int preselected = -2;
    bool accept = true;
    const auto answer = [&] {
        auto* dlg = qobject_cast<CKelvoDlgChannelListSimple*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        preselected = dlg->ChosenService();
        if (!accept) {
            dlg->reject();
            return;
        }
        dlg->SetChosenService(MakeServiceKey(0, 14));
        dlg->accept();
    };
    QTimer::singleShot(0, &form, answer);
    form.ChooseService();
    EXPECT_EQ(preselected, MakeServiceKey(0, 12));
    EXPECT_EQ(form.WorkingRecord().svcIdx, 14);
    EXPECT_EQ(form.findChild<QPushButton*>()->text(), QStringLiteral("0012 Sport 1"));

    accept = false;
    QTimer::singleShot(0, &form, answer);
    form.ChooseService();
    EXPECT_EQ(preselected, MakeServiceKey(0, 14));
    EXPECT_EQ(form.WorkingRecord().svcIdx, 14) << "cancelled: nothing changes";

    // A pick made while the form was loaded anew belongs to the timer it was opened for.
    form.SetServicePicker([&](int) {
        form.Load(Stored(10));
        return MakeServiceKey(0, 13);
    });
    form.ChooseService();
    EXPECT_EQ(form.WorkingRecord().id, 10);
    EXPECT_EQ(form.WorkingRecord().svcIdx, 99);
}

TEST_F(ScheduleViews, EditFormActions)
{
    CKelvoViewScheduleEdit form(box.db, messages, [] { return kNow; });
    QSignalSpy closes(&messages, &CMainFrameMessages::closeScheduleEdit);
    CKelvoButton* del = nullptr;
    for (auto* b : form.findChildren<CKelvoButton*>())
        del = b->CommandId() == CKelvoViewScheduleEdit::IDC_DELETE ? b : del;
    auto* chooser = form.findChild<QPushButton*>();
    ASSERT_TRUE(del && chooser);

    // The unknown service: "Select Service", and saved with its old service fields.
    ASSERT_TRUE(form.Load(Stored(10)));
    EXPECT_EQ(chooser->text(), QStringLiteral("Select Service"));
    EXPECT_EQ(form.findChild<CScheduleServiceCaption*>()->Text(), QStringLiteral("No Information"));

    ASSERT_TRUE(form.Load(Stored(4)));
    EXPECT_EQ(chooser->text(), QStringLiteral("0010 Das Erste"));

    // Delete asks first; No sends nothing.
    bool answer = false;
    int asked = 0;
    form.SetDeleteConfirmation([&] {
        ++asked;
        return answer;
    });
    form.Delete();
    EXPECT_TRUE(sets.empty());
    answer = true;
    form.Delete();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets.back().id, 4);
    EXPECT_EQ(sets.back().mode, 0);
    // The question waits in a loop of its own; a timer loaded meanwhile is not the one asked about.
    form.SetDeleteConfirmation([&] {
        form.Load(Stored(10));
        return true;
    });
    form.Delete();
    EXPECT_EQ(sets.size(), 1u);
    form.SetDeleteConfirmation([&] {
        ++asked;
        return answer;
    });
    ASSERT_TRUE(form.Load(Stored(4)));

    // Service, type and mode from the controls; a cancelled pick changes nothing.
    int preselected = -2;
    int pick = -1;
    form.SetServicePicker([&](int key) {
        preselected = key;
        return pick;
    });
    form.ChooseService();
    EXPECT_EQ(preselected, MakeServiceKey(0, 12));
    pick = MakeServiceKey(0, 13);
    form.ChooseService();
    EXPECT_EQ(chooser->text(), QStringLiteral("0011 Premium"));
    auto combos = form.findChildren<CKelvoComboBox*>();
    ASSERT_EQ(combos.size(), 2);
    combos[0]->setCurrentIndex(0); // Play
    combos[1]->setCurrentIndex(2); // Weekly
    // The date alone moves start and end by a day.
    auto* date = form.findChild<QDateEdit*>();
    date->setDate(date->date().addDays(1));
    form.Save();
    const CScheduleElement& saved = sets.back();
    EXPECT_EQ(saved.svcIdx, 13);
    EXPECT_EQ(saved.satIdx, 3);
    EXPECT_EQ(saved.type, 0);
    EXPECT_EQ(saved.mode, 3);
    EXPECT_EQ(saved.start, Local(2014, 3, 7, 20, 0));
    EXPECT_EQ(saved.end, Local(2014, 3, 7, 21, 0));
    EXPECT_EQ(saved.id, 4);

    // A new timer: nothing to delete.
    CScheduleElement fresh = *box.db.MakeSchedule(0, 14, 1, 1, nullptr);
    fresh.start = kNow + 300;
    fresh.end = fresh.start + 3600;
    ASSERT_TRUE(form.Load(fresh));
    EXPECT_FALSE(del->isEnabled());
    const int asks = asked;
    form.Delete();
    EXPECT_EQ(asked, asks);

    // Cancel and the caption's back button both leave the form.
    form.Cancel();
    auto* back = form.CaptionContent()->findChild<CNxButton*>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->CommandId(), Kelvo::ID_SCHEDULE_EDIT_BACK);
    back->click();
    EXPECT_EQ(closes.count(), 2);
}

// Pictures of the page, of the series view and of the edit form, for a look by eye (saved into
// $KELVO_SCHEDULE_SHOTS, else the build folder); a few probes make sure the rows are drawn, also the
// one whose service is unknown.
// Timers that lack a tuner carry the skin's conflict mark, in My Schedule and in the series list,
// and say so to a screen reader; a series is marked for its episode.
TEST_F(ScheduleViews, ConflictingTimersAreMarked)
{
    ASSERT_TRUE(box.Load(scheduletest::kConflicts));
    CKelvoPageSchedule page(box.db, messages, [] { return kNow; });
    page.resize(321, 570);
    mode = 0;
    page.SetUiModeQuery([this] { return mode; });
    page.RefreshContent();
    CKelvoScheduleListBox* list = page.List();
    const QColor mark = KelvoRes().colorConflict;
    const int h = CKelvoScheduleListBox::kRowHeight;
    const QImage shot = list->grab().toImage();
    const QString dir = qEnvironmentVariableIsEmpty("KELVO_SCHEDULE_SHOTS")
                            ? QStringLiteral("screenshots")
                            : qEnvironmentVariable("KELVO_SCHEDULE_SHOTS");
    QDir().mkpath(dir);
    EXPECT_TRUE(page.grab().save(dir + QStringLiteral("/schedule-conflicts.png")));
    struct Row
    {
        int id; // the series entry by its first episode, which is not the conflicting one
        bool marked;
    };
    const Row rows[] = {{22, true}, {4, true}, {5, true}, {30, false}, {31, false}};
    ASSERT_EQ(list->GetCount(), static_cast<int>(std::size(rows)) + 1);
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        const CScheduleRow& row = list->Rows().Rows()[static_cast<size_t>(i)];
        const int at = i * h;
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(row.schedule.id, rows[i].id);
        EXPECT_EQ(row.conflicting, rows[i].marked);
        EXPECT_EQ(shot.pixelColor(9, at + h / 2) == mark, rows[i].marked);
        EXPECT_EQ(list->GetText(i).endsWith(CStringTable::Get(CStringTable::IDS_TIMER_CONFLICT_MARK)),
                  rows[i].marked);
    }

    CKelvoViewSchedule view(box.db, messages);
    view.resize(700, 400);
    view.FillMembers(*box.db.Schedules()[0]);
    const QImage series = view.List()->grab().toImage();
    const QPoint probe = CKelvoSeriesListBox::ConflictRect().center();
    ASSERT_EQ(view.List()->GetCount(), 2);
    EXPECT_FALSE(view.List()->Rows().Rows()[0].conflicting);
    EXPECT_NE(series.pixelColor(probe), mark);
    EXPECT_TRUE(view.List()->Rows().Rows()[1].conflicting);
    EXPECT_EQ(series.pixelColor(probe + QPoint(0, CKelvoSeriesListBox::kRowHeight)), mark);

    // With a second tuner nothing conflicts.
    box.db.Settings().tuners = 2;
    page.RefreshContent();
    for (const CScheduleRow& row : list->Rows().Rows())
        EXPECT_FALSE(row.conflicting) << row.schedule.id;
}

// Saving a timer that would lack a tuner asks first, naming the timer it conflicts with; No stays
// on the form and sends nothing.
TEST_F(ScheduleViews, EditFormAsksBeforeSavingAConflictingTimer)
{
    ASSERT_TRUE(box.Load(scheduletest::kConflicts));
    CKelvoViewScheduleEdit form(box.db, messages, [] { return kNow; });
    QStringList questions;
    bool yes = false;
    form.SetConflictConfirmation([&](const QString& question) {
        questions << question;
        return yes;
    });
    // 20:10 to 20:40 on Das Erste: shares its transponder with 4, not with 5, which starts at 20:30.
    CScheduleElement fresh = Stored(4);
    fresh.id = 0;
    fresh.eventId = -1;
    fresh.start = Local(2014, 3, 6, 20, 10);
    fresh.end = Local(2014, 3, 6, 20, 40);
    ASSERT_TRUE(form.Load(fresh));
    form.Save();
    ASSERT_EQ(questions.size(), 1);
    const QString when = CKelvoRes::FormatTime(KelvoRes().timeFormat, Local(2014, 3, 6, 20, 30));
    EXPECT_TRUE(questions[0].contains(QStringLiteral("Doku on Arte at ")) && questions[0].contains(when))
        << questions[0].toStdString();
    EXPECT_TRUE(sets.empty());
    EXPECT_EQ(form.WorkingRecord().start, fresh.start) << "No stays on the form";

    yes = true;
    form.Save();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].start, fresh.start);

    // A timer that conflicts with nothing, and a play timer, go out without a question.
    for (const int id : {30, 31}) {
        ASSERT_TRUE(form.Load(Stored(id)));
        form.Save();
        EXPECT_EQ(questions.size(), 2) << id;
        EXPECT_EQ(sets.back().id, id);
    }

    // An answer about a timer the form no longer shows sends nothing.
    ASSERT_TRUE(form.Load(fresh));
    form.SetConflictConfirmation([&](const QString&) {
        form.Load(Stored(30));
        return true;
    });
    const size_t before = sets.size();
    form.Save();
    EXPECT_EQ(sets.size(), before);
}

TEST_F(ScheduleViews, Screenshots)
{
    const QString dir = qEnvironmentVariableIsEmpty("KELVO_SCHEDULE_SHOTS")
                            ? QStringLiteral("screenshots")
                            : qEnvironmentVariable("KELVO_SCHEDULE_SHOTS");
    QDir().mkpath(dir);

    CKelvoPageSchedule page(box.db, messages, [] { return kNow; });
    page.resize(321, 570);
    mode = 0;
    page.SetUiModeQuery([this] { return mode; });
    page.RefreshContent();
    page.List()->SetCurSel(2);
    const QImage shot = page.grab().toImage();
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/schedule-list.png")));

    // The views with their caption above them, as the main window's view caption bar shows it.
    const auto withCaption = [](QWidget* view, QWidget* caption) {
        QWidget window;
        window.resize(701, 600);
        window.setStyleSheet(QStringLiteral("background: black"));
        view->setParent(&window);
        view->setGeometry(0, 38, 701, 562);
        caption->setParent(&window);
        caption->setGeometry(0, 0, 701, 38);
        caption->show();
        window.show();
        const QImage img = window.grab().toImage();
        caption->setParent(nullptr);
        view->setParent(nullptr);
        return img;
    };
    CKelvoViewSchedule view(box.db, messages);
    view.FillMembers(*box.db.Schedules()[0]);
    EXPECT_TRUE(withCaption(&view, view.CaptionContent()).save(dir + QStringLiteral("/schedule-series.png")));

    CKelvoViewScheduleEdit form(box.db, messages, [] { return kNow; });
    form.SetUiModeQuery([] { return 0; });
    ASSERT_TRUE(form.Load(Stored(11)));
    const QImage formShot = withCaption(&form, form.CaptionContent());
    EXPECT_TRUE(formShot.save(dir + QStringLiteral("/schedule-edit.png")));

    const auto drawnIn = [](const QImage& img, const QRect& r, const QColor& back) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixelColor(x, y) != back;
        return n;
    };
    const QPoint list = page.List()->mapTo(&page, QPoint(0, 0));
    const int row = CKelvoScheduleListBox::kRowHeight;
    // Row 3 is the timer of the unknown service: no name, but its event line is drawn.
    EXPECT_EQ(drawnIn(shot, QRect(list + QPoint(20, 3 * row + 4), QSize(150, 19)), QColor(27, 27, 27)), 0);
    EXPECT_GT(drawnIn(shot, QRect(list + QPoint(20, 3 * row + 24), QSize(150, 15)), QColor(27, 27, 27)), 0);
    // The selected row gets the blue band.
    const QColor sel = shot.pixelColor(list + QPoint(150, 2 * row + 2));
    EXPECT_GT(sel.blue(), sel.red());
    // The form's controls are drawn in the middle of the view.
    EXPECT_GT(drawnIn(formShot, QRect(250, 200, 200, 200), QColor(0, 0, 0)), 0);
}
