#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

class CPlaybackState;
class QDBusPendingCall;
class QDBusPendingCallWatcher;

// Keeps the screen on and the computer from idle-suspending while a TV picture plays (not radio,
// not paused, not stopped), and lets go at once otherwise. It asks the desktop portal first, then
// the freedesktop screensaver, then the X server's screensaver extension, whichever answers.
// Whether it should hold is read from the playback facade at every change; what it holds is
// only the desktop's handle for it.
class CScreenInhibitor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CScreenInhibitor)

public:
    enum class Way
    {
        None,
        Portal,
        ScreenSaver,
        X11,
    };

    CScreenInhibitor(const CPlaybackState& now, QDBusConnection bus, QObject* parent = nullptr);
    // Lets go before the program ends, waiting briefly for the desktop to hear it.
    ~CScreenInhibitor() override;

    // The user's choice; off lets go at once.
    void SetEnabled(bool on);
    bool IsEnabled() const { return m_enabled; }
    // Whether the facade asks for it now (video playing and the choice on).
    bool Wanted() const;
    // How it holds now (None while asking or not holding).
    Way Holding() const { return m_holding; }

signals:
    void holdingChanged(CScreenInhibitor::Way way);

private:
    void Update();
    void Ask(Way way);
    void OnReply(Way way, QDBusPendingCallWatcher* call);
    // Keeps what the desktop granted; false when it refused.
    bool Take(Way way, const QDBusPendingCall& reply);
    void Release(bool wait);
    void SetHolding(Way way);
    Way NextWay(Way failed) const;

    const CPlaybackState& m_now;
    QDBusConnection m_bus;
    bool m_enabled = true;
    // The question on its way to the desktop, and to whom it went.
    QDBusPendingCallWatcher* m_asking = nullptr;
    Way m_askingWay = Way::None;
    bool m_exiting = false;
    // Every way failed for this picture: asking again at each change would never end.
    bool m_nobodyAnswered = false;
    Way m_holding = Way::None;
    QDBusObjectPath m_portalRequest;
    uint m_cookie = 0;
};
