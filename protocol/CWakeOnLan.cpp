/*
 * Builds and sends Wake-on-LAN magic packets to a box. A hardware address is parsed from text or
 * found in the text of the Linux neighbour table, turned into the 102-byte packet by MagicPacket,
 * and sent over UDP by Send to the list Targets builds from the box's IPv4 address and the
 * interfaces LocalInterfaces reports. The usual order of calls is LocalInterfaces, Targets,
 * MagicPacket, then Send. Inside, IPv4 addresses are host-order quint32 values, while a Target
 * carries dotted text that Send parses again. The interface and socket code is compiled only on
 * Unix; elsewhere LocalInterfaces returns an empty list and Send returns 0.
 */
#include "protocol/CWakeOnLan.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <algorithm>

#if defined(Q_OS_UNIX)
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

std::optional<quint32> Ipv4(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint n = part.toUInt(&ok);
        // Each part must fit in one byte, or the shift below would spill it into the byte before:
        // 256 would add 1 to the previous part.
        if (!ok || n > 255 || part.isEmpty())
            return std::nullopt;
        // Shifting before each OR builds the value left to right: after "192" and "168" the value
        // is 0xC0A8.
        value = (value << 8) | n;
    }
    return value;
}

QString Ipv4Text(quint32 value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((value >> 24) & 0xFF)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
}

} // namespace

// Needs exactly 17 characters: six two-character pairs joined by one separator, which is taken
// from position 2 and then required at 5, 8, 11 and 14, so a mix such as "AA:BB-CC:DD:EE:FF" is
// refused.
std::optional<CWakeOnLan::Mac> CWakeOnLan::ParseMac(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() != 17)
        return std::nullopt;
    const QChar sep = t[2];
    if (sep != QLatin1Char(':') && sep != QLatin1Char('-'))
        return std::nullopt;
    Mac mac{};
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        // Position i * 3 - 1 is the separator before pair i, so pairs start at 0, 3, 6, 9, 12 and
        // 15.
        if (i > 0 && t[i * 3 - 1] != sep)
            return std::nullopt;
        bool ok = false;
        const uint byte = t.mid(i * 3, 2).toUInt(&ok, 16);
        // The character checks keep each pair to two letters or digits, and toUInt in base 16 then
        // refuses letters past F.
        if (!ok || !t[i * 3].isLetterOrNumber() || !t[i * 3 + 1].isLetterOrNumber())
            return std::nullopt;
        mac[static_cast<size_t>(i)] = static_cast<quint8>(byte);
        any = any || byte != 0;
    }
    // An all-zero address is refused, which is how NeighbourMac skips entries whose address reads
    // as zeros.
    if (!any)
        return std::nullopt;
    return mac;
}

// Upper-case hex, two digits each, joined by colons: bytes 0x0a and 0xff come out as "0A" and
// "FF", a form ParseMac reads back.
QString CWakeOnLan::MacText(const Mac& mac)
{
    QStringList parts;
    for (const quint8 b : mac)
        parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
}

QByteArray CWakeOnLan::MagicPacket(const Mac& mac)
{
    QByteArray packet(6, char(0xFF));
    // Room for all 102 bytes, so the 96 appended below need no reallocation.
    packet.reserve(6 + 16 * 6);
    for (int i = 0; i < 16; ++i) {
        for (const quint8 b : mac)
            packet.append(static_cast<char>(b));
    }
    return packet;
}

std::vector<CWakeOnLan::Target> CWakeOnLan::Targets(const QString& boxAddress, int port,
                                                    const std::vector<Interface>& interfaces)
{
    std::vector<Target> targets;
    const std::optional<quint32> box = Ipv4(boxAddress);
    if (!box || *box == 0 || port <= 0 || port > 65535)
        return targets;
    if ((*box >> 24) != 127) {
        for (const Interface& i : interfaces) {
            // A host route (/32) or a point-to-point link has no network to broadcast to.
            if (i.netmask == 0 || i.netmask == 0xFFFFFFFFu || (i.address & i.netmask) != (*box & i.netmask))
                continue;
            const Target t{Ipv4Text((i.address & i.netmask) | ~i.netmask), port, true};
            // Two interfaces on the same network give the same broadcast address, and it is listed
            // once.
            if (std::find(targets.begin(), targets.end(), t) == targets.end())
                targets.push_back(t);
        }
    }
    // The box's own address comes last and is not a broadcast, so on its own it never makes Send
    // turn on SO_BROADCAST.
    targets.push_back({Ipv4Text(*box), port, false});
    return targets;
}

// Keeps addresses that are IPv4, up and not loopback, each with its mask converted by ntohl to
// host order. An interface with several IPv4 addresses gives one entry per address, and a failed
// getifaddrs gives an empty list.
std::vector<CWakeOnLan::Interface> CWakeOnLan::LocalInterfaces()
{
    std::vector<Interface> list;
#if defined(Q_OS_UNIX)
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0)
        return list;
    for (const ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr || !a->ifa_netmask || a->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        const auto* mask = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask);
        list.push_back({ntohl(in->sin_addr.s_addr), ntohl(mask->sin_addr.s_addr)});
    }
    // The whole chain from getifaddrs is released here; the needed values were already copied into
    // list.
    freeifaddrs(all);
#endif
    return list;
}

std::optional<CWakeOnLan::Mac> CWakeOnLan::NeighbourMac(const QByteArray& tableText, const QString& ip)
{
    // "IP address  HW type  Flags  HW address  Mask  Device"; flags 0x0 is an entry still (or no
    // longer) resolved, whose address reads as zeros.
    const QList<QByteArray> lines = tableText.split('\n');
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QList<QByteArray> fields = lines[n].simplified().split(' ');
        if (fields.size() < 4 || QString::fromLatin1(fields[0]) != ip.trimmed())
            continue;
        bool ok = false;
        const uint flags = QString::fromLatin1(fields[2]).toUInt(&ok, 16);
        if (!ok || flags == 0)
            continue;
        if (const auto mac = ParseMac(QString::fromLatin1(fields[3])))
            return mac;
    }
    return std::nullopt;
}

// Reads at most 1 << 20 bytes (1 MiB) of the table. Where /proc/net/arp cannot be opened, as
// outside Linux, the result is none.
std::optional<CWakeOnLan::Mac> CWakeOnLan::ReadNeighbourMac(const QString& ip)
{
    QFile file(QStringLiteral("/proc/net/arp"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return NeighbourMac(file.read(1 << 20), ip);
}

// All targets share one UDP socket, which is closed at the end. SO_BROADCAST is requested only
// when the first broadcast target comes up, and again for a later one if that request failed. A
// target whose address does not parse is skipped, and a send counts only when sendto reports the
// whole packet length.
int CWakeOnLan::Send(const QByteArray& packet, const std::vector<Target>& targets)
{
    int sent = 0;
#if defined(Q_OS_UNIX)
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    const int on = 1;
    bool broadcastAllowed = false;
    for (const Target& t : targets) {
        if (t.broadcast && !broadcastAllowed)
            broadcastAllowed = ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
        const std::optional<quint32> address = Ipv4(t.address);
        if (!address)
            continue;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        // The cast to quint16 keeps its value because Targets only lets through ports 1 to 65535.
        to.sin_port = htons(static_cast<quint16>(t.port));
        to.sin_addr.s_addr = htonl(*address);
        if (::sendto(fd, packet.constData(), static_cast<size_t>(packet.size()), 0,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to) == packet.size())
            ++sent;
    }
    ::close(fd);
#endif
    return sent;
}
