/*
 * Converts between language tags, names and Qt languages, and picks tracks by language. Every
 * lookup goes through LanguageOf, which tries ISO codes first and then English and native names.
 * Tag turns the result into the terminologic three-letter code, so tracks and preferences are
 * compared in that one form. Bibliographic adds the other ISO 639-2 spelling for the engine, and
 * OwnName finds a native name without a country for display.
 */
#include "player/CTrackLanguages.h"

#include "res/CStringTable.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QLocale::Language LanguageOf(const QString& text)
{
    // Case and surrounding spaces are ignored; empty text means no language.
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return QLocale::AnyLanguage;
    const QLocale::Language byCode = QLocale::codeToLanguage(t, QLocale::ISO639Part1 | QLocale::ISO639Part2);
    if (byCode != QLocale::AnyLanguage)
        return byCode;
    // Names, English or native: "German", "Deutsch".
    for (int l = QLocale::Abkhazian; l <= QLocale::LastLanguage; ++l) {
        const auto language = static_cast<QLocale::Language>(l);
        if (QLocale::languageToString(language).toLower() == t)
            return language;
        const QLocale locale(language);
        // QLocale(language) may fall back to another language when Qt has no data for it. Only a
        // locale that kept the language has its native name trusted.
        if (locale.language() == language && locale.nativeLanguageName().toLower() == t)
            return language;
    }
    return QLocale::AnyLanguage;
}

// ISO 639-2/B differs from /T for a handful of languages; a stream may carry either.
QString Bibliographic(const QString& terminologic)
{
    // Only terminologic codes are keys, so a bibliographic tag passed in returns empty.
    static const char* const pairs[][2] = {{"deu", "ger"}, {"fra", "fre"}, {"nld", "dut"}, {"ces", "cze"},
                                           {"ell", "gre"}, {"fas", "per"}, {"zho", "chi"}, {"sqi", "alb"},
                                           {"hye", "arm"}, {"eus", "baq"}, {"mya", "bur"}, {"kat", "geo"},
                                           {"isl", "ice"}, {"mkd", "mac"}, {"msa", "may"}, {"mri", "mao"},
                                           {"ron", "rum"}, {"slk", "slo"}, {"bod", "tib"}, {"cym", "wel"}};
    for (const auto& pair : pairs) {
        if (terminologic == QLatin1String(pair[0]))
            return QString::fromLatin1(pair[1]);
    }
    return {};
}

// A language's name in its own words without a country: Qt names the language of its likeliest
// locale, which for English is "American English" and would tell a British listener the wrong
// thing. The name most of the language's locales share is the plain one.
QString OwnName(QLocale::Language language)
{
    QHash<QString, int> counts;
    QString best;
    for (const QLocale& locale :
         QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString name = locale.nativeLanguageName();
        if (name.isEmpty())
            continue;
        // Ties keep the name seen first, because only a strictly larger count replaces it. For
        // names A, B, B, best is A after the first, stays A at B's count of 1, and becomes B at
        // count 2.
        const int count = ++counts[name];
        if (best.isEmpty() || count > counts.value(best))
            best = name;
    }
    return best;
}

} // namespace

QString CTrackLanguages::LanguageName(const QString& tag)
{
    const QLocale::Language language = LanguageOf(tag);
    // QLocale::C names no real language, so it is treated like an unknown tag.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return {};
    const QLocale locale(language);
    QString name = OwnName(language);
    if (name.isEmpty())
        name = QLocale::languageToString(language);
    if (!name.isEmpty())
        name[0] = locale.toUpper(name.left(1)).at(0);
    return name;
}

QString CTrackLanguages::Tag(const QString& text)
{
    const QLocale::Language language = LanguageOf(text);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return {};
    // Always the terminologic form, so "ger", "deu" and "German" all give "deu".
    return QLocale::languageToCode(language, QLocale::ISO639Part2T);
}

QString CTrackLanguages::Label(const CTrackElement& track, int number)
{
    QString name = LanguageName(track.language);
    // A language Qt does not know gets the numbered label instead of an empty entry.
    if (name.isEmpty())
        name = CStringTable::Get(CStringTable::IDS_TRACK_NUMBER).arg(number);
    // Description is checked before teletext, so a track flagged as both is labelled a
    // description.
    if (track.audioDescription)
        return CStringTable::Get(CStringTable::IDS_TRACK_DESCRIPTION).arg(name);
    if (track.teletext)
        return CStringTable::Get(CStringTable::IDS_TRACK_TELETEXT).arg(name);
    return name;
}

QString CTrackLanguages::ListText(const QStringList& tags)
{
    return tags.join(QLatin1String(", "));
}

QStringList CTrackLanguages::ParseList(const QString& text)
{
    QStringList tags;
    // Commas, semicolons and whitespace all separate, and runs of them count as one.
    for (const QString& word :
         text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        // Each word is normalised before the repeat check, so "German, deu" collapses to one
        // "deu".
        const QString tag = Tag(word);
        if (!tag.isEmpty() && !tags.contains(tag))
            tags << tag;
    }
    return tags;
}

QStringList CTrackLanguages::DefaultAudio(const QLocale& system)
{
    QStringList tags;
    // The C locale names no language, leaving English alone.
    const QString own = system.language() == QLocale::C
                            ? QString()
                            : QLocale::languageToCode(system.language(), QLocale::ISO639Part2T);
    if (!own.isEmpty())
        tags << own;
    // English is added only once, so an English system yields just "eng".
    if (!tags.contains(QLatin1String("eng")))
        tags << QStringLiteral("eng");
    return tags;
}

QStringList CTrackLanguages::EngineList(const QStringList& tags)
{
    QStringList out;
    for (const QString& tag : tags) {
        out << tag;
        // The bibliographic form follows its partner at once, keeping the order: "deu", "eng"
        // becomes "deu", "ger", "eng".
        const QString other = Bibliographic(tag);
        if (!other.isEmpty())
            out << other;
    }
    return out;
}

int CTrackLanguages::NextId(const CTrackListElement& list, bool withOff)
{
    QList<int> ids;
    for (const CTrackElement& track : list.tracks)
        ids << track.id;
    if (withOff)
        ids << -1;
    if (ids.isEmpty())
        return -1;
    const qsizetype at = ids.indexOf(list.current);
    // With ids 3, 4, -1 and current 4 the next is -1, then 3. A current id not in the list gives
    // index -1, and -1 + 1 picks the first.
    return ids[(at + 1) % ids.size()]; // not found (-1) starts at the first
}

int CTrackLanguages::PlainInsteadOfDescription(const CTrackListElement& list)
{
    const CTrackElement* current = nullptr;
    for (const CTrackElement& track : list.tracks) {
        if (track.id == list.current)
            current = &track;
    }
    // Nothing to replace unless the track in use is a description.
    if (current == nullptr || !current->audioDescription)
        return -1;
    const QString tag = Tag(current->language);
    for (const CTrackElement& track : list.tracks) {
        // Languages are compared through Tag, so a plain "ger" track replaces a "deu" description.
        // When both languages are unknown, both tags are empty and they match.
        if (!track.audioDescription && Tag(track.language) == tag)
            return track.id;
    }
    return -1;
}

int CTrackLanguages::Preferred(const CTrackListElement& list, const QStringList& preferred)
{
    // Preference order outranks track order: with preferences eng then deu and tracks deu then
    // eng, the eng track wins. A preference word that names no language gives an empty tag and
    // matches nothing.
    for (const QString& wanted : preferred) {
        const QString tag = Tag(wanted);
        for (const CTrackElement& track : list.tracks) {
            if (!tag.isEmpty() && !track.audioDescription && Tag(track.language) == tag)
                return track.id;
        }
    }
    return -1;
}
