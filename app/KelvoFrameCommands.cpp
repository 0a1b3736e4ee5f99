/*
 * Registers the main frame's commands with a command table. Each row pairs a command id with a
 * label from the string table and an action on the frame, the playback controller or the
 * application, plus, where given, keys and predicates that decide its state or when its keys act.
 * Small factories build the repeated predicates and actions, and IsEditing keeps text fields' own
 * keys out of the commands. The rows are then moved into the table, which is bound to the frame
 * and has its states refreshed.
 */
#include "app/KelvoFrameCommands.h"

#include "app/CKelvoCommandTable.h"
#include "app/CKeyTableDialog.h"
#include "app/CMainFrame.h"
#include "app/CPlaybackController.h"
#include "app/IKelvoApplication.h"
#include "app/settings/CKelvoAppState.h"
#include "commands/KelvoCommandIds.h"
#include "player/CKelvoControlBar.h"
#include "player/CKelvoInfoBox.h"
#include "player/CKelvoViewPlayer.h"
#include "res/CStringTable.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>

using namespace Kelvo;

namespace {

// True when keyboard focus is in a line edit, a text edit or a spin box. The key conditions below
// use it so that digits, arrows, Enter and Backspace stay with the field instead of acting as
// commands. With no focus widget, every cast yields null and the result is false.
bool IsEditing()
{
    const QWidget* w = QApplication::focusWidget();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// Shorthand for the string table lookup, used for every row's label.
QString Text(int id)
{
    return CStringTable::Get(id);
}

// Enter in an edit field moves on to the next field, as Tab would (not in full screen, where the
// only field is the floating list's search box and Enter means "back").
void MoveToNextField()
{
    // Does nothing when no widget has focus. Otherwise the Tab press is delivered synchronously to
    // the focused widget alone, with no matching release.
    if (QWidget* focus = QApplication::focusWidget()) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &tab);
    }
}

} // namespace

namespace KelvoFrameCommands {

// Reads the state, the playback controller and the frame only through the lambdas below. Those
// lambdas run when a command fires or its state is asked for, not while the table is built.
void Add(CKelvoCommandTable& table, CMainFrame& frame, IKelvoApplication& app)
{
    // The rows' lambdas keep references to these objects and to frame and app, so all of them have
    // to outlive the table that holds the rows.
    CKelvoAppState& state = app.State();
    CPlaybackController& playback = app.Playback();
    using Row = CKelvoCommandTable::Row;
    using Keys = QList<QKeySequence>;

    // A factory: mode(ModeSchedule) returns a predicate that is true while state.uiMode equals
    // ModeSchedule, read at each call. The three mode rows use it as their state, just as the mute
    // and guide rows supply their own predicates in that place.
    const auto mode = [&state](int uiMode) { return [&state, uiMode] { return state.uiMode == uiMode; }; };
    // Returns an action that applies the given trigger to the frame when the command runs.
    // ID_MODE_CHANNEL and ID_GUIDE_TV share trigger(UiTrigger::ModeChannel).
    const auto trigger = [&frame](UiTrigger t) { return [&frame, t] { frame.ApplyTrigger(t); }; };
    // The player's keys act while its view shows, and leave an edit field's text alone.
    const auto playerKeys = [&frame] { return frame.CurrentView() == ViewPlayer && !IsEditing(); };
    // Changing mode in full screen would leave the picture under the bars it hides.
    const auto windowed = [&state] { return !state.fullScreen; };
    // Full screen is left before the display mode changes, so a switch between the mini and the
    // normal player never happens from full screen. Outside full screen it only sets the display
    // mode.
    const auto leaveFullScreenFirst = [&frame, &state](bool mini) {
        if (state.fullScreen)
            frame.SetFullScreen(false);
        frame.SetDisplayMode(mini);
    };

    // Rows that share keys are told apart by their key conditions. Return/Enter belong to number
    // entry while a number is typed outside an edit field, and otherwise to ID_ENTER. Ctrl+M
    // reaches the mini row at displayMode 0 and the normal row at 1. The digit row's handler
    // receives the pressed key's code, so Qt::Key_7 minus Qt::Key_0 passes 7 to NumberDigit. The
    // volume keys pass the stored volume plus or minus one, read at the moment of the press.
    Row rows[] = {
        {ID_MODE_CHANNEL,
         Text(CStringTable::IDS_CHANNEL),
         trigger(UiTrigger::ModeChannel),
         true,
         {},
         mode(ModeChannel),
         Keys{QKeySequence(Qt::CTRL | Qt::Key_1)},
         windowed},
        {ID_MODE_SCHEDULE,
         Text(CStringTable::IDS_SCHEDULE),
         trigger(UiTrigger::ModeSchedule),
         true,
         {},
         mode(ModeSchedule),
         Keys{QKeySequence(Qt::CTRL | Qt::Key_2)},
         windowed},
        {ID_MODE_SETTING,
         Text(CStringTable::IDS_SETTING),
         trigger(UiTrigger::ModeSetting),
         true,
         {},
         mode(ModeSetting),
         Keys{QKeySequence(Qt::CTRL | Qt::Key_3)},
         windowed},
        {ID_TOGGLE_REMOTE,
         Text(CStringTable::IDS_REMOTE),
         [&frame] { frame.ToggleRemote(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::CTRL | Qt::Key_R)}},
        {ID_CHANNEL_REFRESH,
         Text(CStringTable::IDS_REFRESH).trimmed(),
         [&frame] { frame.RefreshChannels(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_F5)}},
        {ID_GUIDE_TV, Text(CStringTable::IDS_GUIDE_BACK_TV), trigger(UiTrigger::ModeChannel)},
        {ID_SAVE_SETTINGS,
         Text(CStringTable::IDS_SAVE),
         [&frame] { frame.SaveSettings(); },
         false,
         [&frame] { return frame.CurrentView() == ViewSetting; },
         {},
         Keys{QKeySequence(Qt::CTRL | Qt::Key_S)}},

        {ID_NEXT_SERVICE,
         Text(CStringTable::IDS_CMD_NEXT_SERVICE),
         [&playback] { playback.StepService(+1); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_Right)},
         playerKeys,
         true},
        {ID_PREV_SERVICE,
         Text(CStringTable::IDS_CMD_PREV_SERVICE),
         [&playback] { playback.StepService(-1); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_Left)},
         playerKeys,
         true},
        {ID_VOLUME_UP,
         Text(CStringTable::IDS_CMD_VOLUME_UP),
         [&playback, &state] { playback.SetVolume(state.volume + 1); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_Up)},
         playerKeys,
         true},
        {ID_VOLUME_DOWN,
         Text(CStringTable::IDS_CMD_VOLUME_DOWN),
         [&playback, &state] { playback.SetVolume(state.volume - 1); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_Down)},
         playerKeys,
         true},
        {ID_MUTE,
         Text(CStringTable::IDS_CMD_MUTE),
         [&playback, &state] { playback.SetMute(!state.mute); },
         true,
         {},
         [&state] { return state.mute; },
         Keys{QKeySequence(Qt::Key_M)},
         playerKeys},
        {ID_PAUSE,
         Text(CStringTable::IDS_CMD_PAUSE),
         [&frame] { frame.PlayerView().TogglePause(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_Space)},
         playerKeys,
         true},

        // Channel numbers, as on a television's remote control. The channel list's search field
        // keeps its digits (playerKeys leaves an edit field alone).
        {ID_CHANNEL_NUMBER,
         Text(CStringTable::IDS_CMD_CHANNEL_NUMBER),
         {},
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_0), QKeySequence(Qt::Key_1), QKeySequence(Qt::Key_2), QKeySequence(Qt::Key_3),
              QKeySequence(Qt::Key_4), QKeySequence(Qt::Key_5), QKeySequence(Qt::Key_6), QKeySequence(Qt::Key_7),
              QKeySequence(Qt::Key_8), QKeySequence(Qt::Key_9)},
         playerKeys,
         false,
         true,
         [&playback](int key) { playback.NumberDigit(key - Qt::Key_0); },
         QStringLiteral("0 \u2026 9")},
        // While a number is typed, Enter and Escape are the entry's; before the rows that give
        // them their other meanings.
        {ID_CHANNEL_NUMBER_GO,
         Text(CStringTable::IDS_CMD_NUMBER_GO),
         [&playback] { playback.NumberGo(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
         [&playback] { return playback.IsNumberTyping() && !IsEditing(); }},
        {ID_CHANNEL_NUMBER_CANCEL,
         Text(CStringTable::IDS_CMD_NUMBER_CANCEL),
         [&playback] { playback.NumberCancel(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_Escape)},
         [&playback] { return playback.IsNumberShown() && !IsEditing(); }},
        {ID_PREVIOUS_CHANNEL,
         Text(CStringTable::IDS_CMD_PREVIOUS_CHANNEL),
         [&playback] { playback.PreviousService(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_Backspace)},
         playerKeys},

        // The control bar's "Live" button, while the picture is behind live.
        {ID_LIVE,
         Text(CStringTable::IDS_CMD_LIVE),
         [&playback] { playback.GoLive(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_L)},
         playerKeys},

        // Enter as the keyboard table has it: the next field while editing, otherwise in and out of
        // full screen from the player view; elsewhere it is swallowed.
        {ID_ENTER,
         Text(CStringTable::IDS_CMD_ENTER),
         [&frame, &state] {
             // The branches are tried in this order. Editing outside full screen moves to the next
             // field. In full screen, even with a field focused, Enter leaves full screen.
             // Otherwise Enter enters full screen only from the player view, and in any other view
             // the press does nothing.
             if (IsEditing() && !state.fullScreen)
                 MoveToNextField();
             else if (state.fullScreen)
                 frame.SetFullScreen(false);
             else if (frame.CurrentView() == ViewPlayer)
                 frame.SetFullScreen(true);
         },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}},
        {ID_FULL_SCREEN,
         Text(CStringTable::IDS_CMD_FULL_SCREEN),
         [&frame, &state] { frame.SetFullScreen(!state.fullScreen); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_F11)}},
        {ID_EXIT_FULL_SCREEN,
         Text(CStringTable::IDS_CMD_EXIT_FULL_SCREEN),
         [&frame] { frame.SetFullScreen(false); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_Escape)},
         [&state] { return state.fullScreen; },
         true},
        {ID_CHANNEL_POPUP,
         Text(CStringTable::IDS_CMD_CHANNEL_POPUP),
         [&frame] { frame.ToggleChannelPopup(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::CTRL | Qt::Key_L)}},
        {ID_CHANNEL_DOCK, Text(CStringTable::IDS_CMD_CHANNEL_POPUP),
         [&frame] { frame.ShowChannelPopup(false); }},
        {ID_MINI_PLAYER,
         Text(CStringTable::IDS_CMD_MINI_PLAYER),
         [leaveFullScreenFirst] { leaveFullScreenFirst(true); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::CTRL | Qt::Key_M)},
         [&state] { return state.displayMode == 0; }},
        {ID_NORMAL_PLAYER,
         Text(CStringTable::IDS_CMD_NORMAL_PLAYER),
         [leaveFullScreenFirst] { leaveFullScreenFirst(false); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::CTRL | Qt::Key_M)},
         [&state] { return state.displayMode == 1; }},
        {ID_SHOW_GUIDE,
         Text(CStringTable::IDS_PROGRAM_GUIDE),
         [&frame] { frame.PlayerView().ShowGuide(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_G)},
         playerKeys,
         false,
         false},
        // The guide across channels, from anywhere but full screen.
        {ID_SHOW_GRID,
         Text(CStringTable::IDS_CMD_GUIDE_GRID),
         [&frame] { frame.ShowGuideAcross(ViewGuideGrid); },
         true,
         {},
         [&frame] { return frame.CurrentView() == ViewGuideGrid; },
         Keys{QKeySequence(Qt::CTRL | Qt::Key_G)},
         windowed},
        {ID_SHOW_NOW_NEXT,
         Text(CStringTable::IDS_CMD_NOW_NEXT),
         [&frame] { frame.ShowGuideAcross(ViewNowNext); },
         true,
         {},
         [&frame] { return frame.CurrentView() == ViewNowNext; },
         Keys{QKeySequence(Qt::CTRL | Qt::Key_N)},
         windowed},
        {ID_SHOW_GUIDE_SEARCH,
         Text(CStringTable::IDS_CMD_GUIDE_SEARCH),
         [&frame] { frame.ShowGuideAcross(ViewGuideSearch); },
         true,
         {},
         [&frame] { return frame.CurrentView() == ViewGuideSearch; },
         Keys{QKeySequence(Qt::CTRL | Qt::Key_F)},
         windowed},
        // A window of its own, not modal: the keys can be tried while it shows.
        {ID_KEY_TABLE,
         Text(CStringTable::IDS_CMD_KEY_TABLE),
         [&frame] {
             // When the frame already has such a dialog among its descendants, nothing happens.
             // Otherwise a new one is parented to the frame, so the frame owns it, and is shown
             // without blocking the other windows.
             if (frame.findChild<CKeyTableDialog*>() == nullptr)
                 (new CKeyTableDialog(frame.Commands(), &frame))->show();
         },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_F1)}},
        // Tracks: the choice from the control bar or T, and keys that step through each kind.
        {ID_TRACKS,
         Text(CStringTable::IDS_CMD_TRACKS),
         [&frame] { frame.ToggleTrackMenu(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_T)},
         playerKeys},
        {ID_NEXT_AUDIO,
         Text(CStringTable::IDS_CMD_NEXT_AUDIO),
         [&playback] { playback.NextAudioTrack(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_A)},
         playerKeys},
        {ID_NEXT_SUBTITLE,
         Text(CStringTable::IDS_CMD_NEXT_SUBTITLE),
         [&playback] { playback.NextSubtitleTrack(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_S)},
         playerKeys},
        // Anywhere, also in full screen: a box asleep is met wherever the user is.
        {ID_WAKE_BOX,
         Text(CStringTable::IDS_CMD_WAKE_BOX),
         [&app] { app.WakeBox(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)}},
        {ID_CHANNEL_INFO,
         Text(CStringTable::IDS_CMD_CHANNEL_INFO),
         [&frame] { frame.PlayerControlBar().InfoBox()->ShowInfo(); },
         false,
         {},
         {},
         Keys{QKeySequence(Qt::Key_I)},
         [&frame] { return frame.PlayerControlBar().isVisible() && !IsEditing(); },
         false,
         false},
    };
    // Each row is moved into the table, and the local array is not read again. Binding and the
    // first state update come only once every row is in the table.
    for (Row& row : rows)
        table.Add(std::move(row));
    table.Bind(&frame);
    table.UpdateStates();
}

} // namespace KelvoFrameCommands
