/*
 * Forwards every MPRIS Player property read and method call to the IMprisPlayer given at
 * construction, and keeps no state of its own. Each transport method picks the matching function
 * from Actions() and hands it to Run, so the player decides when it runs. CMprisService runs it
 * only after the D-Bus call has been answered.
 */
#include "integration/CMprisPlayerAdaptor.h"

#include "integration/IMprisPlayer.h"

CMprisPlayerAdaptor::CMprisPlayerAdaptor(QObject& owner, IMprisPlayer& player)
    : QDBusAbstractAdaptor(&owner), m_service(player)
{}

CMprisPlayerAdaptor::~CMprisPlayerAdaptor() = default;

QString CMprisPlayerAdaptor::PlaybackStatus() const
{
    return m_service.PlaybackStatus();
}

QVariantMap CMprisPlayerAdaptor::Metadata() const
{
    return m_service.Metadata();
}

double CMprisPlayerAdaptor::Volume() const
{
    return m_service.Volume();
}

void CMprisPlayerAdaptor::SetVolume(double volume)
{
    // The raw bus value goes through unchanged. RequestVolume is where it is checked, clamped and
    // scaled.
    m_service.RequestVolume(volume);
}

bool CMprisPlayerAdaptor::CanGoNext() const
{
    return m_service.CanGoNext();
}

bool CMprisPlayerAdaptor::CanGoPrevious() const
{
    return m_service.CanGoPrevious();
}

bool CMprisPlayerAdaptor::CanPlay() const
{
    return m_service.CanPlay();
}

bool CMprisPlayerAdaptor::CanPause() const
{
    return m_service.CanPause();
}

void CMprisPlayerAdaptor::Next()
{
    // An unset function in the actions is passed along as it is, and CMprisService::Run drops it.
    m_service.Run(m_service.Actions().next);
}

void CMprisPlayerAdaptor::Previous()
{
    m_service.Run(m_service.Actions().previous);
}

void CMprisPlayerAdaptor::Pause()
{
    m_service.Run(m_service.Actions().pause);
}

void CMprisPlayerAdaptor::PlayPause()
{
    m_service.Run(m_service.Actions().playPause);
}

void CMprisPlayerAdaptor::Stop()
{
    m_service.Run(m_service.Actions().stop);
}

void CMprisPlayerAdaptor::Play()
{
    m_service.Run(m_service.Actions().play);
}

// A live stream cannot be moved in time; MPRIS asks a player that cannot seek to ignore these
// rather than fail.
void CMprisPlayerAdaptor::Seek(qlonglong) {}

void CMprisPlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}

void CMprisPlayerAdaptor::OpenUri(const QString&) {}
