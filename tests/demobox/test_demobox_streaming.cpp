// The demo box really sends a stream for each protocol: ffprobe must find its tracks.

#include "BoxXml.h"
#include "DemoBoxProcess.h"
#include "RawHttp.h"
#include "tests/support/TestHelpers.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What ffprobe runs `command` on `url` for, its output's lines joined by commas.
std::string ffprobe(const std::string& url, const std::string& entries, const std::string& shape)
{
    const std::string command = "timeout 25 ffprobe -v error -analyzeduration 3000000 -show_entries " +
                                entries + " -of flat '" + url + "' 2>/dev/null | " + shape +
                                " | paste -sd, -";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        out += buffer.data();
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The streams ffprobe finds at `url`, each as its type, language and a mark for the audio
// description, sorted: "audio:deu,audio:deu:description,audio:eng,video".
std::string probe(const std::string& url)
{
    return ffprobe(url, "stream=codec_type:stream_tags=language:stream_disposition=visual_impaired",
                   "sed -n 's/^streams\\.stream\\.\\([0-9]*\\)\\.\\(codec_type\\|tags\\.language\\|"
                   "disposition\\.visual_impaired\\)=\"\\?\\([^\"]*\\)\"\\?$/\\1 \\2 \\3/p' | "
                   "awk '$2 ~ /disposition/ { if ($3 == 1) d[$1] = \":description\"; next } "
                   "$2 ~ /language/ { l[$1] = \":\" $3; next } { t[$1] = $3 } "
                   "END { for (i in t) print t[i] l[i] d[i] }' | sort");
}

// Whether any process has `needle` in its command line.
bool processWith(const std::string& needle)
{
    DIR* proc = ::opendir("/proc");
    bool found = false;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream file(std::string("/proc/") + entry->d_name + "/cmdline");
        std::stringstream text;
        text << file.rdbuf();
        std::string cmdline = text.str();
        for (char& c : cmdline)
            c = c == '\0' ? ' ' : c;
        if (cmdline.find("ffmpeg") != std::string::npos && cmdline.find(needle) != std::string::npos)
            found = true;
    }
    ::closedir(proc);
    return found;
}

int streamingError(int port, int type, int idx, int protocol, int clientPort)
{
    const RawReply r =
        boxQuery(port,
                 "stop_streaming++start_streaming&sat_idx=0&svc_type=" + std::to_string(type) +
                     "&svc_idx=" + std::to_string(idx) + "&net_protocol=" + std::to_string(protocol) +
                     "&net_client_ip=\"127.0.0.1\"&net_client_port=" + std::to_string(clientPort) +
                     "&pin_code=\"8351\"",
                 true, 15000);
    pugi::xml_document doc;
    if (!boxxml::load(r.body, &doc) || !doc.select_node("//streaming/@error"))
        return -1;
    return doc.select_node("//streaming/@error").attribute().as_int();
}

// The box's encoder: the ffmpeg it started, or 0.
int encoderOf(int box)
{
    DIR* proc = ::opendir("/proc");
    int found = 0;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, name, state;
        int parent = 0;
        stat >> pid >> name >> state >> parent;
        if (parent == box && name == "(ffmpeg)")
            found = std::atoi(entry->d_name);
    }
    ::closedir(proc);
    return found;
}

bool running(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string id, name, state;
    stat >> id >> name >> state;
    return stat && state != "Z";
}

// Every stream carries its languages, and the description is marked, over RTP as over UDP.
TEST(DemoBoxStreaming, RtpAndUdpStreamsArriveAndEndWithTheBox)
{
    struct Case
    {
        int protocol;
        const char* scheme;
        int type;
        int idx;
        const char* tracks;
    } cases[] = {
        {0, "rtp", 0, 0, "audio:deu,audio:eng,subtitle:deu,video"},
        {1, "udp", 0, 0, "audio:deu,audio:eng,subtitle:deu,video"},
        {0, "rtp", 0, 1, "audio:deu,audio:deu:description,audio:eng,video"},
        {0, "rtp", 1, 0, "audio:deu,audio:eng"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + (c.type == 1 ? " radio " : " tv ") + std::to_string(c.idx));
        DemoBoxProcess box({"--no-upnp"});
        ASSERT_TRUE(box.ok()) << box.error();
        const int clientPort = FreeLoopbackPort(SOCK_DGRAM);
        ASSERT_EQ(streamingError(box.port(), c.type, c.idx, c.protocol, clientPort), 0);
        const std::string target = "127.0.0.1:" + std::to_string(clientPort);
        EXPECT_EQ(probe(std::string(c.scheme) + "://" + target), c.tracks);
        const int encoder = encoderOf(box.pid());
        EXPECT_GT(encoder, 0);
        box.stop();
        EXPECT_FALSE(encoder > 0 && running(encoder)) << "ffmpeg must end with the box";
    }
}

// The box's own RTP: one source, its sequence unbroken, and whole transport stream packets.
TEST(DemoBoxStreaming, RtpCarriesWholePacketsInSequence)
{
    DemoBoxProcess box({"--no-upnp"});
    ASSERT_TRUE(box.ok()) << box.error();
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const timeval wait{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ASSERT_EQ(streamingError(box.port(), 0, 0, 0, ntohs(address.sin_port)), 0);

    std::array<uint8_t, 2048> d{};
    int received = 0;
    int gaps = 0;
    uint32_t source = 0;
    int previous = -1;
    for (int i = 0; i < 200; ++i) {
        const ssize_t n = ::recv(fd, d.data(), d.size(), 0);
        ASSERT_GT(n, 0) << "after " << received << " datagrams";
        ASSERT_EQ(d[0], 0x80) << "version 2, no padding, extension or sources";
        EXPECT_EQ(d[1] & 0x7F, 33) << "MPEG-2 transport stream";
        EXPECT_EQ((n - 12) % 188, 0);
        EXPECT_EQ(d[12], 0x47);
        const uint32_t ssrc =
            (uint32_t{d[8]} << 24) | (uint32_t{d[9]} << 16) | (uint32_t{d[10]} << 8) | d[11];
        if (received == 0)
            source = ssrc;
        EXPECT_EQ(ssrc, source);
        const int sequence = (d[2] << 8) | d[3];
        gaps += previous >= 0 && sequence != ((previous + 1) & 0xFFFF) ? 1 : 0;
        previous = sequence;
        ++received;
    }
    EXPECT_EQ(gaps, 0); // loopback loses nothing
    ::close(fd);
}

// Runs the box with its own temporary folder, so that what it leaves behind can be seen.
class ScopedTmpDir final
{
public:
    ScopedTmpDir()
    {
        char pattern[] = "/tmp/demobox-test-XXXXXX";
        m_path = ::mkdtemp(pattern);
        const char* old = std::getenv("TMPDIR");
        m_old = old != nullptr ? old : "";
        m_hadOld = old != nullptr;
        ::setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~ScopedTmpDir()
    {
        if (m_hadOld)
            ::setenv("TMPDIR", m_old.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::system(("rm -rf '" + m_path + "'").c_str());
    }
    ScopedTmpDir(const ScopedTmpDir&) = delete;
    ScopedTmpDir& operator=(const ScopedTmpDir&) = delete;

    int entries() const
    {
        DIR* dir = ::opendir(m_path.c_str());
        int n = 0;
        while (dirent* entry = ::readdir(dir))
            n += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
        ::closedir(dir);
        return n;
    }

private:
    std::string m_path;
    std::string m_old;
    bool m_hadOld = false;
};

TEST(DemoBoxStreaming, AKilledBoxTakesItsEncoderWithIt)
{
    DemoBoxProcess box({"--no-upnp"});
    ASSERT_TRUE(box.ok()) << box.error();
    const int clientPort = FreeLoopbackPort(SOCK_DGRAM);
    ASSERT_EQ(streamingError(box.port(), 0, 0, 1, clientPort), 0);
    const std::string target = "127.0.0.1:" + std::to_string(clientPort);
    ASSERT_TRUE(processWith(target));
    ::kill(box.pid(), SIGKILL);
    box.stop();
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = !processWith(target);
        if (!gone)
            ::usleep(10000);
    }
    EXPECT_TRUE(gone) << "ffmpeg outlived a killed box";
}

TEST(DemoBoxStreaming, HlsPlaylistIsServedBehindBasicAuthentication)
{
    ScopedTmpDir tmp;
    DemoBoxProcess box({"--no-upnp", "--user", "viewer", "--password", "s3cret"});
    ASSERT_TRUE(box.ok()) << box.error();
    ASSERT_EQ(streamingError(box.port(), 0, 2, 2, 8080), 0);
    const std::string path = "/quarn/content.m3u8";
    EXPECT_EQ(rawRequest(box.port(), "GET", path).status, 401);
    EXPECT_EQ(rawRequest(box.port(), "GET", path, 3000, "Authorization: Basic dmlld2VyOndyb25n\r\n").status,
              401);
    const RawReply playlist =
        rawRequest(box.port(), "GET", path, 3000, "Authorization: Basic dmlld2VyOnMzY3JldA==\r\n");
    EXPECT_EQ(playlist.status, 200);
    EXPECT_EQ(playlist.body.rfind("#EXTM3U", 0), 0u) << "the playlist is ready when the start is answered";
    EXPECT_EQ(rawRequest(box.port(), "GET", "/quarn/..%2Fetc%2Fpasswd", 3000,
                         "Authorization: Basic dmlld2VyOnMzY3JldA==\r\n")
                  .status,
              404);
    // The segments carry their languages; ffprobe's playlist reader does not pass them on.
    EXPECT_EQ(probe("http://viewer:s3cret@127.0.0.1:" + std::to_string(box.port()) + path),
              "audio,audio,video");
    EXPECT_GT(tmp.entries(), 0);
    box.stop();
    EXPECT_EQ(tmp.entries(), 0) << "segments and their folder go with the box";
}

} // namespace
