#pragma once

#include "integration/CMprisActions.h"
#include "integration/IMprisPlayer.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class CPlaybackState;
class CQuarnDataModel;

// The program as a media player of the desktop (MPRIS 2 on the user's bus): media keys, the
// desktop's player controls and tools such as playerctl. Every property is read from the playback
// facade and the database when asked, so nothing here can disagree with the window; each change
// of the facade is announced with PropertiesChanged. Requests are carried out after the call has
// been answered, since a channel change waits for the box in a nested event loop.
class CMprisService final : public QObject, public IMprisPlayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CMprisService)

public:
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.kelvo";
    static constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
    static constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
    static constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    CMprisService(const CPlaybackState& now, const CQuarnDataModel& db, CMprisActions actions,
                  QDBusConnection bus, QObject* parent = nullptr);
    ~CMprisService() override;

    // Puts the player on the bus; false without a bus (the program runs on without it).
    bool Register();
    // The name it holds on the bus, empty when not registered.
    QString ServiceName() const { return m_serviceName; }

    // Property values, as the bus reads them.
    QString PlaybackStatus() const override;
    QVariantMap Metadata() const override;
    double Volume() const override;
    bool CanGoNext() const override;
    bool CanGoPrevious() const override { return CanGoNext(); }
    bool CanPlay() const override;
    bool CanPause() const override;

    // Requests from the bus; each runs once the call has returned.
    void Run(const std::function<void()>& action) override;
    void RequestVolume(double volume) override;
    const CMprisActions& Actions() const override { return m_actions; }

public slots:
    // The database was reloaded: names and events may have changed.
    void AnnounceMetadata();

private:
    void Announce(const QStringList& names);
    // The service the desktop is shown: the one chosen, else the one playing.
    int ShownService() const;

    const CPlaybackState& m_now;
    const CQuarnDataModel& m_db;
    CMprisActions m_actions;
    QDBusConnection m_bus;
    QString m_serviceName;
};
