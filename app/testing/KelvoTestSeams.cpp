/*
 * Gives a test build hooks into the running program. It can log message boxes to a file, use a
 * test clock for reminders, and answer probe commands that read the frame's state, views and rows
 * as text. FromEnvironment reads the environment once and fills the application options. Its
 * callbacks run later: the reminder clock runs each time it is asked, and the frame hook runs
 * after the frame is built. Only then does it create the probe and register the commands, because
 * each command reaches into the frame's views through the frame and the application captured by
 * reference.
 */
#include "app/testing/KelvoTestSeams.h"

#include "app/CBoxController.h"
#include "app/CKelvoAppOptions.h"
#include "app/CKelvoMessageBox.h"
#include "app/CMainFrame.h"
#include "app/CPlaybackController.h"
#include "app/settings/CKelvoAppState.h"
#include "app/testing/CKelvoTestProbe.h"
#include "commands/KelvoCommandIds.h"
#include "model/CGuideElement.h"
#include "model/CGuideStore.h"
#include "model/CQuarnDataModel.h"
#include "model/CServiceElement.h"
#include "player/CMediaPlayer.h"
#include "player/CTrackLanguages.h"
#include "res/CStringTable.h"
#include "views/channel/CKelvoChannelListBox.h"
#include "views/channel/CKelvoPageChannel.h"
#include "views/grid/CKelvoGuideGrid.h"
#include "views/grid/CKelvoViewGuideGrid.h"
#include "views/guide/CKelvoEPGListBox.h"
#include "views/guide/CKelvoViewEPG.h"
#include "views/schedule/CKelvoPageSchedule.h"
#include "views/schedule/CKelvoScheduleListBox.h"

#include <QFile>
#include <QTimer>

namespace {

// Casts the guide view without checking, so the view registered as Kelvo::ViewGuide must be a
// CKelvoViewEPG.
CKelvoEPGListBox* GuideList(const CMainFrame& frame)
{
    return static_cast<CKelvoViewEPG*>(frame.View(Kelvo::ViewGuide))->List();
}

// As with GuideList, the view under Kelvo::ViewGuideGrid is assumed to be a CKelvoViewGuideGrid.
CKelvoGuideGrid* Grid(const CMainFrame& frame)
{
    return static_cast<CKelvoViewGuideGrid*>(frame.View(Kelvo::ViewGuideGrid))->Grid();
}

} // namespace

namespace KelvoTestSeams {

void LogMessagesTo(const QString& path)
{
    // The path is captured by value, and the file is opened again for every message, so lines from
    // separate boxes append in the order they were shown.
    CKelvoMessageBox::SetSink([path](const QString& caption, const QString& text) {
        QFile file(path);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write((caption + QLatin1Char('|') + text + QLatin1Char('\n')).toUtf8());
        // Answers true even when the line could not be written, so a question still counts as
        // answered "yes".
        return true;
    });
}

void FromEnvironment(CKelvoAppOptions& options)
{
    // An empty variable counts the same as an unset one: nothing is installed.
    if (const QString log = qEnvironmentVariable("KELVO_MESSAGE_LOG"); !log.isEmpty())
        LogMessagesTo(log);
    // The demo box announces itself on loopback inside a private network namespace.
    if (qEnvironmentVariable("KELVO_DISCOVERY") == QLatin1String("loopback"))
        options.discovery = DiscoveryScope::Loopback;
    // The reminders' clock: the seconds written in a file, which the test moves on.
    if (const QString clock = qEnvironmentVariable("KELVO_REMINDER_CLOCK"); !clock.isEmpty()) {
        // The file is read again on every call, so the test moves time by rewriting the file. A
        // missing or unreadable file, or text that is not a number, gives 0.
        options.reminderClock = [clock] {
            QFile file(clock);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
        };
    }
    // Read once here and captured by value. It only has an effect when the probe is set too,
    // because the filling is hooked up inside the probe's frame callback.
    const bool fillGuides = qEnvironmentVariable("KELVO_GUIDE_FILL") == QLatin1String("1");
    if (const QString socket = qEnvironmentVariable("KELVO_PROBE"); !socket.isEmpty()) {
        options.frameBuilt = [socket, fillGuides](IKelvoApplication& app, CMainFrame& frame) {
            // The probe is created only after the frame exists, because its commands dereference
            // the frame's views.
            AddFrameCommands(*new CKelvoTestProbe(socket, &frame), app, frame);
            if (fillGuides)
                FillGuidesOfShownRows(app, frame);
        };
    }
}

void FillGuidesOfShownRows(IKelvoApplication& app, CMainFrame& frame)
{
    CKelvoGuideGrid* grid = Grid(frame);
    // The frame is the connection's context, and app is captured by reference, so app must outlive
    // the frame.
    QObject::connect(grid, &CKelvoGuideGrid::visibleChanged, &frame, [&app, grid](int first, int count) {
        // Later, outside the grid's own handling: each guide request waits for the box.
        QTimer::singleShot(0, grid, [&app, grid, first, count] {
            // first and count come from the grid's visibleChanged signal. For example, first 10
            // and count 5 visit rows 10 to 14.
            for (int row = first; row < first + count; ++row) {
                const int key = grid->Rows().KeyAt(row);
                // Skips rows without a service, rows whose guide is already stored, and rows where
                // the box is busy or the request failed. One busy box skips the remaining rows
                // until the next visibleChanged.
                if (key < 0 || app.GuideStore().Has(key) || app.Box().IsBusy() || !app.Box().LoadGuide(key))
                    continue;
                const CServiceElement* service = app.Database().FindService(key);
                const CGuideElement& guide = app.Database().Guide();
                // The database holds the last guide received, which is filed under this key only
                // if its service type and index match the service asked for.
                if (service && guide.svcType == service->type && guide.svcIdx == service->idx)
                    app.GuideStore().Put(key, guide);
            }
        });
    });
}

void AddFrameCommands(CKelvoTestProbe& probe, IKelvoApplication& app, CMainFrame& frame)
{
    // One line of name=value pairs. Booleans from the box, player and frame are written as 1 or 0.
    probe.AddCommand(QStringLiteral("state"), [&app, &frame](const QStringList&) {
        const CQuarnDataModel& db = app.Database();
        return QStringLiteral("uiMode=%1 displayMode=%2 view=%3 fullScreen=%4 volume=%5 mute=%6 streaming=%7 "
                              "pending=%8 playing=%9 busy=%10 services=%11 schedules=%12 maximized=%13 "
                              "mediaType=%14 popup=%15")
            .arg(app.State().uiMode)
            .arg(app.State().displayMode)
            .arg(frame.CurrentView())
            .arg(app.State().fullScreen)
            .arg(app.State().volume)
            .arg(app.State().mute)
            .arg(app.State().streamingService)
            .arg(app.Playback().PendingService())
            .arg(app.MediaPlayer().IsPlaying() ? 1 : 0)
            .arg(app.Box().IsBusy() ? 1 : 0)
            .arg(db.Services().size())
            .arg(db.Schedules().size())
            .arg(frame.IsWindowMaximized() ? 1 : 0)
            .arg(app.State().mediaType)
            .arg(frame.IsChannelPopupShown() ? 1 : 0);
    });
    // "tracks": the sound and subtitle tracks as the track choice names them, the one in use
    // first ("-" for none), e.g. "English|Deutsch|English ; Deutsch|Off|Deutsch".
    probe.AddCommand(QStringLiteral("tracks"), [&app](const QStringList&) {
        // withOff puts the off label before the tracks. It also starts as the current name, so a
        // list with no current track reports "off" for subtitles and "-" for sound.
        const auto describe = [](const CTrackListElement& list, bool withOff) {
            QStringList names;
            QString current = withOff ? CStringTable::Get(CStringTable::IDS_TRACK_OFF) : QStringLiteral("-");
            if (withOff)
                names << current;
            int number = 0;
            for (const CTrackElement& track : list.tracks) {
                // Tracks are numbered from 1 in list order, and that number goes to the label.
                names << CTrackLanguages::Label(track, ++number);
                if (track.id == list.current)
                    current = names.last();
            }
            // For example, with audio tracks English and Deutsch and Deutsch current, the result
            // is "Deutsch|English|Deutsch".
            return (QStringList{current} + names).join(QLatin1Char('|'));
        };
        const CPlaybackState& now = app.Playback().Now();
        return describe(now.AudioTracks(), false) + QStringLiteral(" ; ") +
               describe(now.SubtitleTracks(), true);
    });
    probe.AddCommand(QStringLiteral("guiderow"), [&frame](const QStringList& args) -> QString {
        // A missing or non-numeric argument becomes 0, so this asks for the first row. A null row
        // gives an empty answer.
        const EPGRow* row = GuideList(frame)->Rows().At(args.value(0).toInt());
        return row ? QStringLiteral("%1 %2 %3").arg(row->eventId).arg(row->start).arg(row->end) : QString();
    });
    probe.AddCommand(QStringLiteral("guidepart"), [&frame](const QStringList& args) -> QString {
        CKelvoEPGListBox* list = GuideList(frame);
        const QRect r = list->PartRect(args.value(0).toInt(), args.value(1).toInt());
        // An empty answer tells the test there is nothing to click. Either the part has no area or
        // the list is hidden.
        if (r.isEmpty() || !list->isVisible())
            return {};
        // Converts from list coordinates to screen coordinates, so the test can click at absolute
        // positions.
        const QPoint topLeft = list->mapToGlobal(r.topLeft());
        return QStringLiteral("%1 %2 %3 %4").arg(topLeft.x()).arg(topLeft.y()).arg(r.width()).arg(r.height());
    });
    // The grid's rows as built for the rows on screen: "first count" of the rows shown, a row's
    // "serviceKey hasGuide cells", a cell's "eventId start end mark", a cell's icon on screen.
    probe.AddCommand(QStringLiteral("gridrows"), [&frame](const QStringList&) -> QString {
        const CKelvoGuideGrid* grid = Grid(frame);
        return QStringLiteral("%1 %2").arg(grid->Rows().FirstBuilt()).arg(grid->Rows().BuiltCount());
    });
    probe.AddCommand(QStringLiteral("gridrow"), [&frame](const QStringList& args) -> QString {
        const CGuideGridRows::Row* row = Grid(frame)->Rows().At(args.value(0).toInt());
        return row ? QStringLiteral("%1 %2 %3")
                         .arg(row->serviceKey)
                         .arg(row->hasGuide ? 1 : 0)
                         .arg(row->cells.size())
                   : QString();
    });
    probe.AddCommand(QStringLiteral("gridcell"), [&frame](const QStringList& args) -> QString {
        const CGuideGridRows::Row* row = Grid(frame)->Rows().At(args.value(0).toInt());
        const int cell = args.value(1).toInt();
        // At() handles an out-of-range row by returning null, but the cell index is bounds-checked
        // here before indexing.
        if (!row || cell < 0 || cell >= static_cast<int>(row->cells.size()))
            return {};
        const CGuideGridRows::Cell& c = row->cells[static_cast<size_t>(cell)];
        return QStringLiteral("%1 %2 %3 %4").arg(c.eventId).arg(c.start).arg(c.end).arg(c.mark);
    });
    probe.AddCommand(QStringLiteral("gridicon"), [&frame](const QStringList& args) -> QString {
        CKelvoGuideGrid* grid = Grid(frame);
        const QRect r = grid->IconRect(args.value(0).toInt(), args.value(1).toInt());
        if (r.isEmpty() || !grid->isVisible())
            return {};
        const QPoint topLeft = grid->mapToGlobal(r.topLeft());
        return QStringLiteral("%1 %2 %3 %4").arg(topLeft.x()).arg(topLeft.y()).arg(r.width()).arg(r.height());
    });
    probe.AddCommand(QStringLiteral("schedulerow"), [&frame](const QStringList& args) -> QString {
        // The rows are indexed directly, so the range check below is the only guard against a bad
        // index.
        const auto& rows = frame.SchedulePage().List()->Rows().Rows();
        const int index = args.value(0).toInt();
        if (index < 0 || index >= static_cast<int>(rows.size()))
            return {};
        const CScheduleElement& s = rows[static_cast<size_t>(index)].schedule;
        return QStringLiteral("new=%1 id=%2 eventId=%3 type=%4 start=%5 end=%6")
            .arg(rows[static_cast<size_t>(index)].isNew ? 1 : 0)
            .arg(s.id)
            .arg(s.eventId)
            .arg(s.type)
            .arg(s.start)
            .arg(s.end);
    });
    probe.AddCommand(QStringLiteral("desktop"), [&app, &frame](const QStringList&) {
        // The note is looked up by object name. If no such widget exists, it counts as not shown
        // (note=0).
        const QWidget* note = frame.findChild<QWidget*>(QStringLiteral("reminderNote"));
        return QStringLiteral("reminders=%1 note=%2 phase=%3")
            .arg(app.State().reminders.size())
            .arg(note && note->isVisible() ? 1 : 0)
            .arg(static_cast<int>(app.Playback().Now().CurrentPhase()));
    });
    probe.AddCommand(QStringLiteral("servicekey"), [&frame](const QStringList& args) -> QString {
        // The key of a row of the channel list, so that a journey knows what it double-clicked.
        bool ok = false;
        const int row = args.value(0).toInt(&ok);
        // A non-numeric argument skips the lookup entirely. A negative key, from either path,
        // gives an empty answer.
        const int key = ok ? frame.ChannelPage().List()->KeyAt(row) : -1;
        return key >= 0 ? QString::number(key) : QString();
    });
}

} // namespace KelvoTestSeams
