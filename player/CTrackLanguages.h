#pragma once

#include "player/CTrackElement.h"

#include <QLocale>
#include <QString>
#include <QStringList>

// Names and choices of tracks by language, without the engine: what a track is called in the
// track choice, how the preferred languages are written in the settings, and which track the
// cycling key moves to.
class CTrackLanguages final
{
public:
    CTrackLanguages() = delete;

    // The language of an ISO 639-2 tag (bibliographic "ger" or terminologic "deu" alike, or a
    // two-letter code) in its own words, capitalised ("Deutsch", "English"); empty when the tag
    // names no language Qt knows.
    static QString LanguageName(const QString& tag);
    // The terminologic three-letter tag of a language named by either ISO 639-2 tag, by a
    // two-letter code, or by its name in English or in its own words; empty when none.
    static QString Tag(const QString& text);
    // What the track choice says for a track; `number` counts from 1 and names a track whose
    // language is unknown.
    static QString Label(const CTrackElement& track, int number);

    // The settings' text of an ordered list of languages ("deu, eng") and back. Unknown words
    // are dropped, as are repeats; "off" or an empty text is an empty list.
    static QString ListText(const QStringList& tags);
    static QStringList ParseList(const QString& text);
    // What a new user prefers: the system's language, then English.
    static QStringList DefaultAudio(const QLocale& system);
    // Tags as the engine's language options take them: both ISO 639-2 forms where they differ, so
    // that a stream tagged "ger" matches a preference for "deu".
    static QStringList EngineList(const QStringList& tags);

    // The id after `current` in `list`, wrapping; subtitles pass through "off" (-1) after the last.
    static int NextId(const CTrackListElement& list, bool withOff);
    // The track of `list` that the preferences choose when the engine picked `current`: the
    // engine does not know that a description track is not what a listener who did not ask for
    // it wants, so a plain track of the same language wins over it. -1 when `current` stands.
    static int PlainInsteadOfDescription(const CTrackListElement& list);
    // The track of the most preferred language in `list` (never an audio description), or -1.
    static int Preferred(const CTrackListElement& list, const QStringList& preferred);
};
