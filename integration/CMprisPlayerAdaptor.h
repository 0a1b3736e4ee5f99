/*
 * Declares the MPRIS Player interface as a Qt D-Bus adaptor. Its properties and public slots are
 * what the bus sees once the owning object is registered with its adaptors exported. Most values
 * are read from the IMprisPlayer at call time. Rate, position and the seek and control flags are
 * fixed here.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class IMprisPlayer;

// org.mpris.MediaPlayer2.Player: what plays and the transport controls. Next and Previous step
// through the channels as the arrow keys do; a live stream has no position, so seeking is not
// offered.
class CMprisPlayerAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CMprisPlayerAdaptor)
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    // The owner becomes the adaptor's Qt parent, so the adaptor is deleted with it. The player is
    // only referenced and must live at least as long as the adaptor.
    CMprisPlayerAdaptor(QObject& owner, IMprisPlayer& player);
    ~CMprisPlayerAdaptor() override;

    QString PlaybackStatus() const;
    // Rate, MinimumRate and MaximumRate all read this, so the speed is pinned at 1.0.
    double Rate() const { return 1.0; }
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double volume);
    // Always 0, which matches CanSeek returning false.
    qlonglong Position() const { return 0; }
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanPlay() const;
    bool CanPause() const;
    bool CanSeek() const { return false; }
    bool CanControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri);

signals:
    void Seeked(qlonglong position);

private:
    // In CMprisService the same object is both owner and player, so this reference cannot outlive
    // its target.
    IMprisPlayer& m_service;
};
