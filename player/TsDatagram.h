#pragma once

#include <cstddef>
#include <cstdint>

namespace TsDatagram {

constexpr size_t kPacket = 188;
constexpr uint8_t kSync = 0x47;

// Where the transport stream packets of a datagram lie: the whole datagram when it starts with a
// packet, else after an RTP version 2 header (fixed part, contributing sources, optional
// extension) and before its padding. False for a datagram that is neither or is cut short.
inline bool PacketSpan(const uint8_t* data, size_t size, size_t& begin, size_t& end)
{
    begin = 0;
    end = size;
    if (size == 0)
        return false;
    if (data[0] == kSync)
        return true;
    if (size < 12 || (data[0] & 0xC0) != 0x80)
        return false;
    begin = 12 + 4 * static_cast<size_t>(data[0] & 0x0F);
    if ((data[0] & 0x10) != 0) {
        if (begin + 4 > size)
            return false;
        begin += 4 + 4 * ((static_cast<size_t>(data[begin + 2]) << 8) | data[begin + 3]);
    }
    if ((data[0] & 0x20) != 0) {
        const size_t padding = data[size - 1];
        if (padding > size)
            return false;
        end = size - padding;
    }
    return true;
}

} // namespace TsDatagram
