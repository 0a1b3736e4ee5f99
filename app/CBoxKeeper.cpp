#include "app/CBoxKeeper.h"

#include "app/CBoxController.h"
#include "app/CBoxPresence.h"
#include "app/CPlaybackController.h"
#include "app/settings/CKelvoAppState.h"
#include "player/CMediaPlayer.h"
#include "player/CPlaybackState.h"
#include "protocol/CQuarnWrapper.h"
#include "protocol/CWakeOnLan.h"

#include <QPointer>
#include <QTimerEvent>
#include <algorithm>
#include <utility>

namespace {

constexpr int kWatchMs = 1000;

} // namespace

CBoxKeeper::CBoxKeeper(CBoxPresence& presence, CBoxController& box, CPlaybackController& playback,
                       CMediaPlayer& player, CKelvoAppState& state, CQuarnWrapper& wrapper,
                       std::function<bool()> reload, QObject* parent)
    : QObject(parent), m_presence(presence), m_box(box), m_playback(playback), m_player(player),
      m_state(state), m_wrapper(wrapper), m_reload(std::move(reload))
{
    connect(&m_presence, &CBoxPresence::offlineChanged, this, &CBoxKeeper::OnOffline);
    connect(&m_presence, &CBoxPresence::answeredAgain, this, &CBoxKeeper::OnAnsweredAgain);
    connect(&m_presence, &CBoxPresence::firstAnswer, this, &CBoxKeeper::LearnMac);
    const CPlaybackState& now = m_playback.Now();
    connect(&now, &CPlaybackState::streamingServiceChanged, this, &CBoxKeeper::FollowStreaming);
    connect(&now, &CPlaybackState::currentServiceChanged, this, [this](int key) {
        // Zapping while the box is away: the channel chosen last is the one wanted when it is back.
        if (m_presence.IsOffline() && m_resume >= 0)
            m_resume = key;
    });
    connect(&m_box, &CBoxController::busyChanged, this, [this](bool busy) {
        if (!busy && m_resumeWhenIdle)
            QMetaObject::invokeMethod(this, &CBoxKeeper::OnAnsweredAgain, Qt::QueuedConnection);
    });
}

CBoxKeeper::~CBoxKeeper() = default;

void CBoxKeeper::OnOffline(bool offline)
{
    if (!offline) {
        FollowStreaming();
        return;
    }
    // Only a stream that was playing comes back by itself: a start that failed because the box
    // was gone has told the user so, and starting it minutes later would surprise them.
    // Told from inside the exchange that failed: a zap under way still shows the stream it
    // replaces as the streamed one, and the channel asked for as the current one.
    const CPlaybackState& now = m_playback.Now();
    if (m_state.streamingService >= 0)
        m_resume = now.IsRequesting() ? now.CurrentService() : m_state.streamingService;
    m_watch.stop();
    // Nothing more will come from a box that is gone: the engine would only sit on its last
    // picture waiting for data, at a cost, and keep the screen awake for it.
    if (m_state.streamingService >= 0 && !now.IsRequesting())
        m_playback.Suspend();
    // A box that never answered since the start is most likely asleep: wake it once. Later
    // absences are left to the user's "Wake box": the box may have been switched off on purpose.
    if (!m_presence.HasAnswered() && !m_wokeAtStart) {
        m_wokeAtStart = true;
        Wake();
    }
}

int CBoxKeeper::Wake()
{
    const auto mac = CWakeOnLan::ParseMac(m_state.boxMac);
    if (!mac)
        return 0;
    const auto targets =
        CWakeOnLan::Targets(m_wrapper.address, m_state.wakePort, CWakeOnLan::LocalInterfaces());
    const int sent = CWakeOnLan::Send(CWakeOnLan::MagicPacket(*mac), targets);
    ++m_wakes;
    emit wakeSent(sent);
    return sent;
}

void CBoxKeeper::LearnMac()
{
    // The neighbour table knows the box only after an exchange with it, and only on its own
    // network; a box on loopback has no entry and keeps what was typed.
    if (const auto mac = CWakeOnLan::ReadNeighbourMac(m_wrapper.address))
        m_state.boxMac = CWakeOnLan::MacText(*mac);
}

void CBoxKeeper::OnAnsweredAgain()
{
    if (m_presence.IsOffline())
        return;
    if (m_box.IsBusy()) {
        // A user's operation brought the box back from inside its wait; the reload follows it.
        m_resumeWhenIdle = true;
        return;
    }
    m_resumeWhenIdle = false;
    Resume();
}

void CBoxKeeper::Resume()
{
    const QPointer<CBoxKeeper> alive(this);
    {
        CBoxController::QuietScope quiet(m_box);
        if (m_reload)
            m_reload();
    }
    // The reload waited: the box may have gone again, or the user may have chosen meanwhile.
    if (!alive || m_presence.IsOffline())
        return;
    const int key = std::exchange(m_resume, -1);
    if (key >= 0 && !m_playback.Now().IsRequesting())
        Restart(key);
}

void CBoxKeeper::Restart(int key)
{
    m_lastProgress = -1;
    m_sawGrowth = false;
    m_stillSeconds = 0;
    CBoxController::QuietScope quiet(m_box);
    if (m_playback.RestartService(key) == 0)
        emit streamRestarted(key);
}

void CBoxKeeper::FollowStreaming()
{
    m_lastProgress = -1;
    m_sawGrowth = false;
    m_stillSeconds = 0;
    if (m_state.streamingService >= 0 && !m_presence.IsOffline()) {
        if (!m_watch.isActive())
            m_watch.start(kWatchMs, Qt::CoarseTimer, this);
    } else {
        m_watch.stop();
        m_stallLimit = kStallSeconds;
    }
}

void CBoxKeeper::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_watch.timerId())
        WatchStream();
    else
        QObject::timerEvent(event);
}

void CBoxKeeper::WatchStream()
{
    const CPlaybackState& now = m_playback.Now();
    const int key = m_state.streamingService;
    if (key < 0 || now.IsRequesting() || now.IsPaused() || m_stallCheckOut || m_box.IsBusy()) {
        m_stillSeconds = 0;
        return;
    }
    // Only a count seen growing can be seen to stop: a stream that never brought anything (a
    // network that drops it, a box that sends nothing) would not come by asking again, and a count
    // the engine does not keep up to date would look like a stream that stopped every few seconds.
    const qint64 progress = m_player.Progress();
    if (progress != m_lastProgress) {
        if (m_lastProgress >= 0 && progress > m_lastProgress) {
            m_sawGrowth = true;
            m_stallLimit = kStallSeconds;
        }
        m_lastProgress = progress;
        m_stillSeconds = 0;
        return;
    }
    if (!m_sawGrowth)
        return;
    if (++m_stillSeconds < m_stallLimit)
        return;
    // Whether the box is there decides: a box that answers gets the stream asked for again, one
    // that does not goes offline through this very request.
    const QPointer<CBoxKeeper> alive(this);
    m_stallCheckOut = m_wrapper.StartBackgroundQuery(QString(), [alive, key](int result, const auto&) {
        if (alive)
            alive->OnStallAnswer(result, key);
    });
    if (m_stallCheckOut)
        m_stillSeconds = 0;
}

void CBoxKeeper::OnStallAnswer(int result, int key)
{
    m_stallCheckOut = false;
    if (result != 0 || m_presence.IsOffline() || m_state.streamingService != key ||
        m_playback.Now().IsRequesting() || m_box.IsBusy())
        return;
    m_stallLimit = std::min(m_stallLimit * 2, kLongestStallSeconds);
    const int limit = m_stallLimit;
    Restart(key);
    m_stallLimit = limit;
}
