// The wake packet: its bytes, where it goes, and the hardware address learnt from the system.

#include "protocol/CWakeOnLan.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using Mac = CWakeOnLan::Mac;
using Target = CWakeOnLan::Target;

constexpr quint32 Ip(int a, int b, int c, int d)
{
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}

TEST(WakeOnLan, PacketIsSixFfThenTheAddressSixteenTimes)
{
    const Mac mac{0x02, 0x4B, 0x56, 0x00, 0xA0, 0xFF};
    const QByteArray packet = CWakeOnLan::MagicPacket(mac);
    ASSERT_EQ(packet.size(), 102);
    EXPECT_EQ(packet.left(6), QByteArray(6, char(0xFF)));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(packet.mid(6 + 6 * i, 6), QByteArray::fromHex("024b5600a0ff")) << "repeat " << i;
}

TEST(WakeOnLan, ReadsHardwareAddressesAsTyped)
{
    struct Case
    {
        const char* text;
        const char* parsed; // empty: refused
    };
    const Case cases[] = {
        {"02:4B:56:00:a0:ff", "02:4B:56:00:A0:FF"},
        {" 02-4b-56-00-a0-ff ", "02:4B:56:00:A0:FF"},
        {"02:4B:56:00:A0", ""},    // five bytes
        {"02:4B:56-00:A0:FF", ""}, // mixed separators
        {"02:4B:56:00:A0:FG", ""}, // not hex
        {"00:00:00:00:00:00", ""}, // what an unresolved neighbour entry shows
        {"024B5600A0FF", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto mac = CWakeOnLan::ParseMac(QString::fromLatin1(c.text));
        EXPECT_EQ(mac ? CWakeOnLan::MacText(*mac) : QString(), QString::fromLatin1(c.parsed)) << c.text;
    }
}

TEST(WakeOnLan, GoesToTheBoxsNetworkAndTheBoxNeverBeyond)
{
    const std::vector<CWakeOnLan::Interface> lan = {
        {Ip(10, 1, 2, 3), Ip(255, 0, 0, 0)},
        {Ip(192, 168, 1, 20), Ip(255, 255, 255, 0)},
        {Ip(192, 168, 1, 21), Ip(255, 255, 255, 0)}, // a second address on the same network
        {Ip(192, 168, 1, 50), Ip(255, 255, 255, 255)},
    };
    struct Case
    {
        const char* box;
        int port;
        std::vector<Target> expected;
    };
    const Case cases[] = {
        {"192.168.1.7", 9, {{"192.168.1.255", 9, true}, {"192.168.1.7", 9, false}}},
        {"10.200.0.9", 7, {{"10.255.255.255", 7, true}, {"10.200.0.9", 7, false}}},
        // Behind a router: no network of ours holds it, so only its own address.
        {"172.16.0.4", 9, {{"172.16.0.4", 9, false}}},
        // On loopback (the demo box): never a broadcast.
        {"127.0.0.1", 40009, {{"127.0.0.1", 40009, false}}},
        {"box.local", 9, {}},
        {"0.0.0.0", 9, {}},
        {"192.168.1.7", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CWakeOnLan::Targets(QString::fromLatin1(c.box), c.port, lan), c.expected) << c.box;
    }
}

TEST(WakeOnLan, LearnsTheAddressOnlyFromAResolvedNeighbour)
{
    const QByteArray table =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "192.168.1.7      0x1         0x2         02:4b:56:00:a0:ff     *        eth0\n"
        "192.168.1.8      0x1         0x0         00:00:00:00:00:00     *        eth0\n"
        "192.168.1.70     0x1         0x2         02:4b:56:00:00:70     *        eth0\n";
    struct Case
    {
        const char* ip;
        const char* mac;
    };
    const Case cases[] = {
        {"192.168.1.7", "02:4B:56:00:A0:FF"},
        {"192.168.1.8", ""}, // incomplete
        {"192.168.1.9", ""}, // not there
        {"192.168.1.70", "02:4B:56:00:00:70"},
    };
    for (const Case& c : cases) {
        const auto mac = CWakeOnLan::NeighbourMac(table, QString::fromLatin1(c.ip));
        EXPECT_EQ(mac ? CWakeOnLan::MacText(*mac) : QString(), QString::fromLatin1(c.mac)) << c.ip;
    }
    EXPECT_FALSE(CWakeOnLan::NeighbourMac("garbage\n\n  \n1 2\n", QStringLiteral("1")));
}

TEST(WakeOnLan, SendsThePacketToEachTarget)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    socklen_t length = sizeof at;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length), 0);
    const timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    const Mac mac{0x02, 0x4B, 0x56, 0x00, 0x00, 0x01};
    const int port = ntohs(at.sin_port);
    const auto targets =
        CWakeOnLan::Targets(QStringLiteral("127.0.0.1"), port, CWakeOnLan::LocalInterfaces());
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(CWakeOnLan::Send(CWakeOnLan::MagicPacket(mac), targets), 1);

    char buffer[256];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    ASSERT_EQ(got, 102);
    EXPECT_EQ(QByteArray(buffer, 102), CWakeOnLan::MagicPacket(mac));
}

} // namespace
