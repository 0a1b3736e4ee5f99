#pragma once

#include "CHlsServer.h"
#include "CTestStream.h"
#include "player/CMediaPlayer.h"
#include "player/CVideoSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// One QApplication for the whole executable: the player's events are delivered through its loop.
class PlayerTestApp final : public testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "kelvo-player-test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// The ports a box streams to this computer: RTP 5004, UDP 1234 and the box's web server on 80.
// libvlc reads "udp://host:port" as "accept from host:port, listen on 1234", so the UDP form the
// application builds, "udp://<local address>:0", listens on 1234 and accepts any port of that
// address. The tests run in their own network namespace, so they own these ports.
inline constexpr int kRtpPort = 5004;
inline constexpr int kUdpPort = 1234;
inline constexpr quint16 kHttpPort = 80;

// Everything a playback test needs: a shown native video window, the player drawing into it,
// the log of "CMediaPlayer_DefaultMsg" codes, and the loopback stream with its web server.
class PlayerFixture
{
public:
    PlayerFixture()
    {
        surface = std::make_unique<CVideoSurface>();
        surface->resize(320, 240);
        surface->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(surface.get()));
        player = std::make_unique<CMediaPlayer>();
        EXPECT_TRUE(player->IsValid());
        player->SetVideoWindow(surface.get());
        player->AttachEvents();
        QObject::connect(player.get(), &CMediaPlayer::defaultMsg, surface.get(),
                         [this](int code) { codes.push_back(code); });
        QObject::connect(player.get(), &CMediaPlayer::mediaChanged, surface.get(),
                         [this] { typedCodes.push_back(CMediaPlayer::MsgMediaChanged); });
        QObject::connect(player.get(), &CMediaPlayer::started, surface.get(),
                         [this] { typedCodes.push_back(CMediaPlayer::MsgStarted); });
        QObject::connect(player.get(), &CMediaPlayer::stopped, surface.get(),
                         [this] { typedCodes.push_back(CMediaPlayer::MsgStopped); });
        QObject::connect(player.get(), &CMediaPlayer::stateChanged, surface.get(),
                         [this](CMediaPlayer::PlayState state) { states.push_back(state); });
        QObject::connect(player.get(), &CMediaPlayer::videoOutputChanged, surface.get(),
                         &CVideoSurface::SetVideoShown);
    }
    ~PlayerFixture()
    {
        player.reset(); // the engine must let go of the window before the window goes
        surface.reset();
    }

    // Starts ffmpeg and, for HLS, the web server; returns the address the player opens. The
    // stream is already flowing when this returns (HLS: the playlist lists three segments).
    QString StartStream(CTestStream::Kind kind, bool audioOnly)
    {
        if (kind == CTestStream::Kind::Hls) {
            server =
                std::make_unique<CHlsServer>(folder.path(), QStringLiteral("root"), QStringLiteral("secret"));
            if (!server->Listen(kHttpPort))
                return {};
        }
        const int port = kind == CTestStream::Kind::Rtp ? kRtpPort : kUdpPort;
        stream = std::make_unique<CTestStream>(kind, audioOnly, port, folder.path());
        if (!stream->Start())
            return {};
        switch (kind) {
        case CTestStream::Kind::Rtp:
            return QStringLiteral("rtp://127.0.0.1:%1").arg(kRtpPort);
        case CTestStream::Kind::Udp:
            return QStringLiteral("udp://@:%1").arg(kUdpPort);
        case CTestStream::Kind::Hls:
            if (!QTest::qWaitFor([this] { return PlaylistSegments() >= 3; }, 15000))
                return {};
            return QStringLiteral("http://root:secret@127.0.0.1/quarn/content.m3u8");
        }
        return {};
    }

    int PlaylistSegments() const
    {
        QFile file(folder.path() + QStringLiteral("/content.m3u8"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return static_cast<int>(file.readAll().count(".ts"));
    }

    int Count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }

    bool WaitForCode(int code, int count = 1, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return Count(code) >= count; }, ms);
    }

    // A picture is on screen when the window, read back from the X server, is not one colour.
    bool ShowsPicture() const
    {
        const QImage image = surface->screen()->grabWindow(surface->winId()).toImage();
        if (image.isNull())
            return false;
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                colours.insert(image.pixel(x, y) & 0xF0F0F0u);
        return colours.size() >= 8;
    }

    QTemporaryDir folder;
    std::unique_ptr<CHlsServer> server;
    std::unique_ptr<CTestStream> stream;
    std::unique_ptr<CVideoSurface> surface;
    std::unique_ptr<CMediaPlayer> player;
    std::vector<int> codes;
    std::vector<int> typedCodes; // the same reports through the typed signals
    std::vector<CMediaPlayer::PlayState> states;
};

inline testing::Environment* const kPlayerTestApp = testing::AddGlobalTestEnvironment(new PlayerTestApp);
