// A stand-in for the desktop's services on a private session bus: the portal's and the
// screensaver's Inhibit, and notifications. Every call is appended to a log file as one line
// ("Inhibit portal 1", "UnInhibit 7", "Notify 3 <summary>|<body>"), which the tests read. Writing
// "invoke <id> <action>" to the command file makes it emit ActionInvoked, as a click would.
//
//     kelvo-fake-desktop --log FILE [--no-portal] [--no-screensaver] [--no-notifications]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QVariantMap>
#include <csignal>
#include <sys/prctl.h>

namespace {

QString g_logPath;

void Log(const QString& line)
{
    QFile file(g_logPath);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

class PortalRequest final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    PortalRequest(int id, QObject* parent) : QObject(parent), m_id(id) {}

public slots:
    void Close()
    {
        Log(QStringLiteral("UnInhibit portal %1").arg(m_id));
        QDBusConnection::sessionBus().unregisterObject(Path(m_id));
        deleteLater();
    }

public:
    static QString Path(int id)
    {
        return QStringLiteral("/org/freedesktop/portal/desktop/request/fake/%1").arg(id);
    }

private:
    int m_id;
};

class Portal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public slots:
    QDBusObjectPath Inhibit(const QString&, uint flags, const QVariantMap&)
    {
        const int id = ++m_next;
        auto* request = new PortalRequest(id, this);
        QDBusConnection::sessionBus().registerObject(PortalRequest::Path(id), request,
                                                     QDBusConnection::ExportAllSlots);
        Log(QStringLiteral("Inhibit portal %1 flags=%2").arg(id).arg(flags));
        return QDBusObjectPath(PortalRequest::Path(id));
    }

private:
    int m_next = 0;
};

class ScreenSaver final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint Inhibit(const QString& application, const QString&)
    {
        ++m_next;
        Log(QStringLiteral("Inhibit screensaver %1 %2").arg(m_next).arg(application));
        return m_next;
    }
    void UnInhibit(uint cookie) { Log(QStringLiteral("UnInhibit screensaver %1").arg(cookie)); }

private:
    uint m_next = 0;
};

class Notifications final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int)
    {
        ++m_next;
        Log(QStringLiteral("Notify %1 %2|%3|%4")
                .arg(m_next)
                .arg(summary, body, actions.join(QLatin1Char(','))));
        return m_next;
    }
    void CloseNotification(uint) {}
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("kelvo-tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    uint m_next = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Ends with the test that started it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("log"), QStringLiteral("log file"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("commands"), QStringLiteral("command file"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("no-portal"), QStringLiteral("no portal")});
    parser.addOption({QStringLiteral("no-screensaver"), QStringLiteral("no screensaver")});
    parser.addOption({QStringLiteral("no-notifications"), QStringLiteral("no notifications")});
    parser.process(app);
    g_logPath = parser.value(QStringLiteral("log"));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 2;
    Portal portal;
    ScreenSaver screenSaver;
    Notifications notifications;
    const auto offer = [&bus](const char* name, const char* path, QObject* object) {
        return bus.registerObject(QLatin1String(path), object,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               bus.registerService(QLatin1String(name));
    };
    if (!parser.isSet(QStringLiteral("no-portal")) &&
        !offer("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", &portal))
        return 3;
    if (!parser.isSet(QStringLiteral("no-screensaver")) &&
        !offer("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", &screenSaver))
        return 3;
    if (!parser.isSet(QStringLiteral("no-notifications")) &&
        !offer("org.freedesktop.Notifications", "/org/freedesktop/Notifications", &notifications))
        return 3;

    // Commands: one line each, read when the file changes and then emptied.
    const QString commands = parser.value(QStringLiteral("commands"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFile file(commands);
        if (commands.isEmpty() || !file.open(QIODevice::ReadWrite | QIODevice::Text))
            return;
        const QByteArray text = file.readAll();
        file.resize(0);
        for (const QByteArray& line : text.split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.size() == 3 && words[0] == "invoke")
                emit notifications.ActionInvoked(words[1].toUInt(), QString::fromUtf8(words[2]));
        }
    });
    poll.start(50);
    Log(QStringLiteral("ready"));
    return app.exec();
}

#include "fake_desktop.moc"
