/*
 * Builds three desktop adapters on the session bus and wires them to the frame and the playback
 * controller: the player-control service (CMprisService), the screen inhibitor and the reminder
 * service. The player actions map each request onto a command-table id or a playback call, chosen
 * by the playback phase at the moment of the request, so a media key runs the same handler as the
 * window's key. Reminders call back through signals. Watch switches the channel and raises the
 * window, note shows an in-window note made on first use, and each change saves the settings. The
 * keep-screen-on and lead-minute settings are read once at construction and again each time the
 * Save action fires.
 */
#include "app/CKelvoDesktop.h"

#include "app/CBoxController.h"
#include "app/CKelvoCommandTable.h"
#include "app/CMainFrame.h"
#include "app/CPlaybackController.h"
#include "app/CReminderNote.h"
#include "app/IKelvoApplication.h"
#include "app/settings/CKelvoAppState.h"
#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "integration/CMprisService.h"
#include "integration/CReminderService.h"
#include "integration/CScreenInhibitor.h"
#include "model/CQuarnDataModel.h"
#include "player/CPlaybackState.h"
#include "views/guide/CKelvoEPGListBox.h"

#include <QAction>
#include <QDBusConnection>

using namespace Kelvo;

namespace {

QDBusConnection SessionBus()
{
    // Without a session bus Qt hands back a connection that is simply not connected.
    return QDBusConnection::sessionBus();
}

} // namespace

CKelvoDesktop::CKelvoDesktop(IKelvoApplication& app, CMainFrame& frame, std::function<qint64()> clock,
                             QObject* parent)
    : QObject(parent), m_app(app), m_frame(frame)
{
    CPlaybackController& playback = app.Playback();
    const CPlaybackState& now = playback.Now();
    CKelvoCommandTable& commands = frame.Commands();
    // run builds one callable per id that triggers that row of the command table. It holds the
    // table by reference, so the actions must not outlive the frame.
    const auto run = [&commands](int id) { return [&commands, id] { commands.Trigger(id); }; };
    // The phase is read at each call, not at construction, so every action sees the playback phase
    // of the moment it is asked.
    const auto phase = [&now] { return now.CurrentPhase(); };

    CMprisActions actions;
    // A minimized frame is restored first, because raising and activating alone leave it
    // minimized.
    actions.raise = [&frame] {
        if (frame.isMinimized())
            frame.showNormal();
        frame.raise();
        frame.activateWindow();
    };
    actions.quit = [&frame] { frame.close(); };
    actions.next = run(ID_NEXT_SERVICE);
    actions.previous = run(ID_PREV_SERVICE);
    // From Stopped, this reuses the play action now held by the service, so the choice of channel
    // lives in one place. In any other phase, ID_PAUSE is triggered.
    actions.playPause = [this, run, phase] {
        if (phase() == CPlaybackState::Phase::Stopped)
            m_mpris->Actions().play();
        else
            run(ID_PAUSE)();
    };
    // This only acts while Playing, because ID_PAUSE also runs in other phases.
    actions.pause = [run, phase] {
        if (phase() == CPlaybackState::Phase::Playing)
            run(ID_PAUSE)();
    };
    // Paused resumes through ID_PAUSE. Stopped picks the current service, or the last streamed one
    // when there is none: CurrentService -1 with lastStreamingService 12 selects 12, but only if
    // the database still has 12. Playing does nothing.
    actions.play = [this, run, phase, &now] {
        if (phase() == CPlaybackState::Phase::Paused) {
            run(ID_PAUSE)();
        } else if (phase() == CPlaybackState::Phase::Stopped) {
            const int key =
                now.CurrentService() >= 0 ? now.CurrentService() : m_app.State().lastStreamingService;
            if (m_app.Database().FindService(key))
                m_app.Playback().SelectService(key);
        }
    };
    actions.stop = [this, &now] {
        if (now.CurrentPhase() != CPlaybackState::Phase::Stopped)
            m_app.Playback().StopService();
    };
    actions.setVolume = [&playback](int volume) { playback.SetVolume(volume); };

    const QDBusConnection bus = SessionBus();
    m_mpris = std::make_unique<CMprisService>(now, app.Database(), std::move(actions), bus);
    // When registration fails, the service is dropped and Mpris() returns null. Only a registered
    // service is connected to reloads.
    if (!m_mpris->Register())
        m_mpris.reset();
    else
        connect(&app.Box(), &CBoxController::reloaded, m_mpris.get(), &CMprisService::AnnounceMetadata);

    // The inhibitor is built whatever the bus state, since Inhibitor() dereferences it
    // unconditionally.
    m_inhibitor = std::make_unique<CScreenInhibitor>(now, bus);

    // An empty clock falls back to the box's own time.
    if (!clock)
        clock = [&box = app.Box()] { return box.BoxTime(); };
    m_reminders =
        std::make_unique<CReminderService>(app.Database(), app.State().reminders, std::move(clock), bus);
    connect(m_reminders.get(), &CReminderService::watch, this, &CKelvoDesktop::Watch);
    connect(m_reminders.get(), &CReminderService::note, this, &CKelvoDesktop::ShowNote);
    connect(m_reminders.get(), &CReminderService::remindersChanged, this, [this] { m_app.SaveSettings(); });
    // The frame's remind request is forwarded as a Toggle of its key, start and title.
    connect(&frame.Messages(), &CMainFrameMessages::remindEvent, m_reminders.get(),
            [this](int serviceKey, qint64 start, const QString& title) {
                m_reminders->Toggle({serviceKey, start, title});
            });
    // Only the guide lists that exist under the frame now get the query, which lets them ask
    // whether a reminder is set for a service and start.
    for (CKelvoEPGListBox* list : frame.findChildren<CKelvoEPGListBox*>())
        list->SetReminderQuery([this](int key, qint64 start) { return m_reminders->IsSet(key, start); });

    // The form's Save has changed this computer's choices by the time its handler returns.
    if (QAction* save = commands.Action(ID_SAVE_SETTINGS))
        connect(save, &QAction::triggered, this, &CKelvoDesktop::ApplySettings);
    // Runs once now, so the stored settings take effect before any Save.
    ApplySettings();
}

// The adapters let go of the desktop (the screen's hold first) while the frame still exists.
CKelvoDesktop::~CKelvoDesktop() = default;

QWidget* CKelvoDesktop::Note() const
{
    // Found by type among the frame's descendants, so this is null until ShowNote first creates
    // one.
    return m_frame.findChild<CReminderNote*>();
}

void CKelvoDesktop::ApplySettings()
{
    const CKelvoAppState& state = m_app.State();
    m_inhibitor->SetEnabled(state.keepScreenOn);
    m_reminders->SetLeadMinutes(state.reminderMinutes);
}

void CKelvoDesktop::Watch(int serviceKey)
{
    // The channel may have gone with a reload since the reminder was set.
    if (!m_app.Database().FindService(serviceKey))
        return;
    // A reminder for the channel already streaming does not select it again, but the window is
    // still raised.
    if (m_app.State().streamingService != serviceKey)
        m_app.Playback().SelectService(serviceKey);
    m_frame.raise();
    m_frame.activateWindow();
}

void CKelvoDesktop::ShowNote(const QString& text, int serviceKey)
{
    // One note per frame is reused. The watch connection is made only when the note is created, so
    // repeated notes do not connect twice.
    auto* note = m_frame.findChild<CReminderNote*>();
    if (!note) {
        note = new CReminderNote(&m_frame);
        connect(note, &CReminderNote::watch, this, &CKelvoDesktop::Watch);
    }
    note->Show(text, serviceKey);
}
