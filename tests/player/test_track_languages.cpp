// What the track choice calls a track, how the preferred languages are written in the settings and
// which track they choose: no engine, no display.
#include "player/CTrackLanguages.h"
#include "res/CStringTable.h"

#include <gtest/gtest.h>

namespace {

CTrackElement Track(int id, const char* language, bool description = false, bool teletext = false)
{
    CTrackElement t;
    t.id = id;
    t.language = QString::fromLatin1(language);
    t.audioDescription = description;
    t.teletext = teletext;
    return t;
}

// A box's usual service: German and English sound, a German description, an untagged track.
CTrackListElement Tracks(int current)
{
    CTrackListElement list;
    list.tracks = {Track(10, "ger"), Track(11, "eng"), Track(12, "deu", true), Track(13, "")};
    list.current = current;
    return list;
}

TEST(TrackLanguages, TrackLabels)
{
    struct Case
    {
        CTrackElement track;
        QString label;
    };
    const QString deutsch = QStringLiteral("Deutsch");
    const Case cases[] = {
        // Both ISO 639-2 forms a stream may carry, and any case.
        {Track(1, "deu"), deutsch},
        {Track(1, "ger"), deutsch},
        {Track(1, "GER"), deutsch},
        {Track(1, "eng"), QStringLiteral("English")},
        {Track(1, "tur"), QStringLiteral("Türkçe")},
        {Track(1, "rus"), QStringLiteral("Русский")},
        {Track(1, "fre"), QStringLiteral("Français")},
        // Unknown, reserved or missing tags are numbered rather than shown raw or left blank.
        {Track(4, ""), CStringTable::Get(CStringTable::IDS_TRACK_NUMBER).arg(4)},
        {Track(4, "xyz"), CStringTable::Get(CStringTable::IDS_TRACK_NUMBER).arg(4)},
        {Track(4, "qaa"), CStringTable::Get(CStringTable::IDS_TRACK_NUMBER).arg(4)},
        {Track(4, "und"), CStringTable::Get(CStringTable::IDS_TRACK_NUMBER).arg(4)},
        // The description must be told apart from the plain track of the same language.
        {Track(1, "ger", true), CStringTable::Get(CStringTable::IDS_TRACK_DESCRIPTION).arg(deutsch)},
        {Track(2, "", true), CStringTable::Get(CStringTable::IDS_TRACK_DESCRIPTION)
                                 .arg(CStringTable::Get(CStringTable::IDS_TRACK_NUMBER).arg(2))},
        {Track(1, "deu", false, true), CStringTable::Get(CStringTable::IDS_TRACK_TELETEXT).arg(deutsch)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTrackLanguages::Label(c.track, c.track.id), c.label)
            << c.track.language.toStdString() << (c.track.audioDescription ? " description" : "");
    }
    EXPECT_NE(CTrackLanguages::Label(Track(1, "ger", true), 1), CTrackLanguages::Label(Track(2, "ger"), 2));
}

TEST(TrackLanguages, PreferredListText)
{
    struct Case
    {
        const char* text;
        QStringList tags;
    };
    const Case cases[] = {
        {"deu, eng", {"deu", "eng"}},
        // Either ISO form, two-letter codes and names in English or in their own words all name
        // the same language; a repeat keeps its first place.
        {"ger;English  Deutsch", {"deu", "eng"}},
        {"de,en,fr", {"deu", "eng", "fra"}},
        {"German Turkish русский", {"deu", "tur", "rus"}},
        {"fre fra French", {"fra"}},
        {"TUR, eng", {"tur", "eng"}},
        // Unknown words drop out without taking the others with them.
        {"xyz, eng, zz", {"eng"}},
        {"off", {}},
        {"", {}},
        {" , ; ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTrackLanguages::ParseList(QString::fromUtf8(c.text)), c.tags) << c.text;
        // What the form shows reads back as the same list.
        EXPECT_EQ(CTrackLanguages::ParseList(CTrackLanguages::ListText(c.tags)), c.tags) << c.text;
    }
    EXPECT_EQ(CTrackLanguages::ListText({"deu", "eng"}), QStringLiteral("deu, eng"));

    // The engine matches tags as written in the stream: a German preference must also reach a
    // stream tagged with the bibliographic form.
    EXPECT_EQ(CTrackLanguages::EngineList({"deu", "eng", "fra"}),
              QStringList({"deu", "ger", "eng", "fra", "fre"}));

    EXPECT_EQ(CTrackLanguages::DefaultAudio(QLocale(QLocale::German, QLocale::Germany)),
              QStringList({"deu", "eng"}));
    EXPECT_EQ(CTrackLanguages::DefaultAudio(QLocale(QLocale::English, QLocale::UnitedKingdom)),
              QStringList({"eng"}));
    EXPECT_EQ(CTrackLanguages::DefaultAudio(QLocale::c()), QStringList({"eng"}));
}

TEST(TrackLanguages, ChoosingTracks)
{
    // The most preferred language that the stream has wins, whichever ISO form either side uses;
    // a description is never chosen for a listener who did not pick it.
    struct Case
    {
        QStringList preferred;
        int id;
    };
    const Case cases[] = {
        {{"deu", "eng"}, 10},     {{"eng", "deu"}, 11}, {{"fra", "ger"}, 10}, {{"fra"}, -1}, {{}, -1},
        {{"xyz", "English"}, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTrackLanguages::Preferred(Tracks(-1), c.preferred), c.id)
            << c.preferred.join(',').toStdString();

    CTrackListElement onlyDescription;
    onlyDescription.tracks = {Track(5, "deu", true), Track(6, "eng")};
    EXPECT_EQ(CTrackLanguages::Preferred(onlyDescription, {"deu"}), -1);

    // The engine took the description by its language: the plain track of that language replaces
    // it; a plain track, no track or a description without a plain twin stand.
    EXPECT_EQ(CTrackLanguages::PlainInsteadOfDescription(Tracks(12)), 10);
    EXPECT_EQ(CTrackLanguages::PlainInsteadOfDescription(Tracks(11)), -1);
    EXPECT_EQ(CTrackLanguages::PlainInsteadOfDescription(Tracks(-1)), -1);
    EXPECT_EQ(CTrackLanguages::PlainInsteadOfDescription(onlyDescription), -1);
    onlyDescription.current = 5;
    EXPECT_EQ(CTrackLanguages::PlainInsteadOfDescription(onlyDescription), -1);
}

TEST(TrackLanguages, CyclingKey)
{
    struct Case
    {
        int current;
        bool withOff;
        int next;
    };
    const Case cases[] = {
        {10, false, 11}, {13, false, 10}, // wraps
        {-1, false, 10},                  // nothing chosen yet: the first
        {99, false, 10},                  // a track that went away: the first
        {13, true, -1},                   // subtitles pass through "off"
        {-1, true, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTrackLanguages::NextId(Tracks(c.current), c.withOff), c.next) << c.current << c.withOff;
    EXPECT_EQ(CTrackLanguages::NextId(CTrackListElement{}, false), -1);
    EXPECT_EQ(CTrackLanguages::NextId(CTrackListElement{}, true), -1);
}

} // namespace
