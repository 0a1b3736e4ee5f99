#pragma once

#include <QList>
#include <QString>

// One sound or subtitle track of the stream that plays, as the engine reports it.
struct CTrackElement
{
    int id = -1;         // the engine's id; -1 is "off" for subtitles
    QString language;    // the stream's ISO 639-2 tag, lower case ("deu", "ger", "eng"); empty unknown
    QString description; // the stream's own words for it, if any
    bool audioDescription = false; // spoken description of the picture for the visually impaired
    bool teletext = false;         // teletext subtitles rather than DVB subtitles

    bool operator==(const CTrackElement&) const = default;
};

// The tracks of one kind and the one in use (-1 none, or subtitles off).
struct CTrackListElement
{
    QList<CTrackElement> tracks;
    int current = -1;

    bool operator==(const CTrackListElement&) const = default;
};
