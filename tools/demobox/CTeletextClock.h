#pragma once

#include <QByteArray>
#include <QString>

// Teletext subtitles for the demo box's streams: pages that show the stream's minutes and seconds,
// one update a second, written as a small transport stream (programme map with its teletext
// descriptor, and the teletext PES) that ffmpeg reads and copies into the stream it sends. ffmpeg
// has no teletext encoder; the box writes the pages itself.
namespace CTeletextClock {

// A subtitle page: magazine and page number as broadcast (0x888 is page 888), its language.
struct Page
{
    int number;
    const char* language;
    const char* words; // before the clock, e.g. "Uhr"
};

// `seconds` seconds of the pages, an update each second from 0.
QByteArray Build(int seconds, const Page* pages, int count);
// Writes Build(...) to `path`; false when it cannot.
bool Write(const QString& path, int seconds, const Page* pages, int count);

} // namespace CTeletextClock
