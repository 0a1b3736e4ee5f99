/*
 * Backs both MPRIS adaptors. Property getters read the playback facade and the database on every
 * call, requests are posted to the event loop, and facade signals become PropertiesChanged
 * signals. Construction creates the adaptors as children and wires up the facade. Register then
 * exports them and takes a bus name, and only after that does Announce send anything. The
 * destructor gives back the path and name only when Register succeeded.
 */
#include "integration/CMprisService.h"

#include "integration/CMprisPlayerAdaptor.h"
#include "integration/CMprisRootAdaptor.h"
#include "model/CQuarnDataModel.h"
#include "player/CPlaybackState.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The constants passed in are plain ASCII, so Latin-1 converts them exactly.
QString Text(const char* s)
{
    return QString::fromLatin1(s);
}

} // namespace

CMprisService::CMprisService(const CPlaybackState& now, const CQuarnDataModel& db, CMprisActions actions,
                             QDBusConnection bus, QObject* parent)
    : QObject(parent), m_now(now), m_db(db), m_actions(std::move(actions)), m_bus(std::move(bus))
{
    // This object is passed as both owner and player. Both adaptors become its children, so they
    // exist before Register exports them and are deleted with it.
    new CMprisRootAdaptor(*this, *this);
    new CMprisPlayerAdaptor(*this, *this);

    // Each list names the properties a kind of facade change can alter. The service list is the
    // same set that AnnounceMetadata sends.
    const QStringList service{QStringLiteral("Metadata"), QStringLiteral("CanPlay"),
                              QStringLiteral("CanGoNext"), QStringLiteral("CanGoPrevious")};
    const QStringList status{QStringLiteral("PlaybackStatus"), QStringLiteral("CanPause"),
                             QStringLiteral("CanPlay")};
    // Pending, current and streaming service all feed ShownService or CanPlay, so any of them can
    // change the metadata and the navigation flags.
    connect(&m_now, &CPlaybackState::pendingServiceChanged, this, [this, service] { Announce(service); });
    connect(&m_now, &CPlaybackState::currentServiceChanged, this, [this, service] { Announce(service); });
    connect(&m_now, &CPlaybackState::streamingServiceChanged, this, [this, service] { Announce(service); });
    connect(&m_now, &CPlaybackState::phaseChanged, this, [this, status] { Announce(status); });
    connect(&m_now, &CPlaybackState::volumeChanged, this, [this] { Announce({QStringLiteral("Volume")}); });
}

CMprisService::~CMprisService()
{
    // An empty name means Register never completed, and a failed Register has already taken its
    // object path back.
    if (m_serviceName.isEmpty())
        return;
    m_bus.unregisterObject(Text(kObjectPath));
    m_bus.unregisterService(m_serviceName);
}

bool CMprisService::Register()
{
    if (!m_bus.isConnected())
        return false;
    // The object is exported first. If no name can then be taken, it is unregistered again below,
    // so a failure leaves nothing on the bus.
    if (!m_bus.registerObject(Text(kObjectPath), this, QDBusConnection::ExportAdaptors))
        return false;
    // A second player of ours (another user's session shares nothing, but a test instance may)
    // takes a name of its own, as MPRIS provides for.
    QString name = Text(kServiceName);
    if (!m_bus.registerService(name)) {
        // With process id 4321 the fallback name becomes
        // org.mpris.MediaPlayer2.kelvo.instance4321.
        name += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!m_bus.registerService(name)) {
            m_bus.unregisterObject(Text(kObjectPath));
            return false;
        }
    }
    // Set only on full success. Announce and the destructor both treat an empty name as not
    // registered.
    m_serviceName = name;
    return true;
}

int CMprisService::ShownService() const
{
    const int pending = m_now.PendingService();
    // A pending choice of 5 shows 5. With no pending choice (-1) the current service is shown.
    return pending >= 0 ? pending : m_now.CurrentService();
}

QString CMprisService::PlaybackStatus() const
{
    switch (m_now.CurrentPhase()) {
    case CPlaybackState::Phase::Stopped:
        return QStringLiteral("Stopped");
    case CPlaybackState::Phase::Paused:
        return QStringLiteral("Paused");
    case CPlaybackState::Phase::Starting:
    case CPlaybackState::Phase::Playing:
        break;
    }
    // A stream being started is what the user asked for: the desktop offers to pause it.
    return QStringLiteral("Playing");
}

QVariantMap CMprisService::Metadata() const
{
    QVariantMap map;
    const int key = ShownService();
    // A negative key skips the lookup, and an unknown key gives null. Both report the MPRIS
    // NoTrack path with no title.
    const CServiceElement* service = key >= 0 ? m_db.FindService(key) : nullptr;
    if (!service) {
        map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(Text(kNoTrack))));
        return map;
    }
    // A track id is a D-Bus object path and must not start with the MPRIS prefix.
    map.insert(
        QStringLiteral("mpris:trackid"),
        QVariant::fromValue(QDBusObjectPath(QStringLiteral("/io/github/dravik/kelvo/service/%1").arg(key))));
    // The desktop shows the artist beside the title: the channel beside what is on.
    const QString event = service->presentEvent.name;
    // With no name for the present event, the channel name serves as the title as well.
    map.insert(QStringLiteral("xesam:title"), event.isEmpty() ? service->name : event);
    map.insert(QStringLiteral("xesam:artist"), QStringList{service->name});
    map.insert(QStringLiteral("xesam:album"), service->name);
    return map;
}

double CMprisService::Volume() const
{
    // The facade keeps 0..100 and MPRIS wants 0.0..1.0, so 75 becomes 0.75.
    return m_now.Volume() / 100.0;
}

bool CMprisService::CanGoNext() const
{
    // Stepping is possible when any service can stream, and CanGoPrevious uses the same answer. An
    // empty database gives false.
    return std::ranges::any_of(m_db.Services(), [](const auto& s) { return s->streamingPossible; });
}

bool CMprisService::CanPlay() const
{
    return ShownService() >= 0 || m_now.StreamingService() >= 0;
}

bool CMprisService::CanPause() const
{
    const auto phase = m_now.CurrentPhase();
    // Starting is excluded: a stream still being started is reported as Playing but cannot be
    // paused yet.
    return phase == CPlaybackState::Phase::Playing || phase == CPlaybackState::Phase::Paused;
}

void CMprisService::Run(const std::function<void()>& action)
{
    // singleShot with this as context copies the function and calls it from the event loop after
    // the D-Bus reply. It is not called if the service is destroyed first.
    if (action)
        QTimer::singleShot(0, this, action);
}

void CMprisService::RequestVolume(double volume)
{
    if (!m_actions.setVolume || !std::isfinite(volume))
        return;
    // The value is clamped and then rounded. 0.537 gives 54, and 1.4 becomes 1.0 and gives 100.
    // NaN and infinities were refused just above.
    const int level = static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0));
    Run([this, level] { m_actions.setVolume(level); });
}

void CMprisService::AnnounceMetadata()
{
    Announce({QStringLiteral("Metadata"), QStringLiteral("CanGoNext"), QStringLiteral("CanGoPrevious"),
              QStringLiteral("CanPlay")});
}

// Before Register nothing is sent. Each value is computed fresh at the time of the announcement.
void CMprisService::Announce(const QStringList& names)
{
    if (m_serviceName.isEmpty())
        return;
    QVariantMap changed;
    // Names not listed here are skipped, so they never appear in the changed map.
    for (const QString& name : names) {
        if (name == QLatin1String("PlaybackStatus"))
            changed.insert(name, PlaybackStatus());
        else if (name == QLatin1String("Metadata"))
            changed.insert(name, Metadata());
        else if (name == QLatin1String("Volume"))
            changed.insert(name, Volume());
        else if (name == QLatin1String("CanGoNext"))
            changed.insert(name, CanGoNext());
        else if (name == QLatin1String("CanGoPrevious"))
            changed.insert(name, CanGoPrevious());
        else if (name == QLatin1String("CanPlay"))
            changed.insert(name, CanPlay());
        else if (name == QLatin1String("CanPause"))
            changed.insert(name, CanPause());
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(Text(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface name, the map of new values and an empty list of
    // invalidated names. Every name handled here is a Player property.
    signal << Text(kPlayerInterface) << changed << QStringList();
    m_bus.send(signal);
}
