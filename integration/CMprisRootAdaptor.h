/*
 * Declares the MPRIS root interface as a Qt D-Bus adaptor. Every property is a constant here, and
 * only the two slots reach the program, through the IMprisPlayer.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

class IMprisPlayer;

// org.mpris.MediaPlayer2: who the player is, and raising or quitting its window.
class CMprisRootAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CMprisRootAdaptor)
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool CanSetFullscreen READ CanSetFullscreen)
    Q_PROPERTY(bool Fullscreen READ Fullscreen)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    CMprisRootAdaptor(QObject& owner, IMprisPlayer& player);
    ~CMprisRootAdaptor() override;

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    // Fullscreen is neither offered nor reported over the bus: it reads false whatever the window
    // does.
    bool CanSetFullscreen() const { return false; }
    bool Fullscreen() const { return false; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Kelvo+"); }
    // Under MPRIS this names the desktop entry file without its .desktop suffix, which desktops
    // use to find the player's icon and name.
    QString DesktopEntry() const { return QStringLiteral("kelvo"); }
    // Empty, to go with OpenUri in the player adaptor accepting nothing.
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    IMprisPlayer& m_service;
};
