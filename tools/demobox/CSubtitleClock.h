#pragma once

#include <QByteArray>
#include <QString>

// Bitmap subtitles for the demo box's streams: one picture a second showing the stream's minutes
// and seconds, written as a presentation graphics (.sup) file that ffmpeg reads, decodes and
// encodes again as DVB subtitles into the transport stream. Text subtitles would not do: DVB
// subtitles are pictures, and ffmpeg's encoder takes only pictures.
namespace CSubtitleClock {

// The display sets of `seconds` seconds, one a second from 0, for a picture of width x height.
QByteArray Build(int seconds, int width, int height);
// Writes Build(...) to `path`; false when it cannot.
bool Write(const QString& path, int seconds, int width, int height);

} // namespace CSubtitleClock
