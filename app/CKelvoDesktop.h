#pragma once

#include <QObject>
#include <functional>
#include <memory>

class CMainFrame;
class CMprisService;
class CReminderService;
class CScreenInhibitor;
class IKelvoApplication;
class QDBusConnection;
class QWidget;

// The program's place on the Linux desktop: media keys and player controls, the screen kept on
// while a picture plays, and reminders. It builds the adapters on the user's bus and wires what
// they ask for to the frame's own commands and the playback controller, so a media key takes the
// same path as the window's key. Without a bus the program runs as before: reminders then show in
// the window and the screen is kept on through the X server where it can be.
class CKelvoDesktop final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CKelvoDesktop)

public:
    // `clock` gives the reminders' now (box time), replaceable by tests.
    CKelvoDesktop(IKelvoApplication& app, CMainFrame& frame, std::function<qint64()> clock,
                  QObject* parent = nullptr);
    ~CKelvoDesktop() override;

    CMprisService* Mpris() const { return m_mpris.get(); }
    CScreenInhibitor& Inhibitor() const { return *m_inhibitor; }
    CReminderService& Reminders() const { return *m_reminders; }
    // The note shown in the window when no notification service answered (null before one).
    QWidget* Note() const;

    // A "Watch" from a reminder: switches to the channel unless it plays already.
    void Watch(int serviceKey);
    // Reads the desktop settings again (the settings form saved).
    void ApplySettings();

private:
    void ShowNote(const QString& text, int serviceKey);

    IKelvoApplication& m_app;
    CMainFrame& m_frame;
    std::unique_ptr<CMprisService> m_mpris;
    std::unique_ptr<CScreenInhibitor> m_inhibitor;
    std::unique_ptr<CReminderService> m_reminders;
};
