// The desktop adapters against a fake desktop on a private session bus (dbus-run-session): the
// screen is held while a TV picture plays and let go on pause, stop, radio and exit, through the
// portal or, without it, the screensaver; a reminder is told at its minute and its "Watch" answers.
#include "integration/CReminderService.h"
#include "integration/CScreenInhibitor.h"
#include "model/CQuarnDataModel.h"
#include "model/CScheduleElement.h"
#include "model/ServiceKey.h"
#include "player/CPlaybackState.h"
#include "protocol/CQuarnWrapper.h"
#include "protocol/CQuarnXML.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>

namespace {

const int kTv = MakeServiceKey(0, 3);
const int kRadio = MakeServiceKey(1, 2);

class FakeDesktop
{
public:
    explicit FakeDesktop(const QStringList& options = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(
            QStringLiteral(KELVO_FAKE_DESKTOP),
            QStringList{QStringLiteral("--log"), Log(), QStringLiteral("--commands"), Commands()} + options);
        EXPECT_TRUE(WaitFor(QStringLiteral("ready"))) << "the fake desktop did not start";
    }
    ~FakeDesktop()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    Q_DISABLE_COPY_MOVE(FakeDesktop)

    QString Log() const { return m_dir.filePath(QStringLiteral("calls.log")); }
    QString Commands() const { return m_dir.filePath(QStringLiteral("commands")); }
    QStringList Calls() const
    {
        QFile file(Log());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeAll(QStringLiteral("ready"));
        return lines;
    }
    qsizetype Count(const QString& prefix) const
    {
        return Calls()
            .filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)))
            .size();
    }
    // Runs the event loop until the log has `count` lines starting with `prefix`, for at most 5 s.
    bool WaitFor(const QString& prefix, int count = 1) const
    {
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (Count(prefix) >= count || (prefix == QLatin1String("ready") && Ready()))
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return false;
    }
    bool Ready() const
    {
        QFile file(Log());
        return file.open(QIODevice::ReadOnly) && file.readAll().startsWith("ready");
    }
    void Send(const QString& line) const
    {
        QFile file(Commands());
        ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
        file.write((line + QLatin1Char('\n')).toUtf8());
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

void Play(CPlaybackState& now, int key)
{
    now.SetCurrent(key);
    now.SetStreaming(key);
    now.SetStarted(true);
}

void Settle()
{
    const QDeadlineTimer deadline(300);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct InhibitCase
{
    const char* name;
    QStringList fakeOptions;
    const char* inhibit;   // what the log says when the screen is held
    const char* uninhibit; // and when it is let go
    CScreenInhibitor::Way way;
};

class ScreenHold : public ::testing::TestWithParam<InhibitCase>
{
};

TEST_P(ScreenHold, HeldOnlyWhileTvPicturePlaysAndLetGoAtExit)
{
    const InhibitCase& c = GetParam();
    FakeDesktop desktop(c.fakeOptions);
    CPlaybackState now;
    auto inhibitor = std::make_unique<CScreenInhibitor>(now, QDBusConnection::sessionBus());

    // Asking the box and waiting for pictures is not watching yet.
    now.SetCurrent(kTv);
    now.SetRequesting(true);
    Settle();
    EXPECT_TRUE(desktop.Calls().isEmpty()) << desktop.Calls().join(QLatin1Char('\n')).toStdString();
    now.SetRequesting(false);
    Play(now, kTv);
    ASSERT_TRUE(desktop.WaitFor(QLatin1String(c.inhibit), 1));
    QSignalSpy holding(inhibitor.get(), &CScreenInhibitor::holdingChanged);
    EXPECT_TRUE(inhibitor->Holding() == c.way || holding.wait(5000));
    EXPECT_EQ(inhibitor->Holding(), c.way);

    now.SetPaused(true);
    ASSERT_TRUE(desktop.WaitFor(QLatin1String(c.uninhibit), 1)) << "pause";
    now.SetPaused(false);
    ASSERT_TRUE(desktop.WaitFor(QLatin1String(c.inhibit), 2));

    // Stepping to a radio service: nothing to look at.
    now.SetStarted(false);
    Play(now, kRadio);
    ASSERT_TRUE(desktop.WaitFor(QLatin1String(c.uninhibit), 2)) << "radio";
    Play(now, kTv);
    ASSERT_TRUE(desktop.WaitFor(QLatin1String(c.inhibit), 3));

    now.SetStreaming(-1);
    ASSERT_TRUE(desktop.WaitFor(QLatin1String(c.uninhibit), 3)) << "stop";
    Play(now, kTv);
    ASSERT_TRUE(desktop.WaitFor(QLatin1String(c.inhibit), 4));

    // The user's choice turns it off at once.
    inhibitor->SetEnabled(false);
    ASSERT_TRUE(desktop.WaitFor(QLatin1String(c.uninhibit), 4)) << "setting off";
    inhibitor->SetEnabled(true);
    ASSERT_TRUE(desktop.WaitFor(QLatin1String(c.inhibit), 5));
    ASSERT_TRUE(inhibitor->Holding() == c.way || holding.wait(5000));
    inhibitor.reset();
    EXPECT_TRUE(desktop.WaitFor(QLatin1String(c.uninhibit), 5)) << "exit";
    const QStringList calls = desktop.Calls();
    EXPECT_EQ(desktop.Count(QLatin1String(c.inhibit)), 5) << calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(desktop.Count(QLatin1String(c.uninhibit)), 5) << calls.join(QLatin1Char('\n')).toStdString();
}

// Ending while the desktop is still granting a hold: whatever it grants is given back.
TEST_P(ScreenHold, EndingWhileAskedGivesBackWhatWasGranted)
{
    const InhibitCase& c = GetParam();
    FakeDesktop desktop(c.fakeOptions);
    CPlaybackState now;
    auto inhibitor = std::make_unique<CScreenInhibitor>(now, QDBusConnection::sessionBus());
    Play(now, kTv);
    inhibitor.reset();
    Settle();
    EXPECT_EQ(desktop.Count(QLatin1String(c.inhibit)), desktop.Count(QLatin1String(c.uninhibit)))
        << desktop.Calls().join(QLatin1Char('\n')).toStdString();
}

// A pause that comes while the desktop is still being asked must not leave the screen held.
TEST(ScreenHoldRace, PauseWhileAskingLetsGoWhenTheAnswerComes)
{
    FakeDesktop desktop;
    CPlaybackState now;
    CScreenInhibitor inhibitor(now, QDBusConnection::sessionBus());
    Play(now, kTv);
    now.SetPaused(true); // before the reply has been read
    ASSERT_TRUE(desktop.WaitFor(QStringLiteral("UnInhibit portal"), 1));
    Settle();
    EXPECT_EQ(inhibitor.Holding(), CScreenInhibitor::Way::None);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ScreenHold,
    ::testing::Values(
        InhibitCase{"Portal", {}, "Inhibit portal", "UnInhibit portal", CScreenInhibitor::Way::Portal},
        InhibitCase{"ScreenSaver",
                    {QStringLiteral("--no-portal")},
                    "Inhibit screensaver",
                    "UnInhibit screensaver",
                    CScreenInhibitor::Way::ScreenSaver}),
    [](const ::testing::TestParamInfo<InhibitCase>& param) { return std::string(param.param.name); });

class Reminders : public ::testing::Test
{
protected:
    CQuarnWrapper wrapper;
    CQuarnXML xml{wrapper};
    CQuarnDataModel db{xml};
    QList<CReminderElement> kept;
    qint64 clock = 0;
    const qint64 start = QDateTime(QDate(2026, 3, 14), QTime(20, 15)).toSecsSinceEpoch();
};

TEST_F(Reminders, ToldAtItsMinuteOnceAndWatchSwitches)
{
    FakeDesktop desktop;
    CReminderService reminders(
        db, kept, [this] { return clock; }, QDBusConnection::sessionBus());
    QSignalSpy watch(&reminders, &CReminderService::watch);
    QSignalSpy note(&reminders, &CReminderService::note);
    EXPECT_TRUE(reminders.Toggle({kTv, start, QStringLiteral("Evening News")}));
    EXPECT_TRUE(reminders.IsSet(kTv, start));

    clock = start - 2 * 60 - 1;
    reminders.Check();
    Settle();
    EXPECT_EQ(desktop.Count(QStringLiteral("Notify")), 0) << "a second early";

    clock = start - 2 * 60;
    reminders.Check();
    ASSERT_TRUE(desktop.WaitFor(QStringLiteral("Notify 1 Evening News|"), 1));
    EXPECT_TRUE(desktop.Calls().first().endsWith(QStringLiteral("|watch,Watch")));
    clock += 30;
    reminders.Check();
    Settle();
    EXPECT_EQ(desktop.Count(QStringLiteral("Notify")), 1) << "told twice";

    desktop.Send(QStringLiteral("invoke 1 watch"));
    ASSERT_TRUE(watch.wait(5000));
    EXPECT_EQ(watch.first().first().toInt(), kTv);
    EXPECT_TRUE(note.isEmpty());

    // Once on air it is forgotten, so the settings no longer keep it.
    clock = start;
    reminders.Check();
    EXPECT_TRUE(kept.isEmpty());
}

// The box's own timers: a play timer is told, a recording at the same time is not (the box records
// it without anyone watching).
TEST_F(Reminders, APlayTimerOfTheBoxIsTold)
{
    const std::string reply = "<?xml version=\"1.0\"?><quarn:query quarn:version=\"1.3\"><pin error=\"0\"/>"
                              "<svc_list><sat idx=\"3\" degree=\"192\" name=\"Astra\"><tp idx=\"7\" "
                              "streaming_possibility=\"1\"><svc idx=\"12\" type=\"0\"><service num=\"1\">Das "
                              "Erste</service></svc></tp></sat></svc_list><alarm_list>"
                              "<alarm id=\"4\" type=\"1\" mode=\"1\" days=\"0\" stime=\"2026-03-14T20:15\" "
                              "etime=\"2026-03-14T21:00\"><svc sat=\"3\" type=\"0\" idx=\"12\"/><evt "
                              "id=\"8\">Recorded</evt></alarm>"
                              "<alarm id=\"5\" type=\"0\" mode=\"1\" days=\"0\" stime=\"2026-03-14T20:15\" "
                              "etime=\"2026-03-14T21:00\"><svc sat=\"3\" type=\"0\" idx=\"12\"/><evt "
                              "id=\"9\">Tatort</evt></alarm></alarm_list></quarn:query>";
    pugi::xml_document doc;
    wrapper.SetResponseBody(QByteArray::fromStdString(reply));
    ASSERT_TRUE(wrapper.LoadReply(doc));
    ASSERT_TRUE(db.ReloadFromDocument(doc));
    ASSERT_EQ(db.Schedules().size(), 2u);

    FakeDesktop desktop;
    CReminderService reminders(
        db, kept, [this] { return clock; }, QDBusConnection::sessionBus());
    QSignalSpy watch(&reminders, &CReminderService::watch);
    reminders.SetLeadMinutes(5);
    clock = start - 5 * 60;
    reminders.Check();
    ASSERT_TRUE(desktop.WaitFor(QStringLiteral("Notify 1 Tatort|On Das Erste at 20:15|watch,Watch")))
        << desktop.Calls().join(QLatin1Char('\n')).toStdString();
    Settle();
    EXPECT_EQ(desktop.Count(QStringLiteral("Notify")), 1)
        << desktop.Calls().join(QLatin1Char('\n')).toStdString();
    desktop.Send(QStringLiteral("invoke 1 watch"));
    ASSERT_TRUE(watch.wait(5000));
    EXPECT_EQ(watch.first().first().toInt(), MakeServiceKey(0, 12));
}

TEST_F(Reminders, WithoutNotificationServiceTheWindowShowsANote)
{
    FakeDesktop desktop({QStringLiteral("--no-notifications")});
    CReminderService reminders(
        db, kept, [this] { return clock; }, QDBusConnection::sessionBus());
    QSignalSpy note(&reminders, &CReminderService::note);
    reminders.Toggle({kRadio, start, QStringLiteral("Night Jazz")});
    clock = start - 60;
    reminders.Check();
    ASSERT_TRUE(note.wait(5000));
    EXPECT_TRUE(note.first().first().toString().startsWith(QStringLiteral("Night Jazz")));
    EXPECT_EQ(note.first().at(1).toInt(), kRadio);
}

TEST(ReminderTimers, NextStartOfAPlayTimer)
{
    const qint64 start = QDateTime(QDate(2026, 3, 14), QTime(20, 15)).toSecsSinceEpoch();
    const auto timer = [start](int type, int mode) {
        CScheduleElement s;
        s.type = type;
        s.mode = mode;
        s.start = start;
        s.end = start + 1800;
        return s;
    };
    const qint64 day = QDateTime(QDate(2026, 3, 15), QTime(20, 15)).toSecsSinceEpoch();
    const qint64 week = QDateTime(QDate(2026, 3, 21), QTime(20, 15)).toSecsSinceEpoch();
    struct Case
    {
        int type;
        int mode;
        qint64 now;
        std::optional<qint64> next;
    } cases[] = {
        {0, 1, start - 60, start},        // once, ahead
        {0, 1, start, std::nullopt},      // once, started
        {1, 1, start - 60, std::nullopt}, // recording: the box records, nobody is told
        {0, 0, start - 60, std::nullopt}, // being deleted
        {0, 2, start + 60, day},          // daily: tomorrow at the same hour
        {0, 3, start + 60, week},         // weekly
        {0, 2, start - 60, start},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CReminderService::NextPlayStart(timer(c.type, c.mode), c.now), c.next)
            << "type " << c.type << " mode " << c.mode << " now " << c.now - start;
}

} // namespace
