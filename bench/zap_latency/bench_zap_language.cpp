// A zap with a preferred sound language applied against one without. The demo box streams a
// service with German, English and German audio-description sound over UDP (the one protocol whose
// streams carry language tags); each run opens it anew as a zap does and times, from Open + play:
//   first   the first picture the engine hands to the video output,
//   moving  the first of four successive picture changes that come at most 250 ms apart,
//   sound   the first sound the engine plays,
//   right   the first sound of the wanted track (with no preference: the first track, German),
// and counts the runs in which another language sounded before the wanted one ("wrong").
// Sound and pictures are read through the engine's callbacks.
//
//   tools/netns-run xvfb-run -a env HOME=build/dev/tests/player/home
//       build/dev/bench/zap_latency/bench_zap_language [runs]
#include "DemoBoxProcess.h"
#include "DemoTracks.h"
#include "RawHttp.h"
#include "ZapFrameWatch.h"
#include "player/CMediaPlayer.h"
#include "tests/support/MedianOf.h"

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zapwatch;
constexpr int kService = 1; // German, English and a German description
constexpr int kRate = 48000;
constexpr size_t kWindow = kRate / 20; // the last 50 ms decide which tone sounds

// What the engine plays: when sound first came and when each tone first dominated it.
class SoundWatch
{
public:
    explicit SoundWatch(std::vector<int> tones) : m_tones(std::move(tones)) {}
    void Attach(libvlc_media_player_t* player)
    {
        libvlc_audio_set_callbacks(player, &SoundWatch::Play, nullptr, nullptr, nullptr, nullptr, this);
        libvlc_audio_set_format(player, "S16N", kRate, 1);
    }
    void Reset()
    {
        const std::lock_guard lock(m_lock);
        m_samples.clear();
        m_first = {};
        m_heard.clear();
    }
    Clock::time_point First()
    {
        const std::lock_guard lock(m_lock);
        return m_first;
    }
    // Each tone when it first dominated, in the order heard.
    std::vector<std::pair<int, Clock::time_point>> Heard()
    {
        const std::lock_guard lock(m_lock);
        return m_heard;
    }

private:
    static void Play(void* self, const void* samples, unsigned count, int64_t)
    {
        static_cast<SoundWatch*>(self)->Take(static_cast<const int16_t*>(samples), count);
    }

    void Take(const int16_t* s, unsigned count)
    {
        const Clock::time_point now = Clock::now();
        const std::lock_guard lock(m_lock);
        if (m_first == Clock::time_point{} &&
            std::any_of(s, s + count, [](int16_t v) { return std::abs(v) > 300; }))
            m_first = now;
        m_samples.insert(m_samples.end(), s, s + count);
        if (m_samples.size() > kWindow)
            m_samples.erase(m_samples.begin(), m_samples.end() - static_cast<std::ptrdiff_t>(kWindow));
        if (m_samples.size() < kWindow)
            return;
        const int tone = Dominant();
        if (tone != 0 &&
            std::none_of(m_heard.begin(), m_heard.end(), [tone](const auto& h) { return h.first == tone; }))
            m_heard.emplace_back(tone, now);
    }

    // The tone ten times stronger than every other one (Goertzel), or 0.
    int Dominant() const
    {
        std::vector<double> powers;
        for (int tone : m_tones) {
            const double k = 2.0 * std::cos(2.0 * M_PI * tone / kRate);
            double s1 = 0;
            double s2 = 0;
            for (int16_t sample : m_samples) {
                const double s0 = sample + k * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            powers.push_back(s1 * s1 + s2 * s2 - k * s1 * s2);
        }
        const auto best = std::max_element(powers.begin(), powers.end());
        if (*best <= 1e9)
            return 0;
        for (const double& p : powers) {
            if (&p != &*best && p * 10 > *best)
                return 0;
        }
        return m_tones[static_cast<size_t>(best - powers.begin())];
    }

    const std::vector<int> m_tones;
    std::mutex m_lock;
    std::vector<int16_t> m_samples;
    Clock::time_point m_first{};
    std::vector<std::pair<int, Clock::time_point>> m_heard;
};

struct Variant
{
    const char* name;
    CMediaPlayer::StartProfile profile;
    QStringList preferred;
    int tone; // the one a listener should hear
};

struct Sample
{
    double first = -1;
    double moving = -1;
    double sound = -1;
    double right = -1;
    bool wrong = false;
};

Sample Run(CMediaPlayer& player, FrameWatch& frames, SoundWatch& sound, const Variant& v,
           std::mt19937& random)
{
    player.SetStartProfile(v.profile);
    player.SetPreferredLanguages(v.preferred, {});
    // A click comes at any point of the box's one-second key-frame cycle.
    QTest::qWait(std::uniform_int_distribution<int>(0, 999)(random));
    frames.Reset();
    sound.Reset();
    const Clock::time_point start = Clock::now();
    player.Open(QStringLiteral("udp://@:1234"));
    player.Play();
    Sample s;
    const Clock::time_point giveUp = start + std::chrono::seconds(8);
    Clock::time_point motion{};
    bool right = false;
    while (Clock::now() < giveUp && (motion == Clock::time_point{} || !right)) {
        QTest::qWait(20);
        motion = FindMotion(frames.Changes());
        const auto heard = sound.Heard();
        right = std::any_of(heard.begin(), heard.end(), [&v](const auto& h) { return h.first == v.tone; });
    }
    // The engine may still change its mind once the tracks are known.
    QTest::qWait(500);
    const std::vector<Clock::time_point> changes = frames.Changes();
    if (!changes.empty())
        s.first = Ms(start, changes.front());
    if (motion != Clock::time_point{})
        s.moving = Ms(start, motion);
    if (sound.First() != Clock::time_point{})
        s.sound = Ms(start, sound.First());
    for (const auto& [tone, at] : sound.Heard()) {
        if (tone == v.tone) {
            s.right = Ms(start, at);
            break;
        }
        s.wrong = true;
    }
    player.Stop();
    QTest::qWait(300);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    DemoBoxProcess box({"--no-upnp"});
    if (!box.ok()) {
        std::printf("demo box: %s\n", box.error().c_str());
        return 1;
    }
    (void)boxQuery(box.port(), "stop_streaming");
    const RawReply reply =
        boxQuery(box.port(),
                 "start_streaming&sat_idx=0&svc_type=0&svc_idx=" + std::to_string(kService) +
                     "&net_protocol=1&net_client_ip=\"127.0.0.1\"&net_client_port=1234"
                     "&pin_code=\"8351\"",
                 false, 20000);
    if (reply.status != 200 || reply.body.find("error=\"0\"") == std::string::npos) {
        std::printf("the box did not start the stream\n");
        return 1;
    }
    QTest::qWait(1500);

    const int german = DemoTracks::GermanTone(kService);
    const int english = DemoTracks::EnglishTone(kService);
    CMediaPlayer player;
    player.AttachEvents();
    FrameWatch frames;
    frames.Attach(player.Handle());
    SoundWatch sound({german, english, DemoTracks::DescriptionTone(kService)});
    sound.Attach(player.Handle());

    const QStringList none;
    const QStringList germanFirst{QStringLiteral("deu"), QStringLiteral("eng")};
    const QStringList englishFirst{QStringLiteral("eng"), QStringLiteral("deu")};
    const std::vector<Variant> variants{
        {"standard, none", CMediaPlayer::StartStandard, none, german},
        {"standard, deu", CMediaPlayer::StartStandard, germanFirst, german},
        {"standard, eng", CMediaPlayer::StartStandard, englishFirst, english},
        {"quick, none", CMediaPlayer::StartLowLatency, none, german},
        {"quick, deu", CMediaPlayer::StartLowLatency, germanFirst, german},
        {"quick, eng", CMediaPlayer::StartLowLatency, englishFirst, english},
    };
    std::map<std::string, std::vector<Sample>> samples;
    std::mt19937 random(7);
    // Variants take turns so that a slow spell of the machine falls on all of them alike.
    for (int run = 0; run < runs; ++run) {
        for (const Variant& v : variants) {
            const Sample s = Run(player, frames, sound, v, random);
            samples[v.name].push_back(s);
            if (qEnvironmentVariableIsSet("KELVO_BENCH_VERBOSE"))
                std::printf("  %-16s first %5.0f moving %5.0f sound %5.0f right %5.0f%s\n", v.name, s.first,
                            s.moving, s.sound, s.right, s.wrong ? " wrong first" : "");
        }
    }
    std::printf(
        "UDP zap to a service with German, English and a German description; ms from Open+play, median "
        "of %d runs; wrong = runs in which another language sounded before the wanted one\n",
        runs);
    std::printf("%-16s %7s %7s %7s %7s %6s\n", "profile, prefers", "first", "moving", "sound", "right",
                "wrong");
    for (const Variant& v : variants) {
        const std::vector<Sample>& all = samples[v.name];
        auto pick = [&all](double Sample::*member) {
            std::vector<double> values;
            for (const Sample& x : all)
                values.push_back(x.*member);
            return MedianOf(values);
        };
        const auto wrong = std::count_if(all.begin(), all.end(), [](const Sample& x) { return x.wrong; });
        const auto missed =
            std::count_if(all.begin(), all.end(), [](const Sample& x) { return x.right < 0; });
        std::printf("%-16s %7.0f %7.0f %7.0f %7.0f %3ld/%-2d%s\n", v.name, pick(&Sample::first),
                    pick(&Sample::moving), pick(&Sample::sound), pick(&Sample::right),
                    static_cast<long>(wrong), runs,
                    missed > 0 ? (" never right in " + std::to_string(missed)).c_str() : "");
    }
    (void)boxQuery(box.port(), "stop_streaming");
    return 0;
}
