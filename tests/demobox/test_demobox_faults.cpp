// Every fault mode of the demo box, set at run time through its control endpoint and from its
// command line, and how a plain HTTP client sees it.

#include "BoxXml.h"
#include "DemoBoxProcess.h"
#include "RawHttp.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Command text sent by every row of the first test; the faults there are set with cmd=rcu, so they
// reach only requests carrying this command.
constexpr const char* kKey = "rcu&key=1&repeat=0";

// True only when the body parses and contains a quarn:query element, so a cut or random body
// counts as malformed even if part of it parses as XML.
bool wellFormed(const std::string& body)
{
    pugi::xml_document doc;
    return boxxml::load(body, &doc) && doc.select_node("//quarn:query");
}

class DemoBoxFaults : public ::testing::Test
{
protected:
    // Each test gets its own box process, so a fault left set by one test cannot reach another.
    void SetUp() override
    {
        box = std::make_unique<DemoBoxProcess>(std::vector<std::string>{"--no-ffmpeg", "--no-upnp"});
        ASSERT_TRUE(box->ok()) << box->error();
    }
    // Sends the text after "?" to the fault control endpoint, e.g. "cmd=rcu&mode=delay&arg=400";
    // the tests check 200 for accepted settings and 400 for refused ones.
    RawReply control(const std::string& query)
    {
        return rawRequest(box->port(), "GET", "/demobox/fault?" + query);
    }

    std::unique_ptr<DemoBoxProcess> box;
};

TEST_F(DemoBoxFaults, EachModeReachesTheClientAsDescribed)
{
    // The unfaulted reply is the yardstick for the delay and truncate rows and for the size check
    // after each clear.
    const RawReply normal = boxQuery(box->port(), kKey, true);
    ASSERT_EQ(normal.status, 200);

    struct Case
    {
        const char* mode;
        const char* arg;
        // Client timeout in milliseconds for the faulted request, so hang ends after 800 ms while
        // huge may take up to 20 s.
        int timeoutMs;
        std::function<void(const RawReply&)> check;
    } cases[] = {
        {"delay", "400", 5000,
         [&](const RawReply& r) {
             EXPECT_EQ(r.status, 200);
             // 400 ms asked, 380 required: 20 ms of slack for timer granularity.
             EXPECT_GE(r.elapsedMs, 380);
             // Compares the faulted body with the normal body cut to the same length, i.e. the
             // delayed body must be a prefix of the normal one.
             EXPECT_EQ(r.body, normal.body.substr(0, r.body.size()));
         }},
        {"hang", "", 800,
         [](const RawReply& r) {
             // The client gives up at its 800 ms timeout without having received a single byte.
             EXPECT_TRUE(r.timedOut);
             EXPECT_EQ(r.bytes, 0);
         }},
        {"reset", "", 3000,
         [](const RawReply& r) {
             EXPECT_TRUE(r.reset);
             EXPECT_EQ(r.bytes, 0);
         }},
        {"http500", "", 3000,
         [](const RawReply& r) {
             EXPECT_EQ(r.status, 500);
             EXPECT_FALSE(r.body.empty());
         }},
        {"truncate", "", 3000,
         [&](const RawReply& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_LT(r.body.size(), normal.body.size());
             EXPECT_FALSE(wellFormed(r.body));
         }},
        {"garbage", "300", 3000,
         [](const RawReply& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_EQ(r.body.size(), 300u);
             EXPECT_FALSE(wellFormed(r.body));
         }},
        {"huge", "8", 20000,
         [](const RawReply& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_FALSE(r.timedOut);
             // Everything received minus the head and four more bytes must be exactly 8 MiB: arg 8
             // gives 8 × 1024 × 1024 = 8388608 body bytes.
             EXPECT_EQ(r.bytes - static_cast<long long>(r.head.size() + 4), 8LL * 1024 * 1024);
             EXPECT_EQ(r.body.rfind("<?xml", 0), 0u);
         }},
        {"drip", "15", 10000,
         [&](const RawReply& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_GE(r.elapsedMs, 150) << "sent in small pieces";
             EXPECT_TRUE(wellFormed(r.body));
         }},
        {"error", "4", 3000,
         [](const RawReply& r) {
             pugi::xml_document doc;
             ASSERT_TRUE(boxxml::load(r.body, &doc));
             EXPECT_EQ(doc.select_node("//rcu/@error").attribute().as_int(), 4);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // An empty arg leaves out "&arg=" entirely: hang sends "cmd=rcu&mode=hang", delay sends
        // "cmd=rcu&mode=delay&arg=400".
        const RawReply set = control(std::string("cmd=rcu&mode=") + c.mode + (*c.arg ? "&arg=" : "") + c.arg);
        ASSERT_EQ(set.status, 200) << set.body;
        c.check(boxQuery(box->port(), kKey, true, c.timeoutMs));
        // Other commands are not touched by a fault set for one command.
        EXPECT_TRUE(wellFormed(boxQuery(box->port(), "status").body));
        // Clearing and then matching the normal reply size proves the fault is gone before the
        // next row, so one row's fault cannot leak into the next.
        ASSERT_EQ(control("clear=1").status, 200);
        EXPECT_EQ(boxQuery(box->port(), kKey, true).body.size(), normal.body.size());
    }
}

TEST_F(DemoBoxFaults, GlobalFaultsCountsAndBadSettings)
{
    // Without cmd the fault applies to every query; count=2 limits it to the next two requests, as
    // the third request shows.
    ASSERT_EQ(control("mode=http500&count=2").status, 200);
    EXPECT_EQ(boxQuery(box->port(), "").status, 500);
    EXPECT_EQ(boxQuery(box->port(), "status").status, 500);
    EXPECT_EQ(boxQuery(box->port(), "status").status, 200) << "the fault cleared itself after two requests";

    // Bad settings are refused with 400: an unknown mode, a negative argument and a count that is
    // not a number.
    EXPECT_EQ(control("mode=explode").status, 400);
    EXPECT_EQ(control("mode=delay&arg=-5").status, 400);
    EXPECT_EQ(control("mode=delay&count=x").status, 400);

    // cmd=version targets the empty query only; the status request right after it still gets 200.
    ASSERT_EQ(control("cmd=version&mode=reset").status, 200);
    EXPECT_TRUE(boxQuery(box->port(), "").reset);
    EXPECT_EQ(boxQuery(box->port(), "status").status, 200);
    // With no parameters the endpoint answers with the current settings; the version fault has no
    // count, so it is still listed.
    EXPECT_NE(control("").body.find("version reset"), std::string::npos);
}

TEST(DemoBoxFaultOptions, FaultsGivenOnTheCommandLineApplyFromTheStart)
{
    // Each --fault takes command=mode, with an argument after a colon; error:9 sets that section's
    // error attribute.
    DemoBoxProcess box(
        {"--no-ffmpeg", "--no-upnp", "--fault", "svc_list=http500", "--fault", "status=error:9"});
    ASSERT_TRUE(box.ok()) << box.error();
    // One faulted command in a combined query turns the whole reply into a 500.
    EXPECT_EQ(boxQuery(box.port(), "fav_group++svc_list").status, 500);
    pugi::xml_document doc;
    ASSERT_TRUE(boxxml::load(boxQuery(box.port(), "status++fav_group").body, &doc));
    EXPECT_EQ(doc.select_node("//status/@error").attribute().as_int(), 9);
    // Only the faulted section carries the error; the other section of the same reply keeps 0.
    EXPECT_EQ(doc.select_node("//fav_group/@error").attribute().as_int(), 0);
}

TEST_F(DemoBoxFaults, OmittedSectionsAreLeftOutAndTheirCommandsNotCarriedOut)
{
    ASSERT_EQ(control("cmd=start_streaming&mode=omit").status, 200);
    pugi::xml_document doc;
    ASSERT_TRUE(
        boxxml::load(boxQuery(box->port(),
                              "stop_streaming++start_streaming&sat_idx=0&svc_type=0&svc_idx=1&net_protocol=1"
                              "&net_client_ip=\"127.0.0.1\"&net_client_port=0&pin_code=\"8351\"",
                              true)
                         .body,
                     &doc));
    // omit drops the start_streaming section while the stop_streaming section is still answered.
    EXPECT_EQ(doc.select_node("//stop/@error").attribute().as_int(-1), 0);
    EXPECT_FALSE(doc.select_node("//streaming"));
    pugi::xml_document status;
    ASSERT_TRUE(boxxml::load(boxQuery(box->port(), "status").body, &status));
    // Streaming status 0 shows that the omitted command was not carried out either.
    EXPECT_EQ(status.select_node("//streaming/@status").attribute().as_int(-1), 0) << "nothing was started";

    DemoBoxProcess broken({"--no-upnp", "--fault", "svc_list=melt"});
    // An unknown mode given on the command line keeps the box from starting.
    EXPECT_FALSE(broken.ok());
}

} // namespace

namespace {

// A free UDP port on loopback, for the box's wake listener.
int FreeUdpPort()
{
    // Binding to port 0 lets the kernel choose a port; getsockname reads it back and the socket is
    // closed so the box can bind it. Returns 0 on any failure, which the caller asserts against.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok ? ntohs(at.sin_port) : 0;
}

void SendDatagram(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
}

std::string MagicPacket(const std::string& mac6)
{
    // Six 0xFF bytes followed by the address sixteen times: 6 + 16 × 6 = 102 bytes for a six-byte
    // address.
    std::string packet(6, '\xFF');
    for (int i = 0; i < 16; ++i)
        packet += mac6;
    return packet;
}

std::string Power(int port, const std::string& query = {})
{
    // query must carry its own leading "?", e.g. "?state=on"; only the body, such as "on\n", is
    // returned.
    return rawRequest(port, "GET", "/demobox/power" + query).body;
}

} // namespace

// In standby the box refuses its queries as a switched-off box would, until the magic packet for
// its own hardware address arrives; its remote's power key sends it back to standby.
TEST(DemoBoxPower, StandbyUntilItsOwnWakePacketAndBackWithThePowerKey)
{
    const int wolPort = FreeUdpPort();
    ASSERT_GT(wolPort, 0);
    DemoBoxProcess box({"--no-ffmpeg", "--no-upnp", "--off", "--power-key-standby", "--mac",
                        "02:4b:56:00:00:07", "--wol-port", std::to_string(wolPort)});
    ASSERT_TRUE(box.ok()) << box.error();
    const RawReply asleep = boxQuery(box.port(), "status");
    EXPECT_NE(asleep.status, 200);
    EXPECT_EQ(Power(box.port()), "off\n");

    // The same six bytes as the --mac option given to the box.
    const std::string ours("\x02\x4B\x56\x00\x00\x07", 6);
    struct Case
    {
        const char* what;
        std::string packet;
        const char* power;
    };
    // Rows run in order and only the last one wakes the box, so every earlier row is checked
    // against a box that is still off. The cut row has 100 of 102 bytes; the last has 102 + 6 =
    // 108.
    const Case cases[] = {
        {"another box's packet", MagicPacket(std::string("\x02\x4B\x56\x00\x00\x08", 6)), "off\n"},
        {"a packet cut short", MagicPacket(ours).substr(0, 100), "off\n"},
        {"no leading FF bytes", std::string(6, '\0') + MagicPacket(ours).substr(6), "off\n"},
        {"its own, with a password after it", MagicPacket(ours) + "secret", "on\n"},
    };
    for (const Case& c : cases) {
        SendDatagram(wolPort, c.packet);
        std::string power;
        // The datagram is handled after sendto returns, so the state is polled up to 20 × 50 ms =
        // 1 s; a row expecting "off\n" ends at its first read, 50 ms after sending.
        for (int i = 0; i < 20 && power != c.power; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            power = Power(box.port());
        }
        EXPECT_EQ(power, c.power) << c.what;
    }
    EXPECT_EQ(boxQuery(box.port(), "status").status, 200);
    const std::string log = rawRequest(box.port(), "GET", "/demobox/log").body;
    // 102 bytes is the full packet for the other address, logged as refused.
    EXPECT_NE(log.find("to 127.0.0.1:" + std::to_string(wolPort) + ", 102 bytes, not for this box"),
              std::string::npos)
        << log;
    // 108 = 102 bytes of packet plus the six bytes of "secret".
    EXPECT_NE(log.find(", 108 bytes, for this box"), std::string::npos) << log;

    // With --power-key-standby this key sends the box back to standby; the change is polled for as
    // with the wake packet.
    EXPECT_EQ(boxQuery(box.port(), "rcu&key=10&repeat=0", true).status, 200);
    std::string power;
    for (int i = 0; i < 20 && power != "off\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        power = Power(box.port());
    }
    EXPECT_EQ(power, "off\n");
    // Setting the state through the power endpoint switches the box on without a wake packet.
    EXPECT_EQ(Power(box.port(), "?state=on"), "on\n");
    EXPECT_EQ(boxQuery(box.port(), "status").status, 200);
}
