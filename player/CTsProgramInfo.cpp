#include "player/CTsProgramInfo.h"

#include "player/TsDatagram.h"

#include <cctype>

namespace {

constexpr size_t kTsPacket = TsDatagram::kPacket;
constexpr uint8_t kTsSync = TsDatagram::kSync;

// The sections' CRC (MPEG-2: polynomial 0x04C11DB7, no reflection); over a whole section, CRC
// included, it is zero. A datagram damaged on the way must not replace a good map with nonsense.
bool CrcHolds(const uint8_t* s, size_t size)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(s[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
    }
    return crc == 0;
}

} // namespace

void CTsProgramInfo::Process(const uint8_t* data, size_t size)
{
    size_t begin = 0;
    size_t end = 0;
    if (!TsDatagram::PacketSpan(data, size, begin, end))
        return;
    for (size_t at = begin; at + kTsPacket <= end && data[at] == kTsSync; at += kTsPacket)
        Packet(data + at);
}

void CTsProgramInfo::Packet(const uint8_t* p)
{
    const int pid = ((p[1] & 0x1F) << 8) | p[2];
    if ((p[1] & 0x40) == 0 || (pid != 0 && pid != m_pmtPid))
        return; // only sections that start in this packet: the maps of a box fit in one
    const int control = (p[3] >> 4) & 0x03;
    if ((control & 0x01) == 0)
        return;
    size_t at = 4;
    if ((control & 0x02) != 0)
        at += 1 + static_cast<size_t>(p[4]);
    if (at >= kTsPacket)
        return;
    at += 1 + static_cast<size_t>(p[at]); // pointer field
    if (at + 3 > kTsPacket)
        return;
    const size_t length = static_cast<size_t>(((p[at + 1] & 0x0F) << 8) | p[at + 2]) + 3;
    if (at + length > kTsPacket || length < 12)
        return;
    const uint8_t* s = p + at;
    if (!CrcHolds(s, length))
        return;
    if (pid == 0 && s[0] == 0x00) {
        // The first programme other than the network information.
        for (size_t e = 8; e + 4 <= length - 4; e += 4) {
            const int program = (s[e] << 8) | s[e + 1];
            if (program != 0) {
                m_pmtPid = ((s[e + 2] & 0x1F) << 8) | s[e + 3];
                break;
            }
        }
    } else if (pid == m_pmtPid && s[0] == 0x02) {
        Section(s, length);
    }
}

void CTsProgramInfo::Section(const uint8_t* s, size_t size)
{
    const size_t end = size - 4; // the CRC
    size_t at = 12 + static_cast<size_t>(((s[10] & 0x0F) << 8) | s[11]);
    std::map<int, Stream> streams;
    while (at + 5 <= end) {
        const int pid = ((s[at + 1] & 0x1F) << 8) | s[at + 2];
        const size_t infoLength = static_cast<size_t>(((s[at + 3] & 0x0F) << 8) | s[at + 4]);
        size_t d = at + 5;
        const size_t dEnd = d + infoLength;
        if (dEnd > end)
            return; // a map that does not add up tells nothing
        Stream stream;
        while (d + 2 <= dEnd) {
            const uint8_t tag = s[d];
            const size_t length = s[d + 1];
            if (d + 2 + length > dEnd)
                return;
            if (tag == 0x0A && length >= 4) {
                for (size_t i = 0; i < 3; ++i)
                    stream.language += static_cast<char>(std::tolower(s[d + 2 + i]));
                stream.audioType = s[d + 5];
            }
            d += 2 + length;
        }
        if (d != dEnd)
            return;
        streams[pid] = stream;
        at = dEnd;
    }
    if (at != end)
        return;
    const std::lock_guard lock(m_mutex);
    m_streams = std::move(streams);
}

std::map<int, CTsProgramInfo::Stream> CTsProgramInfo::Streams() const
{
    const std::lock_guard lock(m_mutex);
    return m_streams;
}
