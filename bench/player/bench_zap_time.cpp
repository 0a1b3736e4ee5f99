// Zap time: from Open + play to the first update ("CMediaPlayer_DefaultMsg" 1) and to the first
// picture actually on screen (read back from the X server), for RTP, UDP and HLS streams that
// already flow on loopback. Beside our engine, in the same run and on the same stream: a bare
// libvlc player with default options (what a plain player gives a user), and our engine with a
// shorter per-media network cache, with the pictures it lost over the first seconds.
//
//   tools/netns-run xvfb-run -a env HOME=build/tests/player/home build/bench/player/bench_zap_time [runs]
//
// The namespace gives the harness the box's ports (RTP 5004, UDP 1234, HTTP 80) to itself; the
// HOME holds an ALSA configuration with a null sound device.
#include "CHlsServer.h"
#include "CTestStream.h"
#include "player/CMediaPlayer.h"
#include "player/CVideoSurface.h"
#include "tests/support/MedianOf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The first time the engine reported each sign of life, seen straight on its threads.
struct EngineProbe
{
    std::atomic<int64_t> time{0};
    std::atomic<int64_t> vout{0};
    std::atomic<int64_t> buffered{0};

    static int64_t Now() { return Clock::now().time_since_epoch().count(); }
    static void OnEvent(const libvlc_event_t* event, void* self)
    {
        auto* probe = static_cast<EngineProbe*>(self);
        int64_t expected = 0;
        if (event->type == libvlc_MediaPlayerTimeChanged)
            probe->time.compare_exchange_strong(expected, Now());
        else if (event->type == libvlc_MediaPlayerVout && event->u.media_player_vout.new_count > 0)
            probe->vout.compare_exchange_strong(expected, Now());
        else if (event->type == libvlc_MediaPlayerBuffering &&
                 event->u.media_player_buffering.new_cache >= 100.0f)
            probe->buffered.compare_exchange_strong(expected, Now());
    }
    void Attach(libvlc_media_player_t* player)
    {
        libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
        for (libvlc_event_e type :
             {libvlc_MediaPlayerTimeChanged, libvlc_MediaPlayerVout, libvlc_MediaPlayerBuffering})
            libvlc_event_attach(events, type, &EngineProbe::OnEvent, this);
    }
    void Detach(libvlc_media_player_t* player)
    {
        libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
        for (libvlc_event_e type :
             {libvlc_MediaPlayerTimeChanged, libvlc_MediaPlayerVout, libvlc_MediaPlayerBuffering})
            libvlc_event_detach(events, type, &EngineProbe::OnEvent, this);
    }
    void Reset()
    {
        time = 0;
        vout = 0;
        buffered = 0;
    }
    // Milliseconds from `start` to the event, or -1 when it never came.
    double Since(const std::atomic<int64_t>& at, Clock::time_point start) const
    {
        const int64_t v = at.load();
        return v == 0 ? -1.0 : Ms(start, Clock::time_point(Clock::duration(v)));
    }
};

QImage Grab(QWidget* surface)
{
    return surface->screen()->grabWindow(surface->winId()).toImage();
}

bool ShowsPicture(QWidget* surface)
{
    const QImage image = Grab(surface);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            colours.insert(image.pixel(x, y) & 0xF0F0F0u);
    return colours.size() >= 8;
}

// One way of playing: our engine (optionally with per-media options) or a bare default player.
struct Variant
{
    std::string name;
    bool bare;
    std::vector<std::string> mediaOptions;
};

struct Sample
{
    double firstUpdate = -1;
    double firstPicture = -1;
    double engineTime = -1;
    double engineVout = -1;
    double engineBuffered = -1;
    double firstMotion = -1;   // the picture on screen starts to move
    double longestFreeze = -1; // longest time the moving picture stood still in the watch time
    int changes = -1;          // picture changes seen on screen in the watch time
};

class Runner
{
public:
    Runner()
    {
        m_surface.resize(320, 240);
        m_surface.move(0, 0);
        m_surface.show();
        (void)QTest::qWaitForWindowExposed(&m_surface);
        m_player.SetVideoWindow(&m_surface);
        m_player.AttachEvents();
        QObject::connect(&m_player, &CMediaPlayer::defaultMsg, &m_surface, [this](int code) {
            if (code == CMediaPlayer::MsgStarted && m_firstUpdate == Clock::time_point{})
                m_firstUpdate = Clock::now();
        });
        QObject::connect(&m_player, &CMediaPlayer::videoOutputChanged, &m_surface,
                         &CVideoSurface::SetVideoShown);
        m_probe.Attach(m_player.Handle());

        m_bareInstance.reset(libvlc_new(0, nullptr));
        m_bare.reset(libvlc_media_player_new(m_bareInstance.get()));
        m_bareSurface.resize(320, 240);
        m_bareSurface.move(400, 0); // side by side: a covered window reads back what covers it
        m_bareSurface.show();
        m_bareSurface.SetVideoShown(false);
        (void)QTest::qWaitForWindowExposed(&m_bareSurface);
        libvlc_media_player_set_xwindow(m_bare.get(), static_cast<uint32_t>(m_bareSurface.winId()));
        m_bareProbe.Attach(m_bare.get());
    }
    ~Runner()
    {
        m_probe.Detach(m_player.Handle());
        m_bareProbe.Detach(m_bare.get());
        libvlc_media_player_stop(m_bare.get());
        m_player.Stop();
    }

    Sample Run(const Variant& variant, const QString& address, int watchMs)
    {
        Sample s;
        EngineProbe& probe = variant.bare ? m_bareProbe : m_probe;
        QWidget* surface = variant.bare ? static_cast<QWidget*>(&m_bareSurface) : &m_surface;
        libvlc_media_player_t* handle = variant.bare ? m_bare.get() : m_player.Handle();
        probe.Reset();
        m_firstUpdate = {};
        const Clock::time_point start = Clock::now();
        if (variant.bare) {
            vlc::Media media(libvlc_media_new_location(m_bareInstance.get(), address.toUtf8().constData()));
            for (const std::string& option : variant.mediaOptions)
                libvlc_media_add_option(media.get(), option.c_str());
            libvlc_media_player_set_media(m_bare.get(), media.get());
            libvlc_media_player_play(m_bare.get());
        } else {
            m_player.Open(address);
            if (libvlc_media_t* media = libvlc_media_player_get_media(handle)) {
                for (const std::string& option : variant.mediaOptions)
                    libvlc_media_add_option(media, option.c_str());
                libvlc_media_release(media);
            }
            m_player.Play();
        }
        Clock::time_point picture{};
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 15000 && picture == Clock::time_point{}) {
            QTest::qWait(5);
            if (ShowsPicture(surface))
                picture = Clock::now();
        }
        if (picture != Clock::time_point{})
            s.firstPicture = Ms(start, picture);
        s.engineTime = probe.Since(probe.time, start);
        s.engineVout = probe.Since(probe.vout, start);
        s.engineBuffered = probe.Since(probe.buffered, start);
        if (variant.bare) {
            std::vector<double> seen;
            for (double v : {s.engineTime, s.engineVout, s.engineBuffered})
                if (v >= 0)
                    seen.push_back(v);
            s.firstUpdate = seen.empty() ? -1 : *std::min_element(seen.begin(), seen.end());
        } else {
            (void)QTest::qWaitFor([this] { return m_firstUpdate != Clock::time_point{}; }, 2000);
            if (m_firstUpdate != Clock::time_point{})
                s.firstUpdate = Ms(start, m_firstUpdate);
        }
        // The engine shows the first picture early and holds it until its cache is full; the picture
        // moves from then on. Stutter shows as a moving picture that stands still: the test pattern
        // changes in every frame, so a steady 25 frames/s stream changes the window every 40 ms.
        if (picture != Clock::time_point{}) {
            QImage last = Grab(surface);
            Clock::time_point lastChange = Clock::now();
            Clock::time_point motion{};
            const Clock::time_point giveUp = lastChange + std::chrono::milliseconds(8000);
            double longest = 0;
            int changes = 0;
            while (Clock::now() < giveUp && (motion == Clock::time_point{} ||
                                             Clock::now() < motion + std::chrono::milliseconds(watchMs))) {
                QCoreApplication::processEvents();
                QImage now = Grab(surface);
                const Clock::time_point at = Clock::now();
                if (now == last)
                    continue;
                if (motion == Clock::time_point{}) {
                    motion = at;
                } else {
                    longest = std::max(longest, Ms(lastChange, at));
                    ++changes;
                }
                lastChange = at;
                last = std::move(now);
            }
            if (motion != Clock::time_point{}) {
                s.firstMotion = Ms(start, motion);
                s.longestFreeze = std::max(longest, Ms(lastChange, Clock::now()));
                s.changes = changes;
            }
        }
        if (variant.bare) {
            libvlc_media_player_stop(m_bare.get());
        } else {
            m_player.Stop();
        }
        // The next run starts from a window without a picture, or its first picture means nothing.
        m_surface.SetVideoShown(false);
        surface->update();
        if (!QTest::qWaitFor([surface] { return !ShowsPicture(surface); }, 3000))
            std::printf("  (the window still shows a picture after stopping)\n");
        QTest::qWait(200);
        return s;
    }

private:
    CVideoSurface m_surface;
    CMediaPlayer m_player;
    EngineProbe m_probe;
    Clock::time_point m_firstUpdate{};
    CVideoSurface m_bareSurface;
    vlc::Instance m_bareInstance;
    vlc::Player m_bare;
    EngineProbe m_bareProbe;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]).toUpper() : QString();
    const bool verbose = qEnvironmentVariableIsSet("KELVO_BENCH_VERBOSE");
    const int watchMs = 3000;

    const std::vector<Variant> variants{
        {"engine", false, {}},
        {"bare-default", true, {}},
        {"engine+cache300", false, {":network-caching=300"}},
        {"engine+cache150", false, {":network-caching=150"}},
    };
    struct Protocol
    {
        const char* name;
        CTestStream::Kind kind;
        QString address;
    };
    const std::vector<Protocol> protocols{
        {"RTP", CTestStream::Kind::Rtp, QStringLiteral("rtp://127.0.0.1:5004")},
        {"UDP", CTestStream::Kind::Udp, QStringLiteral("udp://127.0.0.1:0")},
        {"HLS", CTestStream::Kind::Hls, QStringLiteral("http://root:secret@127.0.0.1/quarn/content.m3u8")},
    };

    Runner runner;
    std::printf(
        "zap time on loopback, %d runs each, milliseconds from Open+play (median); moving = the "
        "picture starts to move; freeze = longest stand-still and changes = picture changes seen in the "
        "%d ms after that\n",
        runs, watchMs);
    std::printf("%-5s %-16s %12s %13s %7s %6s %6s %9s %6s %7s\n", "proto", "variant", "first-update",
                "first-picture", "moving", "time", "vout", "buffer100", "freeze", "changes");
    for (const Protocol& protocol : protocols) {
        if (!only.isEmpty() && only != QLatin1String(protocol.name))
            continue;
        QTemporaryDir folder;
        std::unique_ptr<CHlsServer> server;
        if (protocol.kind == CTestStream::Kind::Hls) {
            server =
                std::make_unique<CHlsServer>(folder.path(), QStringLiteral("root"), QStringLiteral("secret"));
            if (!server->Listen(80)) {
                std::printf("%s: cannot listen on port 80 (run inside tools/netns-run)\n", protocol.name);
                continue;
            }
        }
        CTestStream stream(protocol.kind, false, protocol.kind == CTestStream::Kind::Rtp ? 5004 : 1234,
                           folder.path(), 900);
        if (!stream.Start()) {
            std::printf("%s: ffmpeg did not start\n", protocol.name);
            continue;
        }
        // The stream flows before the first zap, as a box's does when the user switches.
        QTest::qWait(protocol.kind == CTestStream::Kind::Hls ? 5000 : 1000);
        std::map<std::string, std::vector<Sample>> samples;
        for (int run = 0; run < runs; ++run)
            for (const Variant& variant : variants) {
                const Sample x = runner.Run(variant, protocol.address, watchMs);
                samples[variant.name].push_back(x);
                if (verbose)
                    std::printf("  %s %-16s update %6.0f picture %6.0f moving %6.0f time %6.0f vout %6.0f "
                                "buffer %6.0f freeze %4.0f "
                                "changes %d\n",
                                protocol.name, variant.name.c_str(), x.firstUpdate, x.firstPicture,
                                x.firstMotion, x.engineTime, x.engineVout, x.engineBuffered, x.longestFreeze,
                                x.changes);
            }
        double engine[3] = {-1, -1, -1};
        for (const Variant& variant : variants) {
            const std::vector<Sample>& all = samples[variant.name];
            auto pick = [&all](auto member) {
                std::vector<double> v;
                for (const Sample& x : all)
                    v.push_back(static_cast<double>(x.*member));
                return MedianOf(v);
            };
            const double mine[3] = {pick(&Sample::firstUpdate), pick(&Sample::firstPicture),
                                    pick(&Sample::firstMotion)};
            if (variant.name == "engine")
                std::copy(std::begin(mine), std::end(mine), std::begin(engine));
            std::printf("%-5s %-16s %12.0f %13.0f %7.0f %6.0f %6.0f %9.0f %6.0f %7.0f\n", protocol.name,
                        variant.name.c_str(), mine[0], mine[1], mine[2], pick(&Sample::engineTime),
                        pick(&Sample::engineVout), pick(&Sample::engineBuffered),
                        pick(&Sample::longestFreeze), pick(&Sample::changes));
            if (variant.name != "engine")
                std::printf(
                    "%-5s %-16s ratio engine/this: first update %.2f, first picture %.2f, moving %.2f\n",
                    protocol.name, variant.name.c_str(), engine[0] / mine[0], engine[1] / mine[1],
                    engine[2] / mine[2]);
        }
        std::fflush(stdout);
    }
    return 0;
}
