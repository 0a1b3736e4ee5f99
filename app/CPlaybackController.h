#pragma once

#include "app/CChannelNumberEntry.h"
#include "player/CPlaybackState.h"
#include "player/CTimeshiftFolder.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

class CBoxController;
class CMediaPlayer;
class CQuarnDataModel;
struct CKelvoAppState;

// Selects, plays, stops and steps services, and owns volume and mute: the playing half of the
// main frame. What is playing is kept in one observable state (Now()), which the bars, views and
// desktop adapters follow; the controller is its only writer, and it mirrors the engine's own
// reports (pictures started, pause) into it. Which view is shown stays the frame's business
// (`showPlayerView`).
class CPlaybackController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPlaybackController)

public:
    // How long stepping waits for another step before it starts the stream (timer 1).
    static constexpr int kStepCommitMs = 1500;

    CPlaybackController(CBoxController& box, CMediaPlayer& player, CKelvoAppState& state,
                        QObject* parent = nullptr);
    ~CPlaybackController() override;

    // UM_PLAY_SERVICE: the streamed service stops, any other starts.
    void SelectService(int serviceKey);
    int PlayService(int serviceKey);
    int StopService();
    void StepService(int direction);
    // The box is gone: the engine stops waiting for data that will not come, and the choice of
    // service stays for when it is back.
    void Suspend();
    // Asks the box for the same stream again (it came back, or the stream's data stopped); the
    // view shows it starting until pictures come.
    int RestartService(int serviceKey);
    void SetVolume(int volume);
    void SetMute(bool muted);
    // Sound and subtitle tracks of what plays, by the engine's id (-1: subtitles off); the Next
    // forms step through them as the keys do.
    void ChooseAudioTrack(int id);
    void ChooseSubtitleTrack(int id);
    void NextAudioTrack();
    void NextSubtitleTrack();
    // The preferred languages of the settings, for every stream started from now on.
    void ApplyLanguages();
    // Applies the stored volume and mute to the player and the bars (the frame's creation).
    void ApplyStoredAudio();

    const CPlaybackState& Now() const { return m_now; }
    int PendingService() const { return m_now.PendingService(); }
    bool StepPending() const { return m_stepTimer.isActive(); }
    // Stops channel stepping (a view other than the player was shown).
    void CancelStep() { m_stepTimer.stop(); }

    // Channel numbers typed as on a television's remote control, within the shown media type:
    // each digit, Enter (false when nothing was being typed) and Escape (likewise).
    void NumberDigit(int digit);
    bool NumberGo();
    bool NumberCancel();
    bool IsNumberTyping() const { return m_number.IsTyping(); }
    bool IsNumberShown() const { return m_number.Showing() != CChannelNumberEntry::Shown::Nothing; }
    // Back to the service that streamed before the one streaming now (and again back).
    void PreviousService();
    int PreviousServiceKey() const { return m_previous; }

    // Pausing live: the picture waits while the stream is kept in a bounded buffer on disk, and
    // plays on from there. Back to live drops the buffer.
    void GoLive();
    const CTimeshiftFolder& PauseBuffer() const { return m_buffer; }
    // How often the buffer is measured against its cap and the disk.
    static constexpr int kBufferWatchMs = 500;
    // Room left on the disk below which pausing gives up: two of the engine's files and a margin.
    static constexpr qint64 kDiskReserve = 64 * 1024 * 1024;

    // Tells the controller whether the player view is the shown view.
    void SetPlayerViewShown(bool shown) { m_playerViewShown = shown; }

signals:
    // The player view must be shown (a stepped service is committed while another view shows,
    // or a service was chosen elsewhere).
    void showPlayerView();
    // Pictures have started while the cursor may rest over them: time to start hiding it.
    void pictureStarted();
    // The channel number to show over the picture; empty digits: none.
    void numberChanged(const QString& digits, bool noChannel);
    // Something to tell the user in passing (a string id), such as why playing went live again.
    void notice(int stringId);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void OnPlayerMessage(int code);
    void SetStreaming(int key);
    // Goes to `key` the way a committed step does.
    void GoTo(int key);
    // After every change of the number entry: its timer and what shows.
    void FollowNumber(int goTo);
    void OnPausedChanged(bool paused);
    void WatchBuffer();
    void ForgetBuffer();
    void FollowTracks();

    CBoxController& m_box;
    CMediaPlayer& m_player;
    CKelvoAppState& m_state;
    CPlaybackState m_now;
    bool m_playerViewShown = true;
    QBasicTimer m_stepTimer;
    CChannelNumberEntry m_number;
    QBasicTimer m_numberTimer;
    QElapsedTimer m_clock;
    // The service streamed before the one streamed last, for PreviousService.
    int m_previous = -1;
    int m_lastStreamed = -1;
    CTimeshiftFolder m_buffer;
    QBasicTimer m_bufferWatch;
    // Time behind live from pauses that ended, and when the pause under way began (-1 none).
    qint64 m_behindMs = 0;
    qint64 m_pausedAt = -1;
};
