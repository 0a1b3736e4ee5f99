/*
 * Builds a presentation graphics stream with one display set per second, each a bitmap of the
 * elapsed "MM:SS" drawn from a built-in 5x7 font scaled four times, and can save it to a file.
 * Build draws the digits into a pixel buffer of colour indexes, reused and refilled each second.
 * RunLengths codes that buffer, and Segment wraps the composition, window, palette, object and end
 * segments, each stamped at that second's time. Write calls Build and saves the bytes.
 */
#include "CSubtitleClock.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kScale = 4;
constexpr int kGlyphW = 5;
constexpr int kGlyphH = 7;
constexpr int kBorder = 4;
// Ticks per second of the 90 kHz clock, so second i is stamped i*90000; second 3 gets 270000.
constexpr uint32_t kTicks = 90000;

// 5x7 digits and a colon, a row per byte, the leftmost pixel in bit 4.
constexpr std::array<std::array<uint8_t, kGlyphH>, 11> kGlyphs{{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},
}};

// Big-endian, and only the low 16 bits of value are kept.
void Put16(QByteArray& out, int value)
{
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

// Each segment is "PG", the presentation stamp and a decode stamp of zero (both big-endian
// 32-bit), the type byte, a 16-bit length and the data.
void Segment(QByteArray& out, uint32_t pts, uint8_t type, const QByteArray& data)
{
    out.append("PG");
    for (uint32_t stamp : {pts, uint32_t{0}}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(static_cast<char>((stamp >> shift) & 0xFF));
    }
    out.append(static_cast<char>(type));
    Put16(out, static_cast<int>(data.size()));
    out.append(data);
}

// Run-length coding of the format: colour 0 and long runs take an escape byte of 0.
QByteArray RunLengths(const std::vector<uint8_t>& pixels, int width, int height)
{
    QByteArray out;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width;) {
            const uint8_t colour = row[x];
            int run = 1;
            // A run stops at 16383, the most the 14-bit length field holds.
            while (x + run < width && row[x + run] == colour && run < 16383)
                ++run;
            // One or two pixels of a nonzero colour are cheaper as raw bytes. Longer runs are
            // escaped: 5 of colour 1 gives 00 85 01, 70 of colour 2 gives 00 C0 46 02, and 3 of
            // colour 0 gives 00 03.
            if (colour != 0 && run < 3) {
                out.append(QByteArray(run, static_cast<char>(colour)));
            } else {
                out.append('\0');
                const int flags = (colour != 0 ? 0x80 : 0) | (run >= 64 ? 0x40 : 0);
                if (run >= 64) {
                    out.append(static_cast<char>(flags | (run >> 8)));
                    out.append(static_cast<char>(run & 0xFF));
                } else {
                    out.append(static_cast<char>(flags | run));
                }
                if (colour != 0)
                    out.append(static_cast<char>(colour));
            }
            x += run;
        }
        // Two zero bytes end each row.
        out.append(QByteArray(2, '\0'));
    }
    return out;
}

} // namespace

namespace CSubtitleClock {

QByteArray Build(int seconds, int width, int height)
{
    const int text = 5; // "MM:SS"
    // Each glyph takes 6 font columns including a gap, and the last gap is dropped: w = 8 + 5*6*4
    // - 4 = 124 and h = 8 + 7*4 = 36.
    const int w = kBorder * 2 + text * (kGlyphW + 1) * kScale - kScale;
    const int h = kBorder * 2 + kGlyphH * kScale;
    // Centred across the picture: for a width of 720, x0 = (720-124)/2 = 298. The box sits 16 rows
    // from the top.
    const int x0 = (width - w) / 2;
    const int y0 = 16;
    QByteArray out;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int i = 0; i < seconds; ++i) {
        const uint32_t pts = static_cast<uint32_t>(i) * kTicks;
        // Minutes wrap at 100 so that two digits always suffice, and glyph 10 is the colon. For i
        // = 3725, minutes is 62 and the seconds are 05, giving "62:05".
        const int minutes = (i / 60) % 100;
        const int glyphs[text] = {minutes / 10, minutes % 10, 10, (i % 60) / 10, i % 10};
        // Colour 2 is the box behind the text, colour 1 the text.
        std::fill(pixels.begin(), pixels.end(), uint8_t{2});
        for (int g = 0; g < text; ++g) {
            const auto& glyph = kGlyphs[static_cast<size_t>(glyphs[g])];
            for (int gy = 0; gy < kGlyphH * kScale; ++gy) {
                for (int gx = 0; gx < kGlyphW * kScale; ++gx) {
                    // Row gy/4 and column gx/4 of the font pick the bit, with the leftmost pixel
                    // in bit 4, so each font pixel becomes a 4x4 block.
                    if ((glyph[static_cast<size_t>(gy / kScale)] >> (kGlyphW - 1 - gx / kScale)) & 1) {
                        const int px = kBorder + g * (kGlyphW + 1) * kScale + gx;
                        pixels[static_cast<size_t>((kBorder + gy) * w + px)] = 1;
                    }
                }
            }
        }
        QByteArray composition;
        Put16(composition, width);
        Put16(composition, height);
        composition.append('\x10');              // frame rate, unused
        // The composition number wraps every 65536 seconds.
        Put16(composition, i & 0xFFFF);          // composition number
        composition.append('\x80');              // a new epoch: each second stands alone
        composition.append(QByteArray(2, '\0')); // no palette-only update, palette 0
        composition.append('\x01');              // one object
        Put16(composition, 0);                   // object 0
        composition.append(QByteArray(2, '\0')); // window 0, not cropped
        Put16(composition, x0);
        Put16(composition, y0);
        Segment(out, pts, 0x16, composition);

        QByteArray window("\x01\x00", 2);
        Put16(window, x0);
        Put16(window, y0);
        Put16(window, w);
        Put16(window, h);
        Segment(out, pts, 0x17, window);

        // Y, Cr, Cb, alpha: opaque white text on a mostly opaque black box.
        static const char palette[] = {0,         0, 1,  char(235), char(128), char(128),
                                       char(255), 2, 16, char(128), char(128), char(224)};
        Segment(out, pts, 0x14, QByteArray(palette, sizeof palette));

        const QByteArray lengths = RunLengths(pixels, w, h);
        QByteArray object;
        Put16(object, 0);
        object.append('\0');   // version
        object.append('\xC0'); // first and last part
        // The 24-bit object length counts the run-length data plus the 4 bytes of width and
        // height.
        const int length = static_cast<int>(lengths.size()) + 4;
        object.append(static_cast<char>((length >> 16) & 0xFF));
        Put16(object, length & 0xFFFF);
        Put16(object, w);
        Put16(object, h);
        object.append(lengths);
        Segment(out, pts, 0x15, object);
        // An end segment with no data closes each display set.
        Segment(out, pts, 0x80, {});
    }
    return out;
}

bool Write(const QString& path, int seconds, int width, int height)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = Build(seconds, width, height);
    // True only when every byte was written and flushed; on failure the file may be left empty or
    // partly written.
    return file.write(data) == data.size() && file.flush();
}

} // namespace CSubtitleClock
