#include "PlayerTestSupport.h"

#include <QTimer>

namespace {

// Runs the event loop for `ms` and returns the longest time the user-interface thread did not
// get to a 20 ms timer, i.e. how long it was kept from answering the user.
qint64 LongestStall(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(20);
    QTest::qWait(ms);
    return std::max(longest, clock.elapsed() - last);
}

TEST(MediaPlayerInput, TrackQueriesWithoutMediaFindNothing)
{
    PlayerFixture f;
    QString codec;
    int a = 0;
    int b = 0;
    EXPECT_FALSE(f.player->GetVideoTrack(codec, a, b));
    EXPECT_FALSE(f.player->GetAudioTrack(codec, a, b));
    EXPECT_FALSE(f.player->WillPlay());
    EXPECT_FALSE(f.player->Play());
}

struct BadInput
{
    const char* name;
    const char* address;
    bool withServer; // the box's web server runs (with other credentials than the address's)
};

class MediaPlayerBadInput : public testing::TestWithParam<BadInput>
{
};

// Addresses that give no stream: nothing crashes, the user-interface thread keeps running, no
// "started" is reported, stopping is quick and reported.
TEST_P(MediaPlayerBadInput, NeverStartsAndStopsCleanly)
{
    const BadInput& param = GetParam();
    PlayerFixture f;
    if (param.withServer) {
        f.server =
            std::make_unique<CHlsServer>(f.folder.path(), QStringLiteral("root"), QStringLiteral("secret"));
        ASSERT_TRUE(f.server->Listen(kHttpPort));
    }
    const QString address = QString::fromUtf8(param.address);
    EXPECT_EQ(f.player->Open(address), !address.trimmed().isEmpty());
    f.player->Play();
    EXPECT_LT(LongestStall(2000), 500);

    // A failed input may already have been reported stopped by the engine; stopping is reported
    // (again) all the same, so the main frame always learns of it.
    const int stoppedBefore = f.Count(CMediaPlayer::MsgStopped);
    QElapsedTimer stopping;
    stopping.start();
    f.player->Stop();
    EXPECT_LT(stopping.elapsed(), 2000);
    ASSERT_TRUE(f.WaitForCode(CMediaPlayer::MsgStopped, stoppedBefore + 1, 5000));
    QTest::qWait(200);
    EXPECT_EQ(f.Count(CMediaPlayer::MsgStarted), 0);
    EXPECT_EQ(f.codes.back(), CMediaPlayer::MsgStopped);
    EXPECT_FALSE(f.player->IsPlaying());
    if (f.server) {
        EXPECT_EQ(f.server->Served(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, MediaPlayerBadInput,
    testing::Values(BadInput{"Empty", "", false}, BadInput{"Blank", "  ", false},
                    BadInput{"Nonsense", "nonsense", false}, BadInput{"BrokenHost", "udp://[::1", false},
                    BadInput{"SilentRtp", "rtp://127.0.0.1:5004", false},
                    BadInput{"NoWebServer", "http://root:secret@127.0.0.1/quarn/content.m3u8", false},
                    BadInput{"WrongPassword", "http://root:wrong@127.0.0.1/quarn/content.m3u8", true},
                    BadInput{"NoPlaylist", "http://root:secret@127.0.0.1/quarn/none.m3u8", true},
                    BadInput{"PortOutOfRange", "http://127.0.0.1:99999/quarn/content.m3u8", false}),
    [](const testing::TestParamInfo<BadInput>& c) { return c.param.name; });

// Opening another address while a stream plays replaces it: the new media is reported and
// started once, and its picture is drawn; the main frame's way (stop, open, play) does the same.
TEST(MediaPlayerInput, OpeningAnotherStreamReplacesThePlayingOne)
{
    PlayerFixture f;
    const QString rtp = f.StartStream(CTestStream::Kind::Rtp, false);
    CTestStream udp(CTestStream::Kind::Udp, false, kUdpPort);
    ASSERT_TRUE(udp.Start());
    ASSERT_FALSE(rtp.isEmpty());

    ASSERT_TRUE(f.player->Open(rtp));
    ASSERT_TRUE(f.player->Play());
    ASSERT_TRUE(f.WaitForCode(CMediaPlayer::MsgStarted));
    f.player->SetCropGeometry(QStringLiteral("0+8+0+4"));
    char* crop = libvlc_video_get_crop_geometry(f.player->Handle());
    EXPECT_STREQ(crop, "0+8+0+4");
    libvlc_free(crop);

    ASSERT_TRUE(f.player->Open(QStringLiteral("udp://127.0.0.1:0")));
    ASSERT_TRUE(f.player->Play());
    ASSERT_TRUE(f.WaitForCode(CMediaPlayer::MsgStarted, 2));
    EXPECT_EQ(f.codes, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.ShowsPicture(); }, 8000));

    f.player->Stop();
    ASSERT_TRUE(f.player->Open(rtp));
    ASSERT_TRUE(f.player->Play());
    ASSERT_TRUE(f.WaitForCode(CMediaPlayer::MsgStarted, 3));
    QTest::qWait(500);
    EXPECT_EQ(f.codes, (std::vector<int>{0, 1, 0, 1, 2, 0, 1}));
    // Each new media is opened afresh before it plays, whatever the one before had come to.
    using S = CMediaPlayer::PlayState;
    EXPECT_EQ(f.states, (std::vector<S>{S::Opening, S::Playing, S::Opening, S::Playing, S::Stopped,
                                        S::Opening, S::Playing}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.ShowsPicture(); }, 8000));
}

// The player goes while a stream plays, before and after its first picture; the engine lets go
// of the window first, and events still queued for the player are dropped with it.
TEST(MediaPlayerInput, DestroyingWhilePlayingIsSafe)
{
    PlayerFixture f;
    const QString address = f.StartStream(CTestStream::Kind::Rtp, false);
    ASSERT_FALSE(address.isEmpty());
    for (bool waitForPicture : {false, true}) {
        auto player = std::make_unique<CMediaPlayer>();
        player->SetVideoWindow(f.surface.get());
        player->AttachEvents();
        int started = 0;
        QObject::connect(player.get(), &CMediaPlayer::defaultMsg,
                         [&started](int code) { started += code == CMediaPlayer::MsgStarted ? 1 : 0; });
        ASSERT_TRUE(player->Open(address));
        ASSERT_TRUE(player->Play());
        if (waitForPicture) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return started == 1; }, 15000));
        }
        QElapsedTimer destroying;
        destroying.start();
        player.reset();
        EXPECT_LT(destroying.elapsed(), 3000);
        QTest::qWait(300);
    }
}

} // namespace
