#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

// Waking a box in standby: the magic packet for its hardware address, where it goes, and where
// the hardware address is learnt (the system's neighbour table, once the box has answered).
class CWakeOnLan final
{
public:
    using Mac = std::array<quint8, 6>;
    static constexpr int kDefaultPort = 9;

    // "AA:BB:CC:DD:EE:FF" or with dashes, either case; none for anything else or all zeros.
    static std::optional<Mac> ParseMac(const QString& text);
    static QString MacText(const Mac& mac);

    // Six 0xFF bytes, then the hardware address sixteen times: 102 bytes.
    static QByteArray MagicPacket(const Mac& mac);

    // An IPv4 interface of this computer, in host byte order.
    struct Interface
    {
        quint32 address = 0;
        quint32 netmask = 0;
    };
    struct Target
    {
        QString address;
        int port = kDefaultPort;
        bool broadcast = false;
        bool operator==(const Target&) const = default;
    };
    // Where the packet goes: the broadcast address of each of this computer's networks that holds
    // the box (a box asleep answers no address lookup, so the whole network must hear it), then
    // the box's own address. A box on loopback gets only its own address, and nothing is sent
    // for an address that is not IPv4.
    static std::vector<Target> Targets(const QString& boxAddress, int port,
                                       const std::vector<Interface>& interfaces);
    static std::vector<Interface> LocalInterfaces();

    // The hardware address of `ip` in the text of the neighbour table (/proc/net/arp); none when
    // the entry is missing or incomplete.
    static std::optional<Mac> NeighbourMac(const QByteArray& tableText, const QString& ip);
    static std::optional<Mac> ReadNeighbourMac(const QString& ip);

    // Sends the packet to every target; how many took it.
    static int Send(const QByteArray& packet, const std::vector<Target>& targets);
};
