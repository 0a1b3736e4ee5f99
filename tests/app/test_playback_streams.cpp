// Playback of real streams, under Xvfb inside a private network namespace (the box's fixed ports
// RTP 5004, UDP 1234 and HTTP 80 are the test's alone).
#include "PlaybackTestSupport.h"
#include "app/CKelvoCommandTable.h"
#include "app/CPlaybackController.h"
#include "commands/KelvoCommandIds.h"
#include "model/CBoxSettings.h"
#include "player/CKelvoControlBar.h"
#include "player/CKelvoInfoBox.h"
#include "player/CKelvoNumberWnd.h"
#include "player/CKelvoViewPlayer.h"
#include "player/CMediaPlayer.h"
#include "player/CTimeshiftFolder.h"
#include "player/CVideoSurface.h"
#include "res/CStringTable.h"
#include "tests/support/ScreenPicture.h"
#include "ui/CKelvoButton.h"

#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>

namespace {

bool WaitForPicture(QWidget* surface, int ms)
{
    return QTest::qWaitFor([surface] { return ShowsPicture(surface); }, ms);
}

// MPEG-TS sent by ffmpeg from `sourceAddress` to 127.0.0.1, as a box on the network sends it:
// from its own address, not from the one this computer listens on.
class ForeignStream final
{
public:
    ForeignStream(int protocol, const QString& sourceAddress)
    {
        QStringList args{"-hide_banner", "-loglevel", "error",
                         "-nostdin",     "-re",       "-f",
                         "lavfi",        "-i",        "testsrc=size=320x240:rate=25",
                         "-t",           "60",        "-c:v",
                         "mpeg2video",   "-g",        "12"};
        if (protocol == CBoxSettings::RTP)
            args << "-f"
                 << "rtp_mpegts" << QStringLiteral("rtp://127.0.0.1:5004?localaddr=%1").arg(sourceAddress);
        else
            args << "-f"
                 << "mpegts"
                 << QStringLiteral("udp://127.0.0.1:1234?localaddr=%1&pkt_size=1316").arg(sourceAddress);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("ffmpeg"), args);
        m_started = m_process.waitForStarted(5000);
    }
    ~ForeignStream()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    Q_DISABLE_COPY_MOVE(ForeignStream)
    bool Started() const { return m_started; }

private:
    QProcess m_process;
    bool m_started = false;
};

struct SenderCase
{
    const char* name;
    int protocol;
    const char* address; // empty: the address the settings make for this computer at 127.0.0.1
    bool plays;
};

class ForeignSenderTest : public ::testing::TestWithParam<SenderCase>
{
};

} // namespace

TEST_P(ForeignSenderTest, StreamFromAnotherAddressOfTheNetwork)
{
    const SenderCase& c = GetParam();
    CVideoSurface surface;
    surface.resize(320, 240);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    CMediaPlayer player;
    ASSERT_TRUE(player.IsValid());
    player.SetVideoWindow(&surface);
    player.AttachEvents();
    QObject::connect(&player, &CMediaPlayer::videoOutputChanged, &surface, &CVideoSurface::SetVideoShown);

    CBoxSettings settings;
    settings.streamingProtocol = c.protocol;
    const QString address =
        *c.address ? QString::fromLatin1(c.address)
                   : settings.MediaAddress(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.9"));
    // 127.0.0.2 is this namespace's loopback too, but not the address the player was given.
    ForeignStream stream(c.protocol, QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(stream.Started());
    ASSERT_TRUE(player.Open(address));
    ASSERT_TRUE(player.Play());
    EXPECT_EQ(WaitForPicture(&surface, c.plays ? 15000 : 4000), c.plays) << address.toStdString();
    player.Stop();
}

INSTANTIATE_TEST_SUITE_P(Senders, ForeignSenderTest,
                         ::testing::Values(SenderCase{"Udp", CBoxSettings::UDP, "", true},
                                           SenderCase{"Rtp", CBoxSettings::RTP, "", true},
                                           // The form that named this computer's address: the engine took it
                                           // for the only sender to accept, so a box's stream never showed.
                                           SenderCase{"UdpNamingTheListener", CBoxSettings::UDP,
                                                      "udp://127.0.0.1:0", false}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- the frame with the demo box's streams ------------------------------------------------------

class FramePlaysTest : public PlaybackTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(FramePlaysTest, SelectPlaysAndSelectingTheSameServiceAgainStops)
{
    const int protocol = GetParam();
    DemoBoxProcess box{{"--no-upnp", "--services", "40"}};
    ASSERT_TRUE(box.ok()) << box.error();
    Start(box.port(), protocol);
    Frame().resize(1100, 760);
    const int first = FindPlayable(0);
    const int second = FindPlayable(0, first + 1);
    ASSERT_GE(second, 0);
    const int keyA = Services()[static_cast<size_t>(first)]->key;
    const int keyB = Services()[static_cast<size_t>(second)]->key;
    const std::string startA = StartOf(*Services()[static_cast<size_t>(first)]);
    const std::string startB = StartOf(*Services()[static_cast<size_t>(second)]);
    CMediaPlayer& player = Frame().PlayerView().MediaPlayer();
    CVideoSurface* surface = Frame().PlayerView().VideoSurface();
    int startedReports = 0;
    QObject::connect(&player, &CMediaPlayer::started, &Frame(), [&] { ++startedReports; });
    // The channel-information button opens the running event's details: it works only once
    // pictures come, and no longer after a stop.
    const CKelvoButton* info =
        static_cast<CKelvoControlBar*>(Frame().BarWidget(CMainFrame::ControlBar))->InfoBox()->InfoButton();
    EXPECT_FALSE(info->isEnabled());
    ClearBoxLog(box.port());

    Messages().playService(keyA);
    EXPECT_EQ(State().streamingService, keyA) << env.Messages().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return startedReports == 1; }, 20000));
    EXPECT_TRUE(WaitForPicture(surface, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return info->isEnabled(); }, 5000));

    // Another service: the player stops and the new stream starts.
    Messages().playService(keyB);
    EXPECT_EQ(State().streamingService, keyB);
    EXPECT_EQ(State().lastStreamingService, keyB);
    EXPECT_TRUE(QTest::qWaitFor([&] { return startedReports == 2; }, 20000));

    // The same service again: stopped, here and on the box.
    Messages().playService(keyB);
    EXPECT_EQ(State().streamingService, -1);
    EXPECT_EQ(State().lastStreamingService, keyB);
    EXPECT_EQ(player.State(), CMediaPlayer::Stopped);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(info->isEnabled());
    EXPECT_EQ(Streaming(box.port()), (std::vector<std::string>{startA, startB, "stop"}))
        << BoxLog(box.port());
    EXPECT_TRUE(env.Messages().isEmpty()) << env.Messages().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Protocols, FramePlaysTest,
                         ::testing::Values(CBoxSettings::RTP, CBoxSettings::UDP, CBoxSettings::HLS),
                         [](const auto& param) {
                             return std::string(param.param == CBoxSettings::RTP   ? "Rtp"
                                                : param.param == CBoxSettings::UDP ? "Udp"
                                                                                   : "Hls");
                         });

// ---- watching like a television: channel numbers and pausing live -------------------------------

namespace {

class TvHabitsTest : public PlaybackTest
{
protected:
    void PlayFirst()
    {
        ASSERT_TRUE(box.ok()) << box.error();
        Start(box.port(), CBoxSettings::RTP);
        Frame().resize(1100, 760);
        first = FindPlayable(0);
        second = FindPlayable(0, first + 1);
        ASSERT_GE(second, 0);
        Messages().playService(Key(first));
        ASSERT_EQ(State().streamingService, Key(first)) << env.Messages().toStdString();
        ASSERT_TRUE(WaitForPicture(Frame().PlayerView().VideoSurface(), 20000));
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        Frame().setFocus();
    }
    int Key(int position) const { return Services()[static_cast<size_t>(position)]->key; }
    static void Press(Qt::Key key)
    {
        QWidget* target =
            QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(target, key);
    }
    QRect ViewOnScreen()
    {
        return QRect(Frame().PlayerView().mapToGlobal(QPoint(0, 0)), Frame().PlayerView().size());
    }

    DemoBoxProcess box{{"--no-upnp", "--services", "40"}};
    int first = -1;
    int second = -1;
};

} // namespace

TEST_F(TvHabitsTest, TypedNumberShowsLargeOverThePictureThenZaps)
{
    PlayFirst();
    // As the list writes it: four digits, so the last one leaves no longer number to wait for.
    const QString digits = QString::asprintf("%04d", Services()[static_cast<size_t>(second)]->lcn);
    for (int i = 0; i < 3; ++i)
        Press(static_cast<Qt::Key>(Qt::Key_0 + digits[i].digitValue()));
    CKelvoNumberWnd* number = Frame().PlayerView().NumberWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(number));
    EXPECT_EQ(number->Digits(), digits.left(3));
    EXPECT_TRUE(ViewOnScreen().contains(number->geometry()));
    QTest::qWait(200);
    // Read back from the X server: the window's own pixels over the engine's picture.
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, ViewOnScreen().x(), ViewOnScreen().y(), ViewOnScreen().width(),
                                         ViewOnScreen().height())
                            .toImage();
    shot.save(QStringLiteral("number-entry.png"));
    const QImage own = number->grab().toImage();
    const QRect onShot = number->geometry().translated(-ViewOnScreen().topLeft());
    int same = 0;
    int all = 0;
    for (int y = 2; y < own.height(); y += 3) {
        for (int x = 2; x < own.width(); x += 3) {
            const QRgb a = own.pixel(x, y);
            const QRgb b = shot.pixel(onShot.topLeft() + QPoint(x, y));
            ++all;
            same += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                        std::abs(qBlue(a) - qBlue(b)) <
                    40;
        }
    }
    EXPECT_GT(same * 10, all * 9) << same << " of " << all;
    // Still the picture around it.
    EXPECT_TRUE(ShowsPicture(Frame().PlayerView().VideoSurface()));

    Press(static_cast<Qt::Key>(Qt::Key_0 + digits[3].digitValue()));
    EXPECT_EQ(State().streamingService, Key(second));
    EXPECT_FALSE(number->isVisible());
    EXPECT_TRUE(WaitForPicture(Frame().PlayerView().VideoSurface(), 20000));

    // Back to the channel before, and again.
    Press(Qt::Key_Backspace);
    EXPECT_EQ(State().streamingService, Key(first));
    Press(Qt::Key_Backspace);
    EXPECT_EQ(State().streamingService, Key(second));
}

TEST_F(TvHabitsTest, PausedLiveKeepsTheStreamResumesBehindAndGoesLive)
{
    PlayFirst();
    CMediaPlayer& player = Frame().PlayerView().MediaPlayer();
    const CTimeshiftFolder& buffer = Frame().Playback().PauseBuffer();
    auto* bar = static_cast<CKelvoControlBar*>(Frame().BarWidget(CMainFrame::ControlBar));
    QWidget* live = bar->Control(Kelvo::ID_LIVE);
    EXPECT_FALSE(live->isVisible());

    Press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.IsPlaying(); }, 3000));
    QTest::qWait(5000);
    // The stream went on into the buffer, which has no names in its folder.
    EXPECT_GT(buffer.BytesInUse(), 100 * 1000);
    EXPECT_EQ(buffer.Entries(), 0);
    EXPECT_TRUE(live->isVisible());

    Press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.IsPlaying(); }, 3000));
    const qint64 behind = Frame().Playback().Now().BehindLiveMs();
    EXPECT_GE(behind, 4800);
    EXPECT_LE(behind, 6500);
    EXPECT_EQ(bar->BehindText(), CKelvoControlBar::BehindText(behind));
    // Playing on from the pause: the engine reads what it kept, so the buffer stays, and the
    // picture moves.
    QTest::qWait(1500);
    EXPECT_GT(buffer.BytesInUse(), 100 * 1000);
    EXPECT_EQ(Frame().Playback().Now().BehindLiveMs(), behind);
    EXPECT_TRUE(ShowsPicture(Frame().PlayerView().VideoSurface()));

    // "Live" drops the buffer and plays the stream as it comes.
    ASSERT_TRUE(Frame().Commands().Trigger(Kelvo::ID_LIVE));
    EXPECT_EQ(Frame().Playback().Now().BehindLiveMs(), 0);
    EXPECT_FALSE(live->isVisible());
    EXPECT_TRUE(WaitForPicture(Frame().PlayerView().VideoSurface(), 20000));

    // Paused again, then stopped: nothing is left on disk.
    Press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.IsPlaying(); }, 3000));
    QTest::qWait(1000);
    Messages().playService(Key(first));
    EXPECT_EQ(State().streamingService, -1);
    EXPECT_EQ(buffer.BytesInUse(), 0);
    EXPECT_EQ(buffer.Entries(), 0);
    EXPECT_EQ(Frame().Playback().Now().BehindLiveMs(), 0);
}

// A cap smaller than what a pause brings goes live again by itself, and says so.
TEST_F(TvHabitsTest, AFullPauseBufferGoesLiveAndSaysSo)
{
    PlayFirst();
    State().pauseBufferMb = 0; // below any real setting: the first look finds it full
    auto* bar = static_cast<CKelvoControlBar*>(Frame().BarWidget(CMainFrame::ControlBar));
    Press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Frame().Playback().Now().BehindLiveMs() == 0 && !Frame().Playback().Now().IsPaused() &&
                   bar->toolTip() == CStringTable::Get(CStringTable::IDS_TIMESHIFT_FULL);
        },
        5000));
    EXPECT_TRUE(WaitForPicture(Frame().PlayerView().VideoSurface(), 20000));
}
