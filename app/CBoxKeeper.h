#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <functional>

class CBoxController;
class CBoxPresence;
class CMediaPlayer;
class CPlaybackController;
class CQuarnWrapper;
struct CKelvoAppState;

// Keeps watching alive across a box that goes away: when the box answers again it reloads, and
// when a stream was playing it starts that one again (or the channel zapped to meanwhile). It also notices a
// stream whose data has stopped although nothing failed: when the engine's progress count, once
// it has grown, stands still for a few seconds it asks the box whether it is there, and either
// starts the stream again or lets the box's absence take its course.
class CBoxKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CBoxKeeper)

public:
    // Seconds without a byte before a stream counts as stopped; doubled after each start that
    // brought no data, up to kLongestStallSeconds, so a stream the box cannot send is not
    // hammered.
    static constexpr int kStallSeconds = 4;
    static constexpr int kLongestStallSeconds = 32;

    CBoxKeeper(CBoxPresence& presence, CBoxController& box, CPlaybackController& playback,
               CMediaPlayer& player, CKelvoAppState& state, CQuarnWrapper& wrapper,
               std::function<bool()> reload, QObject* parent = nullptr);
    ~CBoxKeeper() override;

    // Sends the wake packet to the box's hardware address (none known: nothing is sent); the
    // number of addresses it went to.
    int Wake();
    int WakesSent() const { return m_wakes; }

    // The service to start again when the box is back; -1 none.
    int ResumeService() const { return m_resume; }

signals:
    // A stream was started again: after the box came back, or after its data stopped.
    void streamRestarted(int serviceKey);
    void wakeSent(int targets);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void OnOffline(bool offline);
    void OnAnsweredAgain();
    void Resume();
    void WatchStream();
    void OnStallAnswer(int result, int key);
    void Restart(int key);
    void FollowStreaming();
    void LearnMac();

    CBoxPresence& m_presence;
    CBoxController& m_box;
    CPlaybackController& m_playback;
    CMediaPlayer& m_player;
    CKelvoAppState& m_state;
    CQuarnWrapper& m_wrapper;
    std::function<bool()> m_reload;

    int m_resume = -1;
    bool m_resumeWhenIdle = false;
    QBasicTimer m_watch;
    qint64 m_lastProgress = -1;
    bool m_sawGrowth = false;
    int m_stillSeconds = 0;
    int m_stallLimit = kStallSeconds;
    bool m_stallCheckOut = false;
    bool m_wokeAtStart = false;
    int m_wakes = 0;
};
