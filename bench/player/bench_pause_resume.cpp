// Pausing live: from the resume (Play after Pause) to the picture moving again on screen, and from
// "Live" (Reopen) to the live picture moving, on an RTP stream that flows on loopback, with the
// pause buffer in a temporary folder. Also the buffer's size on disk after each pause.
//
//   tools/netns-run xvfb-run -a env HOME=build/tests/player/home build/bench/player/bench_pause_resume [runs]
#include "CTestStream.h"
#include "player/CMediaPlayer.h"
#include "player/CTimeshiftFolder.h"
#include "player/CVideoSurface.h"
#include "tests/support/MedianOf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <vector>

namespace {

QImage Grab(QWidget* surface)
{
    return surface->screen()->grabWindow(surface->winId()).toImage();
}

// Milliseconds until the picture differs from `still`; -1 after 10 s.
double UntilMoving(QWidget* surface, const QImage& still)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QTest::qWait(2);
        if (Grab(surface) != still)
            return static_cast<double>(t.nsecsElapsed()) / 1e6;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir folder;
    CTimeshiftFolder buffer(folder.path() + QStringLiteral("/timeshift"));
    if (!buffer.Prepare())
        return 1;
    constexpr int kPort = 5004;
    CTestStream stream(CTestStream::Kind::Rtp, false, kPort, folder.path(), 600);
    if (!stream.Start())
        return 1;
    CVideoSurface surface;
    surface.resize(320, 240);
    surface.show();
    (void)QTest::qWaitForWindowExposed(&surface);
    CMediaPlayer player;
    player.SetVideoWindow(&surface);
    player.AttachEvents();
    QObject::connect(&player, &CMediaPlayer::videoOutputChanged, &surface, &CVideoSurface::SetVideoShown);
    player.SetTimeshiftFolder(buffer.Path());
    player.Open(QStringLiteral("rtp://@127.0.0.1:%1").arg(kPort));
    player.Play();
    QTest::qWait(4000);

    std::vector<double> resume;
    std::vector<double> live;
    std::vector<double> bytes;
    for (int i = 0; i < runs; ++i) {
        player.Pause();
        QTest::qWait(2000);
        bytes.push_back(static_cast<double>(buffer.BytesInUse()));
        const QImage still = Grab(&surface);
        player.Play();
        resume.push_back(UntilMoving(&surface, still));
        QTest::qWait(1000);
        QImage before = Grab(&surface);
        player.Reopen();
        live.push_back(UntilMoving(&surface, before));
        QTest::qWait(2000);
    }
    std::printf("pause 2 s, resume -> picture moves: median %.0f ms (runs %d)\n", MedianOf(resume), runs);
    std::printf("live (reopen) -> picture moves:      median %.0f ms\n", MedianOf(live));
    std::printf("buffer on disk after a 2 s pause:     median %.0f KiB\n", MedianOf(bytes) / 1024);
    player.Stop();
    std::printf("buffer on disk after stop:            %lld bytes, %d names in the folder\n",
                static_cast<long long>(buffer.BytesInUse()), buffer.Entries());
    return 0;
}
