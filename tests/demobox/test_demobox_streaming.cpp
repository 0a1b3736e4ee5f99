// The demo box really sends a stream for each protocol: ffprobe must find its tracks.

#include "BoxXml.h"
#include "DemoBoxProcess.h"
#include "RawHttp.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include "tests/support/TestHelpers.h"

#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The codec types ffprobe finds at `url`, e.g. "audio,video" (sorted, joined).
std::string probe(const std::string& url)
{
    const std::string command = "timeout 25 ffprobe -v error -analyzeduration 3000000 -show_entries "
                                "stream=codec_type -of csv=p=0 '" +
                                url + "' 2>/dev/null | grep -v '^$' | sort -u | paste -sd, -";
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

TEST(DemoBoxStreaming, RtpAndUdpStreamsArriveAndEndWithTheBox)
{
    struct Case
    {
        int protocol;
        const char* scheme;
        int type;
        const char* tracks;
    } cases[] = {{0, "rtp", 0, "audio,video"}, {1, "udp", 0, "audio,video"}, {0, "rtp", 1, "audio"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + (c.type == 1 ? " radio" : " tv"));
        DemoBoxProcess box({"--no-upnp"});
        ASSERT_TRUE(box.ok()) << box.error();
        const int clientPort = FreeLoopbackPort(SOCK_DGRAM);
        ASSERT_EQ(streamingError(box.port(), c.type, 0, c.protocol, clientPort), 0);
        const std::string target = "127.0.0.1:" + std::to_string(clientPort);
        EXPECT_EQ(probe(std::string(c.scheme) + "://" + target), c.tracks);
        EXPECT_TRUE(processWith(target));
        box.stop();
        EXPECT_FALSE(processWith(target)) << "ffmpeg must end with the box";
    }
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
    EXPECT_EQ(probe("http://viewer:s3cret@127.0.0.1:" + std::to_string(box.port()) + path), "audio,video");
    EXPECT_GT(tmp.entries(), 0);
    box.stop();
    EXPECT_EQ(tmp.entries(), 0) << "segments and their folder go with the box";
}

} // namespace
