#include "integration/CScreenInhibitor.h"

#include "integration/X11ScreenSaver.h"
#include "model/ServiceKey.h"
#include "player/CPlaybackState.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

constexpr int kRadio = 1;
// What the portal is asked to hold off: idle (screen blanking and lock) and suspend.
constexpr uint kPortalSuspend = 4;
constexpr uint kPortalIdle = 8;
// The reply to a release at exit is waited for this long at most.
constexpr int kReleaseWaitMs = 1000;
// A desktop that has not answered by then will not; exit waits no longer for it either.
constexpr int kAskWaitMs = 5000;

QString Reason()
{
    return QStringLiteral("Watching TV");
}

} // namespace

CScreenInhibitor::CScreenInhibitor(const CPlaybackState& now, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_now(now), m_bus(std::move(bus))
{
    connect(&m_now, &CPlaybackState::phaseChanged, this, &CScreenInhibitor::Update);
    connect(&m_now, &CPlaybackState::currentServiceChanged, this, &CScreenInhibitor::Update);
    Update();
}

CScreenInhibitor::~CScreenInhibitor()
{
    // Nothing is asked any more, and what is given back is given back before the bus goes.
    m_enabled = false;
    m_exiting = true;
    // A hold the desktop is granting right now must be given back too, or it would outlive us.
    if (QDBusPendingCallWatcher* asking = m_asking) {
        asking->waitForFinished(); // may hand the reply to OnReply on the spot
        if (m_asking == asking)
            Take(m_askingWay, *asking);
    }
    Release(true);
}

void CScreenInhibitor::SetEnabled(bool on)
{
    m_enabled = on;
    Update();
}

bool CScreenInhibitor::Wanted() const
{
    return m_enabled && m_now.CurrentPhase() == CPlaybackState::Phase::Playing &&
           ServiceTypeOfKey(m_now.CurrentService()) != kRadio;
}

void CScreenInhibitor::Update()
{
    if (m_asking)
        return; // the reply decides, by what is wanted then
    if (!Wanted()) {
        m_nobodyAnswered = false; // the next picture asks again
        if (m_holding != Way::None)
            Release(false);
    } else if (m_holding == Way::None && !m_nobodyAnswered) {
        Ask(m_bus.isConnected() ? Way::Portal : Way::X11);
    }
}

CScreenInhibitor::Way CScreenInhibitor::NextWay(Way failed) const
{
    switch (failed) {
    case Way::Portal:
        return Way::ScreenSaver;
    case Way::ScreenSaver:
        return Way::X11;
    case Way::X11:
    case Way::None:
        break;
    }
    return Way::None;
}

void CScreenInhibitor::Ask(Way way)
{
    QDBusMessage call;
    if (way == Way::Portal) {
        call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                              QStringLiteral("/org/freedesktop/portal/desktop"),
                                              QStringLiteral("org.freedesktop.portal.Inhibit"),
                                              QStringLiteral("Inhibit"));
        call << QString() << (kPortalSuspend | kPortalIdle)
             << QVariantMap{{QStringLiteral("reason"), Reason()}};
    } else if (way == Way::ScreenSaver) {
        call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
        call << QStringLiteral("Kelvo+") << Reason();
    } else {
        if (way == Way::X11 && SuspendX11ScreenSaver(true))
            SetHolding(Way::X11);
        else
            m_nobodyAnswered = true;
        return;
    }
    m_asking = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kAskWaitMs), this);
    m_askingWay = way;
    connect(m_asking, &QDBusPendingCallWatcher::finished, this,
            [this, way](QDBusPendingCallWatcher* w) { OnReply(way, w); });
}

void CScreenInhibitor::OnReply(Way way, QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    m_asking = nullptr;
    if (!Take(way, *call)) {
        if (Wanted())
            Ask(NextWay(way));
        Update();
        return;
    }
    // Playback may have paused or stopped while the desktop was asked.
    Update();
}

bool CScreenInhibitor::Take(Way way, const QDBusPendingCall& reply)
{
    if (reply.isError())
        return false;
    if (way == Way::Portal)
        m_portalRequest = QDBusPendingReply<QDBusObjectPath>(reply).value();
    else
        m_cookie = QDBusPendingReply<uint>(reply).value();
    SetHolding(way);
    return true;
}

void CScreenInhibitor::Release(bool wait)
{
    const Way held = m_holding;
    QDBusMessage call;
    if (held == Way::Portal) {
        call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), m_portalRequest.path(),
            QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"));
    } else if (held == Way::ScreenSaver) {
        call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
        call << m_cookie;
    } else if (held == Way::X11) {
        SuspendX11ScreenSaver(false);
    }
    if (call.type() == QDBusMessage::MethodCallMessage) {
        // At exit the connection may be gone before a queued message leaves.
        if (wait || m_exiting)
            m_bus.call(call, QDBus::Block, kReleaseWaitMs);
        else
            m_bus.asyncCall(call);
    }
    m_portalRequest = {};
    m_cookie = 0;
    if (held != Way::None)
        SetHolding(Way::None);
}

void CScreenInhibitor::SetHolding(Way way)
{
    if (m_holding == way)
        return;
    m_holding = way;
    emit holdingChanged(way);
}
