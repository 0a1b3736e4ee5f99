/*
 * Runs at most one ffmpeg encoder at a time for a service, sending to the client as RTP or UDP or
 * writing HLS into a temporary folder. start builds the output path, which can pass through
 * loopback relays (a delay swing and an RTP packer), launches ffmpeg with arguments from
 * ffmpegArguments and records the service, protocol and client. stop, or onFinished when ffmpeg
 * exits on its own, tears this down and resets the same fields. The subtitle and teletext clock
 * files are generated once into their own temporary folder and reused by every later stream.
 * playlistReady and hlsFile serve the HLS output from the stream folder.
 */
#include "CStreamer.h"

#include "CRtpPacker.h"
#include "CSubtitleClock.h"
#include "CTeletextClock.h"
#include "DemoTracks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Used twice in stop, once after terminate and once after kill, so a stop can block for up to four
// seconds.
constexpr int kStopWaitMs = 2000;
// Ten minutes of subtitle clock, repeated: written once per box in a few milliseconds.
constexpr int kSubtitleSeconds = 600;

} // namespace

CStreamer::CStreamer(Settings settings, QObject* parent) : QObject(parent), m_settings(std::move(settings)) {}

CStreamer::~CStreamer()
{
    // Stopping here keeps ffmpeg from outliving the streamer.
    stop();
}

QString CStreamer::findFont()
{
    // The first path that exists wins; an empty result means none was found.
    static const char* const candidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
    for (const char* path : candidates) {
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return {};
}

QString CStreamer::url() const
{
    if (!m_service)
        return {};
    switch (m_protocol) {
    case Rtp:
        return QStringLiteral("rtp://%1:%2").arg(m_clientIp).arg(m_clientPort);
    case Udp:
        return QStringLiteral("udp://%1:%2").arg(m_clientIp).arg(m_clientPort);
    // Hls and any other value fall here, giving the configured HLS URL rather than a client
    // address.
    default:
        return m_settings.hlsUrl;
    }
}

QString CStreamer::subtitleFile()
{
    // The folder is created only on the first call. If creating it or writing the file fails, the
    // folder object still stays set, so later calls do not retry and return empty at the existence
    // check below.
    if (!m_subtitleDir) {
        m_subtitleDir =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kelvo-demobox-sub-XXXXXX"));
        const QString path = m_subtitleDir->filePath(QStringLiteral("clock.sup"));
        // 320 by 240 matches the testsrc2 picture size that ffmpegArguments requests.
        if (!m_subtitleDir->isValid() || !CSubtitleClock::Write(path, kSubtitleSeconds, 320, 240)) {
            std::fprintf(stderr, "demobox: no subtitle file; streams go without subtitles\n");
            return {};
        }
    }
    const QString path = m_subtitleDir->filePath(QStringLiteral("clock.sup"));
    return QFileInfo::exists(path) ? path : QString();
}

QString CStreamer::teletextFile()
{
    // Teletext shares the subtitle folder; creating the folder this way also writes clock.sup as a
    // side effect.
    if (!m_subtitleDir)
        (void)subtitleFile();
    if (!m_subtitleDir || !m_subtitleDir->isValid())
        return {};
    const QString path = m_subtitleDir->filePath(QStringLiteral("clock.ts"));
    // The teletext file is written only once and reused by every later stream.
    if (!QFileInfo::exists(path)) {
        const CTeletextClock::Page pages[] = {{DemoTracks::kTeletextGermanPage, "deu", "Uhr"},
                                              {DemoTracks::kTeletextEnglishPage, "eng", "Clock"}};
        // 2 is the number of entries in `pages`.
        if (!CTeletextClock::Write(path, kSubtitleSeconds, pages, 2)) {
            std::fprintf(stderr, "demobox: no teletext file; streams go without teletext\n");
            return {};
        }
    }
    return path;
}

QStringList CStreamer::ffmpegArguments(const DemoService& service, const QString& output, int protocol)
{
    // Type 1 counts as radio, so there is no video input, filter or video codec.
    const bool radio = service.type == 1;
    const bool description = DemoTracks::HasAudioDescription(service.ordinal);
    // ffmpeg's HLS writer takes subtitles only as WebVTT beside the segments, and refuses to start
    // with DVB subtitles: HLS goes without them.
    const QString subtitles =
        protocol != Hls && DemoTracks::HasSubtitles(service.ordinal, service.type)           ? subtitleFile()
        : protocol != Hls && DemoTracks::HasTeletextSubtitles(service.ordinal, service.type) ? teletextFile()
                                                                                             : QString();
    // The kind of subtitle input is told apart by file name: teletextFile returns clock.ts and
    // subtitleFile returns clock.sup.
    const bool teletext = subtitles.endsWith(QLatin1String(".ts"));
    QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                        QStringLiteral("-nostats"), QStringLiteral("-loglevel"), QStringLiteral("error")};
    // Input indexes follow the order of the -i options. For example, TV with description and
    // subtitles gives video 0, tones 1 to 3 and subtitles 4; radio without them gives tones 0 and
    // 1 and video -1.
    int input = 0;
    const int video = radio ? -1 : input++;
    if (!radio) {
        args << QStringLiteral("-re") << QStringLiteral("-f") << QStringLiteral("lavfi")
             << QStringLiteral("-i") << QStringLiteral("testsrc2=size=320x240:rate=15");
    }
    // German comes first and English second, matching the language metadata set on audio 0 and 1
    // below.
    QList<int> tones{DemoTracks::GermanTone(service.ordinal), DemoTracks::EnglishTone(service.ordinal)};
    if (description)
        tones << DemoTracks::DescriptionTone(service.ordinal);
    const int firstSound = input;
    for (int tone : tones) {
        args << QStringLiteral("-re") << QStringLiteral("-f") << QStringLiteral("lavfi")
             << QStringLiteral("-i") << QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(tone);
        ++input;
    }
    const int subtitleInput = subtitles.isEmpty() ? -1 : input++;
    if (subtitleInput >= 0) {
        // Each picture lasts until the next; the file repeats for as long as the stream runs.
        // The teletext file has no clock references for ffmpeg to stamp its pages from; they
        // carry their own stamps.
        if (teletext)
            args << QStringLiteral("-fix_teletext_pts") << QStringLiteral("0");
        else
            args << QStringLiteral("-fix_sub_duration");
        args << QStringLiteral("-stream_loop") << QStringLiteral("-1") << QStringLiteral("-re")
             << QStringLiteral("-i") << subtitles;
    }
    if (!radio) {
        QString filter;
        // The caption needs the stream folder to hold its text file; without a font or folder the
        // picture goes without a caption.
        if (!m_settings.font.isEmpty() && m_dir) {
            // The caption goes through a file so that no character of a name needs escaping.
            const QString captionPath = m_dir->filePath(QStringLiteral("caption.txt"));
            QFile caption(captionPath);
            // If the caption file cannot be written, the filter stays empty and no -vf option is
            // added.
            if (caption.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                caption.write(QStringLiteral("%1  %2").arg(service.num).arg(service.name.plain).toUtf8());
                caption.close();
                filter = QStringLiteral("drawtext=fontfile=%1:textfile=%2:fontsize=20:fontcolor=white:"
                                        "box=1:boxcolor=black@0.7:boxborderw=6:x=(w-text_w)/2:y=h-text_h-16")
                             .arg(m_settings.font, captionPath);
            }
        }
        if (!filter.isEmpty())
            args << QStringLiteral("-vf") << filter;
        args << QStringLiteral("-map") << QStringLiteral("%1:v").arg(video);
    }
    // Each tone input is mapped in order, so output audio track i is tone i; the metadata indexes
    // below rely on this.
    for (int i = 0; i < tones.size(); ++i)
        args << QStringLiteral("-map") << QStringLiteral("%1:a").arg(firstSound + i);
    if (subtitleInput >= 0)
        args << QStringLiteral("-map") << QStringLiteral("%1:s").arg(subtitleInput);
    if (!radio) {
        // Cheap to encode and quick to show: tiny picture, fastest preset, a key frame a second.
        args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
             << QStringLiteral("ultrafast") << QStringLiteral("-tune") << QStringLiteral("zerolatency")
             << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-g")
             << QStringLiteral("15") << QStringLiteral("-b:v") << QStringLiteral("300k");
    }
    args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("64k")
         << QStringLiteral("-ac") << QStringLiteral("1");
    // The languages go into the programme map's language descriptors, and the description track
    // is marked as commentary for the visually impaired, as broadcasts mark it.
    args << QStringLiteral("-metadata:s:a:0") << QStringLiteral("language=deu")
         << QStringLiteral("-metadata:s:a:1") << QStringLiteral("language=eng");
    if (description)
        args << QStringLiteral("-metadata:s:a:2") << QStringLiteral("language=deu")
             << QStringLiteral("-disposition:a:2") << QStringLiteral("visual_impaired");
    if (subtitleInput >= 0) {
        // Teletext goes as written, its pages' languages in its descriptor.
        if (teletext)
            args << QStringLiteral("-c:s") << QStringLiteral("copy");
        else
            args << QStringLiteral("-c:s") << QStringLiteral("dvbsub") << QStringLiteral("-metadata:s:s:0")
                 << QStringLiteral("language=deu");
        // A subtitle comes once a second; the multiplexer must not hold pictures and sound back
        // waiting for it.
        args << QStringLiteral("-max_interleave_delta") << QStringLiteral("100000");
    }
    // longSoundPackets leaves ffmpeg's default packet gathering in place; HLS always keeps the
    // default.
    if (protocol != Hls && !m_settings.longSoundPackets) {
        // Sound goes out a frame per packet, as a broadcast carries it; ffmpeg would otherwise
        // gather a third of a second of it per packet and send it that much later.
        args << QStringLiteral("-pes_payload_size") << QStringLiteral("0");
    }
    switch (protocol) {
    case Rtp: // wrapped in RTP by the box (CRtpPacker)
    case Udp:
        args << QStringLiteral("-f") << QStringLiteral("mpegts") << output;
        break;
    default:
        // One-second segments and a six-entry playlist, with old segments deleted and no end
        // marker, so the list reads as live. The segment names content%05d.ts pass the name check
        // in hlsFile.
        args << QStringLiteral("-f") << QStringLiteral("hls") << QStringLiteral("-hls_time")
             << QStringLiteral("1") << QStringLiteral("-hls_list_size") << QStringLiteral("6")
             << QStringLiteral("-hls_flags") << QStringLiteral("delete_segments+omit_endlist")
             << QStringLiteral("-hls_segment_filename") << m_dir->filePath(QStringLiteral("content%05d.ts"))
             << output;
        break;
    }
    return args;
}

bool CStreamer::start(const DemoService& service, int protocol, const QString& clientIp, int clientPort,
                      QString* why)
{
    // Only one stream at a time; a caller must stop the current one before starting another.
    if (m_service) {
        *why = QStringLiteral("already streaming");
        return false;
    }
    QString output;
    // With sendNothing no process runs, but the service and protocol are still recorded, so url
    // and playlistReady behave as if streaming.
    if (!m_settings.sendNothing) {
        // The folder is created once and reused; on failure it is reset so the next start tries
        // again.
        if (!m_dir) {
            m_dir =
                std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kelvo-demobox-XXXXXX"));
            if (!m_dir->isValid()) {
                *why = QStringLiteral("no temporary folder: %1").arg(m_dir->errorString());
                m_dir.reset();
                return false;
            }
        }
        // Clears the previous run's playlist so it cannot pass as ready for the new stream.
        removeHlsFiles();
        QString target = clientIp;
        int targetPort = clientPort;
        // The relays chain backwards from the client. With RTP and a swing, ffmpeg sends to the
        // swing, the swing to the packer and the packer to the client.
        if (protocol == Rtp) {
            auto packer =
                std::make_unique<CRtpPacker>(QHostAddress(target), static_cast<quint16>(targetPort));
            // On failure the packer is dropped here, since it was never moved into m_packer.
            if (!packer->listen(why))
                return false;
            target = QStringLiteral("127.0.0.1");
            targetPort = packer->port();
            m_packer = std::move(packer);
        }
        if (protocol != Hls && m_settings.swing.period > 0) {
            auto swing = std::make_unique<CMuxDelaySwing>(m_settings.swing, QHostAddress(target),
                                                          static_cast<quint16>(targetPort));
            if (!swing->listen(why)) {
                // A failed swing also discards the packer created above, leaving no relay behind.
                m_packer.reset();
                return false;
            }
            target = QStringLiteral("127.0.0.1");
            targetPort = swing->port();
            m_swing = std::move(swing);
        }
        if (protocol == Rtp || protocol == Udp)
            output = QStringLiteral("udp://%1:%2?pkt_size=1316").arg(target).arg(targetPort);
        else
            output = m_dir->filePath(QStringLiteral("content.m3u8"));

        auto process = std::make_unique<QProcess>();
        process->setProgram(m_settings.ffmpeg);
        process->setArguments(ffmpegArguments(service, output, protocol));
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardInputFile(QProcess::nullDevice());
        // Should the box die without cleaning up, its encoder dies with it.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // Connected before start so that even an immediate exit reaches onFinished.
        connect(process.get(), &QProcess::finished, this, &CStreamer::onFinished);
        process->start();
        // A process that never started is destroyed on return along with the relays; the stream
        // folder is kept for the next start.
        if (!process->waitForStarted(5000)) {
            *why = QStringLiteral("cannot run %1: %2").arg(m_settings.ffmpeg, process->errorString());
            m_swing.reset();
            m_packer.reset();
            return false;
        }
        m_process = std::move(process);
    }
    m_service = service;
    m_protocol = protocol;
    // HLS records no client address or port.
    m_clientIp = protocol == Hls ? QString() : clientIp;
    m_clientPort = protocol == Hls ? -1 : clientPort;
    return true;
}

void CStreamer::stop()
{
    if (m_process) {
        // Moved out first so m_process is already null during the waits, and disconnected so that
        // onFinished does not run for this deliberate stop.
        auto process = std::move(m_process);
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            // terminate is tried first, and kill follows only if the process has not exited within
            // kStopWaitMs.
            if (!process->waitForFinished(kStopWaitMs)) {
                process->kill();
                process->waitForFinished(kStopWaitMs);
            }
        }
    }
    m_swing.reset();
    m_packer.reset();
    m_service.reset();
    m_protocol = -1;
    m_clientIp.clear();
    m_clientPort = -1;
    // Only the files go; both temporary folders remain until the streamer is destroyed.
    removeHlsFiles();
}

void CStreamer::onFinished(int exitCode, QProcess::ExitStatus status)
{
    std::fprintf(stderr, "demobox: ffmpeg ended (%s, code %d); the stream stopped\n",
                 status == QProcess::NormalExit ? "normal exit" : "crashed", exitCode);
    // The process object is still inside its own signal; drop it once control is back.
    if (m_process)
        m_process.release()->deleteLater();
    // The same reset as stop, except that the HLS files stay in place until the next start or stop
    // removes them.
    m_swing.reset();
    m_packer.reset();
    m_service.reset();
    m_protocol = -1;
    m_clientIp.clear();
    m_clientPort = -1;
}

void CStreamer::removeHlsFiles()
{
    if (!m_dir)
        return;
    QDir dir(m_dir->path());
    // Only plain files are removed; subfolders are left as they are.
    for (const QString& name : dir.entryList(QDir::Files))
        dir.remove(name);
}

bool CStreamer::playlistReady() const
{
    if (!m_service || m_protocol != Hls)
        return false;
    // With sendNothing there is never a playlist, so it reports ready at once to keep HLS replies
    // from waiting.
    if (m_settings.sendNothing)
        return true;
    return m_dir && QFileInfo::exists(m_dir->filePath(QStringLiteral("content.m3u8")));
}

std::optional<QByteArray> CStreamer::hlsFile(const QString& name) const
{
    // Only letters, digits, '_' and '-' before a single .m3u8 or .ts extension, so no name can
    // leave the folder. For example, "content00003.ts" passes and "../x.ts" fails.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-]+\\.(m3u8|ts)$"));
    if (!m_service || m_protocol != Hls || !m_dir || !safeName.match(name).hasMatch())
        return std::nullopt;
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The whole file is read into memory; a missing or unreadable file gives nullopt.
    return file.readAll();
}
