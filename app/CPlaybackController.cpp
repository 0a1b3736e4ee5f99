/*
 * Turns the user's channel choices into box streams played by the media player, and keeps the
 * playback state object (m_now) in step with the pending, current and streaming service, tracks,
 * volume and time behind live. Selection, stepping, number entry and the previous channel mostly
 * end in GoTo and PlayService. The pause path measures time behind live on one monotonic clock and
 * returns to live when the buffer cap or disk reserve is reached. The three timers share one
 * timerEvent, told apart by timer id. The box calls may run the event loop, so state is read again
 * after them.
 */
#include "app/CPlaybackController.h"

#include "app/CBoxController.h"
#include "app/settings/CKelvoAppState.h"
#include "model/CQuarnDataModel.h"
#include "player/CMediaPlayer.h"
#include "res/CStringTable.h"
#include "player/CTrackLanguages.h"

#include <QTimerEvent>
#include <algorithm>

namespace {

// PlayService leaves the recorded streaming service as it is for this result, since the box still
// sends it.
constexpr int kResultNotStopped = 6; // the box did not stop the stream it was sending

} // namespace

CPlaybackController::CPlaybackController(CBoxController& box, CMediaPlayer& player, CKelvoAppState& state,
                                         QObject* parent)
    : QObject(parent), m_box(box), m_player(player), m_state(state), m_buffer(CTimeshiftFolder::DefaultPath())
{
    connect(&m_player, &CMediaPlayer::defaultMsg, this, &CPlaybackController::OnPlayerMessage);
    // Qt runs slots in connection order, so the state's paused flag is set before OnPausedChanged
    // measures the pause.
    connect(&m_player, &CMediaPlayer::pausedChanged, &m_now, &CPlaybackState::SetPaused);
    connect(&m_player, &CMediaPlayer::pausedChanged, this, &CPlaybackController::OnPausedChanged);
    // The clock must run before anything reads elapsed(): pauses, number entry deadlines.
    m_clock.start();
    // What a crash may have left of an earlier pause goes now.
    if (m_buffer.Prepare())
        m_player.SetTimeshiftFolder(m_buffer.Path());
    else
        qWarning("pause buffer: cannot make %s", qPrintable(m_buffer.Path()));
    connect(&m_player, &CMediaPlayer::tracksChanged, this, &CPlaybackController::FollowTracks);
    ApplyLanguages();
}

void CPlaybackController::ApplyLanguages()
{
    m_player.SetPreferredLanguages(m_state.audioLanguages, m_state.subtitleLanguage);
}

void CPlaybackController::FollowTracks()
{
    m_now.SetTracks(m_player.AudioTracks(), m_player.SubtitleTracks());
}

// The state's track list is refreshed only when the player accepted the choice.
void CPlaybackController::ChooseAudioTrack(int id)
{
    if (m_player.SetAudioTrack(id))
        FollowTracks();
}

void CPlaybackController::ChooseSubtitleTrack(int id)
{
    if (m_player.SetSubtitleTrack(id))
        FollowTracks();
}

void CPlaybackController::NextAudioTrack()
{
    const CTrackListElement audio = m_player.AudioTracks();
    // Audio needs two tracks to cycle, while a single subtitle track is enough; NextId is told
    // which kind it is cycling.
    if (audio.tracks.size() > 1)
        ChooseAudioTrack(CTrackLanguages::NextId(audio, false));
}

void CPlaybackController::NextSubtitleTrack()
{
    const CTrackListElement subtitles = m_player.SubtitleTracks();
    if (!subtitles.tracks.isEmpty())
        ChooseSubtitleTrack(CTrackLanguages::NextId(subtitles, true));
}

CPlaybackController::~CPlaybackController() = default;

// Pending and current are set at once so the view follows the choice. Choosing the service already
// streaming stops it instead, as a toggle.
void CPlaybackController::SelectService(int serviceKey)
{
    m_now.SetPending(serviceKey);
    m_now.SetCurrent(serviceKey);
    m_now.SetStarted(false);
    if (!m_playerViewShown)
        emit showPlayerView();
    if (serviceKey == m_state.streamingService)
        StopService();
    else
        PlayService(serviceKey);
}

// -1 means nothing streams. m_previous changes only when a different service starts, so going 5,
// then none, then 9 leaves m_previous 5 and m_lastStreamed 9.
void CPlaybackController::SetStreaming(int key)
{
    m_state.streamingService = key;
    if (key >= 0)
        m_state.lastStreamingService = key;
    if (key >= 0 && key != m_lastStreamed) {
        m_previous = m_lastStreamed;
        m_lastStreamed = key;
    }
    m_now.SetStreaming(key);
}

// Returns 0 on success or the box's result, which is also reported to the user.
int CPlaybackController::PlayService(int serviceKey)
{
    // First: the stop ends the pause, which must not count as time behind live.
    ForgetBuffer();
    m_player.Stop();
    m_now.SetRequesting(true);
    QString address;
    const int rc = m_box.StartStreaming(serviceKey, &address);
    // The wait above ran the event loop: another selection may have come and gone meanwhile, and
    // only the state as it is now counts.
    if (rc != kResultNotStopped && m_state.streamingService != -1)
        SetStreaming(-1);
    m_now.SetRequesting(false);
    if (rc != 0) {
        // Only now: the message box waits, and meanwhile the view must not show a start that
        // has already failed, nor the list a stream the box no longer sends.
        m_box.ReportStartFailure(rc);
        return rc;
    }
    SetStreaming(serviceKey);
    if (m_player.Open(address))
        m_player.Play();
    return 0;
}

int CPlaybackController::StopService()
{
    // First: the stop ends the pause, which must not count as time behind live.
    ForgetBuffer();
    m_player.Stop();
    const bool streaming = m_state.streamingService >= 0;
    const int rc = m_box.StopStreaming(streaming);
    // If the wait already cleared the streaming service, nothing is left to stop, so this counts
    // as success.
    if (rc == 0 || m_state.streamingService < 0) {
        SetStreaming(-1);
        return 0;
    }
    return rc;
}

// Only the player stops; the box keeps sending and the recorded streaming service is kept.
void CPlaybackController::Suspend()
{
    m_player.Stop();
    m_now.SetStarted(false);
}

int CPlaybackController::RestartService(int serviceKey)
{
    m_now.SetStarted(false);
    return PlayService(serviceKey);
}

// If the pending service is unset or not in the list, the search starts from index 0, so stepping
// back from it lands on the last service (n=4: (0-1+4)%4 = 3). Only streamable services of the
// current media type are candidates; with none, or an empty list, pending becomes -1 and no timer
// starts. Each press restarts the timer, so only the last step is played after kStepCommitMs.
void CPlaybackController::StepService(int direction)
{
    m_stepTimer.stop();
    const auto& services = m_box.Database().Services();
    const int n = static_cast<int>(services.size());
    int p = 0;
    const int pending = m_now.PendingService();
    for (int i = 0; i < n && pending >= 0; ++i) {
        if (services[static_cast<size_t>(i)]->key == pending) {
            p = i;
            break;
        }
    }
    int candidate = -1;
    for (int step = 0; step < n; ++step) {
        p = direction > 0 ? (p + 1) % n : (p - 1 + n) % n;
        const CServiceElement& s = *services[static_cast<size_t>(p)];
        if (s.streamingPossible && s.type == m_state.mediaType) {
            candidate = s.key;
            m_stepTimer.start(kStepCommitMs, this);
            break;
        }
    }
    m_now.SetStarted(false);
    m_now.SetPending(candidate);
}

void CPlaybackController::timerEvent(QTimerEvent* event)
{
    // The entry's deadline passed; Poll may yield a service to go to.
    if (event->timerId() == m_numberTimer.timerId()) {
        m_numberTimer.stop();
        const auto& services = m_box.Database().Services();
        FollowNumber(m_number.Poll(CChannelNumberEntry::Of(services, m_state.mediaType), m_clock.elapsed()));
        return;
    }
    if (event->timerId() == m_bufferWatch.timerId()) {
        WatchBuffer();
        return;
    }
    if (event->timerId() != m_stepTimer.timerId())
        return QObject::timerEvent(event);
    // The step delay ended: the pending service is played.
    m_stepTimer.stop();
    GoTo(m_now.PendingService());
}

// Unlike SelectService, choosing the service already streaming leaves it running.
void CPlaybackController::GoTo(int key)
{
    m_stepTimer.stop();
    m_now.SetPending(key);
    m_now.SetCurrent(key);
    if (!m_playerViewShown)
        emit showPlayerView();
    if (key != m_state.streamingService)
        PlayService(key);
}

// The entry list is rebuilt from the current services and media type on every call.
void CPlaybackController::NumberDigit(int digit)
{
    const auto& services = m_box.Database().Services();
    FollowNumber(
        m_number.Digit(digit, CChannelNumberEntry::Of(services, m_state.mediaType), m_clock.elapsed()));
}

// Returns false when no number is being typed, so the key can mean something else.
bool CPlaybackController::NumberGo()
{
    if (!m_number.IsTyping())
        return false;
    const auto& services = m_box.Database().Services();
    FollowNumber(m_number.Commit(CChannelNumberEntry::Of(services, m_state.mediaType), m_clock.elapsed()));
    return true;
}

bool CPlaybackController::NumberCancel()
{
    if (!IsNumberShown())
        return false;
    m_number.Cancel();
    FollowNumber(-1);
    return true;
}

// The timer is set to what is left of the deadline, clamped at 0 (deadline 3000, elapsed 3200:
// fires at once); a negative deadline stops it. An empty string hides the number.
void CPlaybackController::FollowNumber(int goTo)
{
    const qint64 deadline = m_number.Deadline();
    if (deadline >= 0)
        m_numberTimer.start(static_cast<int>(std::max<qint64>(0, deadline - m_clock.elapsed())), this);
    else
        m_numberTimer.stop();
    const bool noChannel = m_number.Showing() == CChannelNumberEntry::Shown::NoChannel;
    emit numberChanged(IsNumberShown() ? m_number.Digits() : QString(), noChannel);
    // Last: going there may wait for the box.
    if (goTo >= 0)
        GoTo(goTo);
}

void CPlaybackController::PreviousService()
{
    const CServiceElement* previous = m_previous >= 0 ? m_box.Database().FindService(m_previous) : nullptr;
    // An unknown or no longer streamable previous service is ignored.
    if (previous == nullptr || !previous->streamingPossible)
        return;
    GoTo(m_previous);
}

void CPlaybackController::SetVolume(int volume)
{
    // Out of range values are clamped, 120 becoming 100.
    volume = std::clamp(volume, 0, 100);
    m_state.volume = volume;
    if (m_player.EngineVolume() != volume || m_player.Volume() != volume)
        m_player.SetVolume(volume);
    m_now.SetVolume(volume);
}

void CPlaybackController::SetMute(bool muted)
{
    m_state.mute = muted;
    m_player.SetMute(muted);
    m_now.SetMute(muted);
}

void CPlaybackController::ApplyStoredAudio()
{
    SetVolume(m_state.volume);
    SetMute(m_state.mute);
}

void CPlaybackController::OnPlayerMessage(int code)
{
    if (code != CMediaPlayer::MsgStarted)
        return;
    m_now.SetStarted(true);
    // The crop is applied again on each start of the picture.
    m_player.SetCropGeometry(QStringLiteral("%1+%2+%3+%4").arg(0).arg(8).arg(0).arg(4));
    emit pictureStarted();
}

void CPlaybackController::OnPausedChanged(bool paused)
{
    const qint64 now = m_clock.elapsed();
    // Pausing at 10000 ms and resuming at 25000 ms adds 15000 ms behind live.
    if (paused) {
        m_pausedAt = now;
    } else if (m_pausedAt >= 0) {
        m_behindMs += now - m_pausedAt;
        m_pausedAt = -1;
    }
    WatchBuffer();
}

void CPlaybackController::ForgetBuffer()
{
    // The engine dropped its buffer with the input it stopped.
    m_behindMs = 0;
    m_pausedAt = -1;
    m_bufferWatch.stop();
    m_now.SetBehindLive(0);
}

void CPlaybackController::WatchBuffer()
{
    // Stored delay plus the pause still running.
    const qint64 behind = m_behindMs + (m_pausedAt >= 0 ? m_clock.elapsed() - m_pausedAt : 0);
    m_now.SetBehindLive(behind);
    if (m_pausedAt < 0 && m_behindMs == 0) {
        m_bufferWatch.stop();
        return;
    }
    if (!m_bufferWatch.isActive())
        m_bufferWatch.start(kBufferWatchMs, this);
    // pauseBufferMb is in MiB: 512 gives 536870912 bytes.
    const qint64 cap = static_cast<qint64>(m_state.pauseBufferMb) * 1024 * 1024;
    const qint64 free = m_buffer.FreeBytes();
    int reason = 0;
    if (m_buffer.BytesInUse() >= cap)
        reason = CStringTable::IDS_TIMESHIFT_FULL;
    else if (free >= 0 && free < kDiskReserve)
        reason = CStringTable::IDS_TIMESHIFT_DISK_FULL;
    if (reason == 0)
        return;
    GoLive();
    emit notice(reason);
}

void CPlaybackController::GoLive()
{
    // Already live: nothing to reopen.
    if (m_pausedAt < 0 && m_behindMs == 0)
        return;
    ForgetBuffer();
    m_player.Reopen();
}
