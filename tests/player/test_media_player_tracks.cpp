// Sound and subtitle tracks of the demo box's real streams, heard through the engine's own
// decoded sound and seen in the picture it draws, under Xvfb in a private network namespace.
#include "DemoBoxProcess.h"
#include "DemoTracks.h"
#include "PlayerTestSupport.h"
#include "RawHttp.h"
#include "player/CTrackLanguages.h"

#include <cmath>
#include <mutex>
#include <vlc/vlc.h>

namespace {

// What the engine plays, taken from its sound output: the last fifth of a second, mono, 48 kHz.
class SoundTap final
{
public:
    static constexpr int kRate = 48000;

    explicit SoundTap(libvlc_media_player_t* player)
    {
        libvlc_audio_set_callbacks(player, &SoundTap::Play, nullptr, nullptr, nullptr, nullptr, this);
        libvlc_audio_set_format(player, "S16N", kRate, 1);
    }

    // Strength of `frequency` in the recent sound (Goertzel), 0 when there is none yet.
    double Power(int frequency) const
    {
        const std::lock_guard lock(m_mutex);
        const double k = 2.0 * std::cos(2.0 * M_PI * frequency / kRate);
        double s1 = 0;
        double s2 = 0;
        for (int16_t sample : m_samples) {
            const double s0 = sample + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - k * s1 * s2;
    }

    // The one of `tones` heard clearly above the others (ten times), or 0.
    int Heard(const std::vector<int>& tones) const
    {
        std::vector<double> powers;
        for (int tone : tones)
            powers.push_back(Power(tone));
        const auto best = std::max_element(powers.begin(), powers.end());
        if (*best <= 0)
            return 0;
        const auto at = static_cast<size_t>(best - powers.begin());
        for (size_t i = 0; i < powers.size(); ++i) {
            if (i != at && powers[i] * 10 > *best)
                return 0;
        }
        return tones[at];
    }

    void Clear()
    {
        const std::lock_guard lock(m_mutex);
        m_samples.clear();
    }

private:
    static void Play(void* self, const void* samples, unsigned count, int64_t)
    {
        auto* tap = static_cast<SoundTap*>(self);
        const auto* s = static_cast<const int16_t*>(samples);
        const std::lock_guard lock(tap->m_mutex);
        tap->m_samples.insert(tap->m_samples.end(), s, s + count);
        const size_t keep = kRate / 5;
        if (tap->m_samples.size() > keep)
            tap->m_samples.erase(tap->m_samples.begin(),
                                 tap->m_samples.end() - static_cast<std::ptrdiff_t>(keep));
    }

    mutable std::mutex m_mutex;
    std::vector<int16_t> m_samples;
};

class TrackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.ok()) << box.error();
        f.player->SetStartProfile(CMediaPlayer::StartLowLatency);
    }
    // The engine's sound thread writes into the tap, which goes before the player does.
    void TearDown() override { f.player->Stop(); }

    // The box streams TV service `ordinal` (its index among TV services) to our UDP or RTP port;
    // the player opens it with the preferences given.
    void Zap(int ordinal, const QStringList& audio, const QString& subtitle = {}, bool rtp = false)
    {
        f.player->Stop();
        boxQuery(box.port(), "stop_streaming");
        const RawReply reply = boxQuery(
            box.port(), "start_streaming&sat_idx=0&svc_type=0&svc_idx=" + std::to_string(ordinal) +
                            (rtp ? "&net_protocol=0&net_client_ip=%22127.0.0.1%22&net_client_port=5004"
                                 : "&net_protocol=1&net_client_ip=%22127.0.0.1%22&net_client_port=1234") +
                            "&pin_code=%228351%22");
        ASSERT_NE(reply.body.find("error=\"0\""), std::string::npos) << reply.body;
        tap.Clear();
        f.player->SetPreferredLanguages(audio, subtitle);
        ASSERT_TRUE(f.player->Open(rtp ? QStringLiteral("rtp://@:5004") : QStringLiteral("udp://@:1234")));
        ASSERT_TRUE(f.player->Play());
    }

    CTrackListElement WaitForAudio(int count)
    {
        CTrackListElement audio;
        (void)QTest::qWaitFor(
            [&] {
                audio = f.player->AudioTracks();
                return audio.tracks.size() >= count && audio.current >= 0 &&
                       std::all_of(audio.tracks.begin(), audio.tracks.end(),
                                   [](const CTrackElement& t) { return !t.language.isEmpty(); });
            },
            15000);
        return audio;
    }

    int WaitToHear(const std::vector<int>& tones, int tone)
    {
        int heard = 0;
        (void)QTest::qWaitFor([&] { return (heard = tap.Heard(tones)) == tone; }, 8000);
        return heard;
    }

    static std::string Dump(const CTrackListElement& list)
    {
        std::string out = "current " + std::to_string(list.current) + ":";
        for (const CTrackElement& t : list.tracks)
            out += " " + std::to_string(t.id) + "/" + t.language.toStdString() +
                   (t.audioDescription ? "/AD" : "");
        return out;
    }

    static const CTrackElement* Find(const CTrackListElement& list, const QString& language, bool description)
    {
        for (const CTrackElement& t : list.tracks) {
            if (t.language == language && t.audioDescription == description)
                return &t;
        }
        return nullptr;
    }

    DemoBoxProcess box{{"--no-upnp"}};
    PlayerFixture f;
    SoundTap tap{f.player->Handle()};
};

} // namespace

TEST_F(TrackTest, ChoosingASoundTrackChangesWhatIsHeard)
{
    const int s = 1; // German, English and a German audio description
    ASSERT_TRUE(DemoTracks::HasAudioDescription(s));
    const std::vector<int> tones{DemoTracks::GermanTone(s), DemoTracks::EnglishTone(s),
                                 DemoTracks::DescriptionTone(s)};
    // Over RTP, the box's default: the relay reads the description's mark from RTP datagrams.
    Zap(s, {QStringLiteral("deu"), QStringLiteral("eng")}, {}, true);
    const CTrackListElement audio = WaitForAudio(3);
    ASSERT_EQ(audio.tracks.size(), 3);
    const CTrackElement* german = Find(audio, QStringLiteral("deu"), false);
    const CTrackElement* english = Find(audio, QStringLiteral("eng"), false);
    const CTrackElement* description = Find(audio, QStringLiteral("deu"), true);
    ASSERT_TRUE(german && english && description) << Dump(audio);
    EXPECT_EQ(CTrackLanguages::Label(*description, 3), QStringLiteral("Deutsch, audio description"));
    // The preference is German; the description, German too, is not what was asked for.
    EXPECT_EQ(audio.current, german->id);
    EXPECT_EQ(WaitToHear(tones, tones[0]), tones[0]);

    struct Step
    {
        int id;
        int tone;
    };
    for (const Step& step :
         {Step{english->id, tones[1]}, Step{description->id, tones[2]}, Step{german->id, tones[0]}}) {
        ASSERT_TRUE(f.player->SetAudioTrack(step.id));
        EXPECT_EQ(WaitToHear(tones, step.tone), step.tone) << "track " << step.id;
        EXPECT_EQ(f.player->AudioTracks().current, step.id);
    }
}

TEST_F(TrackTest, PreferredLanguageIsChosenAtTheNextZap)
{
    const int s = 2;
    const std::vector<int> tones{DemoTracks::GermanTone(s), DemoTracks::EnglishTone(s)};
    struct Case
    {
        QStringList preferred;
        const char* chosen;
        int tone;
        bool rtp;
    };
    const Case cases[] = {
        {{QStringLiteral("eng"), QStringLiteral("deu")}, "eng", tones[1], false},
        {{QStringLiteral("fra"), QStringLiteral("deu")}, "deu", tones[0], false},
        {{QStringLiteral("eng")}, "eng", tones[1], false},
        // The box's RTP carries the languages as its UDP does.
        {{QStringLiteral("eng"), QStringLiteral("deu")}, "eng", tones[1], true},
        {{QStringLiteral("deu")}, "deu", tones[0], true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred.join(QLatin1Char(',')).toStdString() + (c.rtp ? " RTP" : " UDP"));
        Zap(s, c.preferred, {}, c.rtp);
        const CTrackListElement audio = WaitForAudio(2);
        const CTrackElement* chosen = Find(audio, QString::fromLatin1(c.chosen), false);
        ASSERT_NE(chosen, nullptr) << Dump(audio);
        EXPECT_EQ(audio.current, chosen->id);
        EXPECT_EQ(WaitToHear(tones, c.tone), c.tone);
    }
}

namespace {

// The demo box's subtitle clock is a dark box with white digits near the top of the picture,
// where the test picture itself is bright and coloured.
double DarkShare(const PlayerFixture& f)
{
    const QImage image = f.surface->screen()->grabWindow(f.surface->winId()).toImage();
    if (image.isNull())
        return 0;
    const QRect clock(QPoint(image.width() * 100 / 320, image.height() * 18 / 240),
                      QPoint(image.width() * 220 / 320, image.height() * 50 / 240));
    int dark = 0;
    int all = 0;
    for (int y = clock.top(); y <= clock.bottom(); y += 2) {
        for (int x = clock.left(); x <= clock.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            dark += std::max({c.red(), c.green(), c.blue()}) < 64 ? 1 : 0;
            ++all;
        }
    }
    return all > 0 ? static_cast<double>(dark) / all : 0;
}

bool ClockShown(const PlayerFixture& f)
{
    return DarkShare(f) > 0.2;
}

} // namespace

TEST_F(TrackTest, SubtitlesDrawIntoThePictureAndOffRemovesThem)
{
    const int s = 0;
    ASSERT_TRUE(DemoTracks::HasSubtitles(s, 0));
    Zap(s, {QStringLiteral("deu")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ShowsPicture(); }, 15000));
    CTrackListElement subtitles;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (subtitles = f.player->SubtitleTracks()).tracks.size() == 1; }, 10000));
    const CTrackElement track = subtitles.tracks.first();
    EXPECT_EQ(track.language, QStringLiteral("deu"));
    EXPECT_FALSE(track.teletext);
    // No subtitle language set: none shown.
    EXPECT_EQ(subtitles.current, -1);
    EXPECT_FALSE(QTest::qWaitFor([&] { return ClockShown(f); }, 2500)) << DarkShare(f);

    ASSERT_TRUE(f.player->SetSubtitleTrack(track.id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ClockShown(f); }, 6000)) << DarkShare(f);
    EXPECT_EQ(f.player->SubtitleTracks().current, track.id);

    ASSERT_TRUE(f.player->SetSubtitleTrack(-1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ClockShown(f); }, 3000)) << DarkShare(f);
    EXPECT_FALSE(QTest::qWaitFor([&] { return ClockShown(f); }, 2000)) << DarkShare(f);

    // With a subtitle language the next stream shows them from its start.
    Zap(s, {QStringLiteral("deu")}, QStringLiteral("deu"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return f.player->SubtitleTracks().current >= 0 && ClockShown(f); }, 15000))
        << DarkShare(f);
}

namespace {

// The width of the white text in the band above the service's caption where the demo box's
// teletext subtitle row lands (none in the test picture itself, whose colours are saturated); 0
// when there is hardly any.
int TeletextWidth(const PlayerFixture& f)
{
    const QImage image = f.surface->screen()->grabWindow(f.surface->winId()).toImage();
    if (image.isNull())
        return 0;
    int left = image.width();
    int right = -1;
    int count = 0;
    for (int y = image.height() * 182 / 240; y < image.height() * 200 / 240; ++y) {
        for (int x = image.width() * 40 / 320; x < image.width() * 280 / 320; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::min({c.red(), c.green(), c.blue()}) > 170) {
                left = std::min(left, x);
                right = std::max(right, x);
                ++count;
            }
        }
    }
    return count >= 8 ? right - left + 1 : 0;
}

} // namespace

// Each teletext subtitle page the stream offers is a track of its language; choosing one shows
// that page over the picture, and a subtitle language chooses the page at the next zap.
TEST_F(TrackTest, TeletextPagesAreChosenLikeSubtitleTracks)
{
    const int s = 3;
    ASSERT_TRUE(DemoTracks::HasTeletextSubtitles(s, 0));
    Zap(s, {QStringLiteral("deu")}, {}, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ShowsPicture(); }, 15000));
    CTrackListElement subtitles;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (subtitles = f.player->SubtitleTracks()).tracks.size() == 2; }, 10000));
    const CTrackElement* german = Find(subtitles, QStringLiteral("deu"), false);
    const CTrackElement* english = Find(subtitles, QStringLiteral("eng"), false);
    ASSERT_TRUE(german && english) << Dump(subtitles);
    EXPECT_TRUE(german->teletext && english->teletext);
    EXPECT_EQ(CTrackLanguages::Label(*german, 1), QStringLiteral("Deutsch, teletext"));
    EXPECT_EQ(subtitles.current, -1);
    EXPECT_FALSE(QTest::qWaitFor([&] { return TeletextWidth(f) > 0; }, 2000)) << TeletextWidth(f);

    const CTrackElement germanPage = *german;
    const CTrackElement englishPage = *english;
    ASSERT_TRUE(f.player->SetSubtitleTrack(germanPage.id));
    int germanWidth = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (germanWidth = TeletextWidth(f)) > 0; }, 6000));

    // "Clock 00:00" is two letters longer than "Uhr 00:00".
    ASSERT_TRUE(f.player->SetSubtitleTrack(englishPage.id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TeletextWidth(f) > germanWidth + 4; }, 6000))
        << TeletextWidth(f) << " against " << germanWidth;

    ASSERT_TRUE(f.player->SetSubtitleTrack(-1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TeletextWidth(f) == 0; }, 3000)) << TeletextWidth(f);

    Zap(s, {QStringLiteral("deu")}, QStringLiteral("eng"), true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const CTrackListElement now = f.player->SubtitleTracks();
            const CTrackElement* chosen = Find(now, QStringLiteral("eng"), false);
            return chosen != nullptr && now.current == chosen->id && TeletextWidth(f) > germanWidth + 4;
        },
        15000))
        << Dump(f.player->SubtitleTracks()) << " width " << TeletextWidth(f);
}
