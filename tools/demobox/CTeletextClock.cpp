#include "CTeletextClock.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kPmtPid = 0x100;
constexpr int kTeletextPid = 0x200;
constexpr int kRow = 20; // the subtitle's row, near the bottom of the page

// Teletext sends each byte's lowest bit first; the PES carries them the other way round.
uint8_t Reversed(uint8_t b)
{
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Hamming 8/4 code of a nibble, protection bits included.
uint8_t Hamming(int nibble)
{
    static constexpr std::array<uint8_t, 16> codes{0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                                   0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};
    return codes[static_cast<size_t>(nibble & 0x0F)];
}

// A character with odd parity in its top bit.
uint8_t Odd(char c)
{
    auto b = static_cast<uint8_t>(c & 0x7F);
    int ones = 0;
    for (int i = 0; i < 7; ++i)
        ones += (b >> i) & 1;
    return static_cast<uint8_t>(ones % 2 == 0 ? b | 0x80 : b);
}

// One teletext packet (row `row` of `magazine`) as a PES data unit of subtitle data.
void AddPacket(Bytes& pes, int magazine, int row, const Bytes& data)
{
    pes.push_back(0x03); // EBU teletext subtitle data
    pes.push_back(0x2C);
    pes.push_back(0xC0 | 0x20 | 0x07); // first field, line 7
    pes.push_back(0xE4);               // framing code, as carried
    pes.push_back(Reversed(Hamming((magazine & 7) | ((row & 1) << 3))));
    pes.push_back(Reversed(Hamming(row >> 1)));
    for (size_t i = 0; i < 40; ++i)
        pes.push_back(Reversed(i < data.size() ? data[i] : Odd(' ')));
}

// Row 0 of a page: its number, "erase page" and "subtitle" set, and a header line of text.
Bytes Header(int page, bool subtitle)
{
    Bytes d(40, Odd(' '));
    d[0] = Hamming(page & 0x0F);
    d[1] = Hamming((page >> 4) & 0x0F);
    d[2] = Hamming(0);
    d[3] = Hamming(0x08); // C4, erase page
    d[4] = Hamming(0);
    d[5] = Hamming(subtitle ? 0x08 : 0); // C6, subtitle
    d[6] = Hamming(0x01);                // C7, suppress header
    d[7] = Hamming(0);
    return d;
}

Bytes Text(const QByteArray& words)
{
    // Centred in a box of its own, as subtitles are: start box twice, the words, end box.
    Bytes d;
    const int width = static_cast<int>(words.size()) + 4;
    const int left = (40 - width) / 2;
    for (int i = 0; i < left; ++i)
        d.push_back(Odd(' '));
    d.push_back(Odd(0x0B));
    d.push_back(Odd(0x0B));
    for (char c : words)
        d.push_back(Odd(c));
    d.push_back(Odd(0x0A));
    d.push_back(Odd(0x0A));
    return d;
}

void Stamp(Bytes& out, int64_t pts)
{
    out.push_back(static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0E)));
    out.push_back(static_cast<uint8_t>(pts >> 22));
    out.push_back(static_cast<uint8_t>(0x01 | ((pts >> 14) & 0xFE)));
    out.push_back(static_cast<uint8_t>(pts >> 7));
    out.push_back(static_cast<uint8_t>(0x01 | ((pts << 1) & 0xFE)));
}

// MPEG-2's CRC-32 of a section.
uint32_t Crc(const Bytes& s)
{
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t b : s) {
        crc ^= static_cast<uint32_t>(b) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
    }
    return crc;
}

Bytes Section(uint8_t table, const Bytes& body)
{
    const size_t length = 5 + body.size() + 4;
    Bytes s(3 + length);
    s[0] = table;
    s[1] = static_cast<uint8_t>(0xB0 | (length >> 8));
    s[2] = static_cast<uint8_t>(length);
    s[4] = 1;    // the programme, or the stream's id
    s[5] = 0xC1; // version 0, current
    std::copy(body.begin(), body.end(), s.begin() + 8);
    const uint32_t crc = Crc(Bytes(s.begin(), s.end() - 4));
    for (size_t i = 0; i < 4; ++i)
        s[s.size() - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return s;
}

// `payload` cut into transport stream packets of `pid`, the last one padded by its adaptation field.
void Packets(QByteArray& out, int pid, const Bytes& payload, uint8_t& counter, bool section)
{
    Bytes data = payload;
    if (section)
        data.insert(data.begin(), 0); // pointer field
    size_t at = 0;
    bool first = true;
    while (at < data.size()) {
        std::array<uint8_t, 188> p{};
        p[0] = 0x47;
        p[1] = static_cast<uint8_t>((first ? 0x40 : 0) | (pid >> 8));
        p[2] = static_cast<uint8_t>(pid);
        const size_t left = data.size() - at;
        size_t start = 4;
        if (left < 184) {
            const size_t fill = 184 - left; // adaptation field, its length byte included
            p[3] = static_cast<uint8_t>(0x30 | (counter & 0x0F));
            p[4] = static_cast<uint8_t>(fill - 1);
            if (fill > 1) {
                p[5] = 0;
                std::fill(p.begin() + 6, p.begin() + 4 + static_cast<std::ptrdiff_t>(fill), 0xFF);
            }
            start = 4 + fill;
        } else {
            p[3] = static_cast<uint8_t>(0x10 | (counter & 0x0F));
        }
        const size_t n = 188 - start;
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(at),
                  data.begin() + static_cast<std::ptrdiff_t>(at + n),
                  p.begin() + static_cast<std::ptrdiff_t>(start));
        at += n;
        counter = static_cast<uint8_t>((counter + 1) & 0x0F);
        first = false;
        out.append(reinterpret_cast<const char*>(p.data()), 188);
    }
}

} // namespace

QByteArray CTeletextClock::Build(int seconds, const Page* pages, int count)
{
    QByteArray out;
    uint8_t patCounter = 0;
    uint8_t pmtCounter = 0;
    uint8_t ttxCounter = 0;
    const Bytes pat =
        Section(0x00, {0, 1, static_cast<uint8_t>(0xE0 | (kPmtPid >> 8)), static_cast<uint8_t>(kPmtPid)});
    Bytes descriptor{0x56, static_cast<uint8_t>(5 * count)};
    for (int i = 0; i < count; ++i) {
        const int magazine = (pages[i].number >> 8) & 7;
        descriptor.insert(descriptor.end(), pages[i].language, pages[i].language + 3);
        descriptor.push_back(static_cast<uint8_t>((0x02 << 3) | magazine)); // subtitle page
        descriptor.push_back(static_cast<uint8_t>(pages[i].number & 0xFF));
    }
    Bytes pmtBody{static_cast<uint8_t>(0xE0 | (kTeletextPid >> 8)),
                  static_cast<uint8_t>(kTeletextPid),
                  0xF0,
                  0,
                  0x06,
                  static_cast<uint8_t>(0xE0 | (kTeletextPid >> 8)),
                  static_cast<uint8_t>(kTeletextPid),
                  0xF0,
                  static_cast<uint8_t>(descriptor.size())};
    pmtBody.insert(pmtBody.end(), descriptor.begin(), descriptor.end());
    const Bytes pmt = Section(0x02, pmtBody);

    for (int second = 0; second < seconds; ++second) {
        Packets(out, 0, pat, patCounter, true);
        Packets(out, kPmtPid, pmt, pmtCounter, true);
        Bytes units{0x10}; // EBU data
        for (int i = 0; i < count; ++i) {
            const int magazine = (pages[i].number >> 8) & 7;
            AddPacket(units, magazine, 0, Header(pages[i].number & 0xFF, true));
            const QByteArray words = QByteArray(pages[i].words) + QByteArrayLiteral(" ") +
                                     QByteArray::number(second / 60).rightJustified(2, '0') + ':' +
                                     QByteArray::number(second % 60).rightJustified(2, '0');
            AddPacket(units, magazine, kRow, Text(words));
            // A header of no page ends the one before: a receiver shows a page once it is complete.
            AddPacket(units, magazine, 0, Header(0xFF, false));
        }
        // The PES fills whole transport packets: 45 bytes of header, then units of 46 bytes.
        while ((45 + units.size()) % 184 != 0) {
            units.push_back(0xFF); // stuffing
            units.push_back(0x2C);
            units.insert(units.end(), 44, 0xFF);
        }
        Bytes pes{0, 0, 1, 0xBD, 0, 0, 0x84, 0x80, 0x24};
        Stamp(pes, 90000 + int64_t{second} * 90000);
        pes.insert(pes.end(), 31, 0xFF);
        pes.insert(pes.end(), units.begin(), units.end());
        const size_t length = pes.size() - 6;
        pes[4] = static_cast<uint8_t>(length >> 8);
        pes[5] = static_cast<uint8_t>(length);
        Packets(out, kTeletextPid, pes, ttxCounter, false);
    }
    return out;
}

bool CTeletextClock::Write(const QString& path, int seconds, const Page* pages, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = Build(seconds, pages, count);
    return file.write(data) == data.size();
}
