// The programme map as the relay reads it: languages and the audio description by PID, from plain
// transport stream or RTP, and broken maps that must never take the relay's thread down.
#include "player/CTsProgramInfo.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kPmtPid = 0x1000;

struct Es
{
    uint8_t type;
    int pid;
    Bytes descriptors;
};

Bytes Language(const char* tag, uint8_t audioType)
{
    return {0x0A, 4, uint8_t(tag[0]), uint8_t(tag[1]), uint8_t(tag[2]), audioType};
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// MPEG-2's CRC-32, bit by bit.
uint32_t Crc(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = ((crc >> 31) ^ ((data[i] >> bit) & 1)) != 0;
            crc = (crc << 1) ^ (top ? 0x04C11DB7U : 0);
        }
    }
    return crc;
}

// Writes the CRC of the section that starts in `packet` where its length field puts it, as a
// sender would after writing whatever the section says.
void Seal(std::vector<uint8_t>& packet)
{
    const size_t at = 5 + packet[4];
    if (at + 3 > packet.size())
        return;
    const size_t end = at + 3 + (((packet[at + 1] & 0x0F) << 8) | packet[at + 2]);
    if (end > packet.size() || end < at + 4)
        return;
    const uint32_t crc = Crc(packet.data() + at, end - 4 - at);
    for (int i = 0; i < 4; ++i)
        packet[end - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

// A section's head and body; the length field counts what follows it, CRC included.
Bytes Section(uint8_t table, uint16_t id, uint8_t version, const Bytes& body)
{
    const size_t length = 5 + body.size() + 4;
    Bytes s{table,
            uint8_t(0xB0 | (length >> 8)),
            uint8_t(length),
            uint8_t(id >> 8),
            uint8_t(id),
            uint8_t(0xC1 | (version << 1)),
            0,
            0};
    s = s + body;
    const uint32_t crc = Crc(s.data(), s.size());
    return s + Bytes{uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
}

Bytes Pat(int pmtPid)
{
    // The network information comes first, as on a broadcast.
    return Section(0x00, 1, 0, {0, 0, 0xE0, 0x10, 0, 1, uint8_t(0xE0 | (pmtPid >> 8)), uint8_t(pmtPid)});
}

Bytes Pmt(const std::vector<Es>& streams, uint8_t version = 0, const Bytes& programInfo = {})
{
    Bytes body{0xE1, 0x00, uint8_t(0xF0 | (programInfo.size() >> 8)), uint8_t(programInfo.size())};
    body = body + programInfo;
    for (const Es& e : streams) {
        body = body + Bytes{e.type, uint8_t(0xE0 | (e.pid >> 8)), uint8_t(e.pid),
                            uint8_t(0xF0 | (e.descriptors.size() >> 8)), uint8_t(e.descriptors.size())};
        body = body + e.descriptors;
    }
    return Section(0x02, 1, version, body);
}

// One packet that starts `section` on `pid`.
Bytes Packet(int pid, const Bytes& section)
{
    Bytes p(188, 0xFF);
    p[0] = 0x47;
    p[1] = uint8_t(0x40 | (pid >> 8));
    p[2] = uint8_t(pid);
    p[3] = 0x10;
    p[4] = 0; // pointer field
    std::copy(section.begin(), section.end(), p.begin() + 5);
    return p;
}

// A box's service: picture, German and English sound, a German description, DVB subtitles, and
// a sound track whose language descriptor is empty.
const std::vector<Es> kService = {
    {0x1B, 0x100, {}},
    {0x03, 0x101, Bytes{0x52, 1, 0x11} + Language("ger", 0)}, // another descriptor before it
    {0x03, 0x102, Language("ENG", 1)},
    {0x03, 0x103, Language("deu", 3)},
    {0x06, 0x104, {0x59, 8, 'd', 'e', 'u', 0x10, 0, 1, 0, 1}},
    {0x03, 0x105, {0x0A, 0}},
};

std::map<int, CTsProgramInfo::Stream> ServiceStreams()
{
    return {{0x100, {}},         {0x101, {"ger", 0}}, {0x102, {"eng", 1}},
            {0x103, {"deu", 3}}, {0x104, {}},         {0x105, {}}};
}

Bytes Datagram(const Bytes& head, const std::vector<Bytes>& packets)
{
    Bytes d = head;
    for (const Bytes& p : packets)
        d = d + p;
    return d;
}

TEST(TsProgramInfo, ReadsLanguagesAndDescriptionInEveryFraming)
{
    const Bytes rtp{0x80, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    // Two contributing sources and a one-word header extension.
    const Bytes rtpExtended =
        Bytes{0x92, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1} + Bytes(8, 0) + Bytes{0xBE, 0xDE, 0, 1, 1, 2, 3, 4};
    struct Case
    {
        const char* what;
        Bytes head;
    };
    const Case cases[] = {{"plain", {}}, {"RTP", rtp}, {"RTP with sources and extension", rtpExtended}};
    for (const Case& c : cases) {
        CTsProgramInfo info;
        const Bytes d =
            Datagram(c.head, {Packet(0, Pat(kPmtPid)),
                              Packet(kPmtPid, Pmt(kService, 0, {0x09, 4, 0x0B, 0x00, 0xE1, 0x23})),
                              Packet(0x101, {})});
        info.Process(d.data(), d.size());
        EXPECT_EQ(info.Streams(), ServiceStreams()) << c.what;
    }
}

TEST(TsProgramInfo, FollowsTheAnnouncedMapOnly)
{
    CTsProgramInfo info;
    // A map before the association table says where it is, or on another PID, is not ours.
    const Bytes early = Packet(kPmtPid, Pmt(kService));
    info.Process(early.data(), early.size());
    EXPECT_TRUE(info.Streams().empty());

    const Bytes pat = Packet(0, Pat(kPmtPid));
    info.Process(pat.data(), pat.size());
    const Bytes elsewhere = Packet(0x1001, Pmt(kService));
    info.Process(elsewhere.data(), elsewhere.size());
    EXPECT_TRUE(info.Streams().empty());

    info.Process(early.data(), early.size());
    EXPECT_EQ(info.Streams(), ServiceStreams());

    // A new version that drops the description replaces the map rather than adding to it.
    const Bytes next = Packet(kPmtPid, Pmt({kService[0], kService[1]}, 1));
    info.Process(next.data(), next.size());
    EXPECT_EQ(info.Streams(), (std::map<int, CTsProgramInfo::Stream>{{0x100, {}}, {0x101, {"ger", 0}}}));

    // A channel change moves the map.
    const Bytes moved = Packet(0, Pat(0x1100));
    const Bytes newMap = Packet(0x1100, Pmt({{0x03, 0x201, Language("tur", 0)}}));
    info.Process(moved.data(), moved.size());
    info.Process(newMap.data(), newMap.size());
    EXPECT_EQ(info.Streams(), (std::map<int, CTsProgramInfo::Stream>{{0x201, {"tur", 0}}}));
}

// Every buffer is exactly as long as the datagram, so a read past its end shows under ASan.
TEST(TsProgramInfo, BrokenInputNeverCrashesNorSpoilsTheMap)
{
    const Bytes pat = Packet(0, Pat(kPmtPid));
    const Bytes pmt = Packet(kPmtPid, Pmt(kService));
    const Bytes both = pat + pmt;

    // Cut anywhere, in either framing.
    for (const Bytes& head : {Bytes{}, Bytes{0x80, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, Bytes{0x9F, 33}}) {
        const Bytes whole = head + both;
        for (size_t n = 0; n <= whole.size(); ++n) {
            CTsProgramInfo info;
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            info.Process(cut.data(), cut.size());
            if (n < whole.size()) {
                EXPECT_TRUE(info.Streams().empty()) << n;
            }
        }
    }

    // Lengths that point past the packet, the section or the stream's entry, in maps whose CRC
    // holds: such a map is not taken, and the one before it stands.
    struct Case
    {
        const char* what;
        size_t at; // in the map's packet
        uint8_t value;
        bool seal;
    };
    const size_t section = 5;
    const Case cases[] = {
        {"pointer field past the packet", 4, 183, false},
        {"pointer field at the end", 4, 180, false},
        {"section longer than the packet", section + 1, 0xBF, true},
        {"section shorter than its head", section + 2, 3, true},
        {"section ends inside a stream's entry", section + 2, 12 + 5 + 3, true},
        {"programme information past the section", section + 10, 0xFF, true},
        {"stream information past the section", section + 12 + 3, 0xFF, true},
        {"descriptor past its stream's entry", section + 12 + 5 + 5 + 3 + 1, 0xFF, true},
        {"descriptor short of its stream's entry", section + 12 + 5 + 5 + 3 + 1, 0x03, true},
        // Damaged on the way: a language changed, the CRC no longer holds.
        {"damaged language", section + 12 + 5 + 5 + 3 + 2, 'f', false},
    };
    for (const Case& c : cases) {
        CTsProgramInfo info;
        info.Process(both.data(), both.size());
        Bytes broken = pmt;
        broken[c.at] = c.value;
        if (c.seal)
            Seal(broken);
        info.Process(broken.data(), broken.size());
        EXPECT_EQ(info.Streams(), ServiceStreams()) << c.what;
    }

    // An adaptation field that fills the packet leaves no room for a section.
    {
        CTsProgramInfo info;
        info.Process(pat.data(), pat.size());
        Bytes p = pmt;
        p[3] = 0x30;
        p[4] = 183;
        info.Process(p.data(), p.size());
        p[4] = 255;
        info.Process(p.data(), p.size());
        EXPECT_TRUE(info.Streams().empty());
    }

    // Random damage to the map, bounded and reproducible.
    std::mt19937 random(20261212);
    for (int round = 0; round < 3000; ++round) {
        CTsProgramInfo info;
        info.Process(pat.data(), pat.size());
        Bytes p = pmt;
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            p[4 + random() % 184] = static_cast<uint8_t>(random());
        Seal(p); // past the CRC, to the reading of the lengths
        info.Process(p.data(), p.size());
        for (const auto& [pid, stream] : info.Streams()) {
            EXPECT_LE(pid, 0x1FFF);
            EXPECT_LE(stream.language.size(), 3u);
        }
    }
}

} // namespace
