#include "res/CKelvoLanguage.h"
#include "res/CStringTable.h"

#include <QRegularExpression>
#include <QTranslator>
#include <climits>
#include <gtest/gtest.h>
#include <string>

TEST(StringTable, TextsById)
{
    EXPECT_EQ(CStringTable::Get(128), QStringLiteral("Kelvo+"));
    EXPECT_EQ(CStringTable::Get(184), QStringLiteral("Broken Information"));
    EXPECT_EQ(CStringTable::Get(136), QStringLiteral("Refresh ")); // the trailing blank is part of it
    EXPECT_TRUE(CStringTable::Get(129).isEmpty());
}

TEST(StringTable, ResultTextPicksTheEntryOrUnknownError)
{
    const QString unknown = CStringTable::Get(CStringTable::IDS_UNKNOWN_ERROR);
    EXPECT_EQ(CStringTable::ResultText(197, 5, 198, 202), QStringLiteral("PIN Code error"));
    EXPECT_EQ(CStringTable::ResultText(197, 1, 198, 202), QStringLiteral("Start streaming failed"));
    EXPECT_EQ(CStringTable::ResultText(197, 6, 198, 202), unknown);
    EXPECT_EQ(CStringTable::ResultText(205, -4, 206, 210), unknown);
    EXPECT_EQ(CStringTable::ResultText(205, 4, 206, 210), QStringLiteral("Wrong value"));
    EXPECT_EQ(CStringTable::ResultText(205, INT_MAX, 206, 210), unknown);
}

// The language: one translator for every text of the table, chosen from the setting or the system.
class StringTableLanguage : public ::testing::Test
{
protected:
    void TearDown() override { CKelvoLanguage::Apply(QStringLiteral("en")); }
};

TEST_F(StringTableLanguage, GermanChosenTranslatesTheTableAndEnglishComesBack)
{
    ASSERT_TRUE(CKelvoLanguage::Apply(QStringLiteral("de")));
    EXPECT_EQ(CKelvoLanguage::Current(), QStringLiteral("de"));
    EXPECT_EQ(CStringTable::Get(CStringTable::IDS_CHANNEL), QStringLiteral("Sender"));
    EXPECT_EQ(CStringTable::Get(CStringTable::IDS_PROGRAM_GUIDE), QStringLiteral("Programmführer"));
    EXPECT_EQ(CStringTable::Get(CStringTable::IDS_CMD_NEXT_SERVICE), QStringLiteral("Nächster Sender"));
    EXPECT_EQ(CStringTable::Get(CStringTable::IDS_REFRESH), QStringLiteral("Neu laden "));
    // Failures go through the same lookup, the unknown code's fallback included.
    EXPECT_EQ(CStringTable::ResultText(197, 5, 198, 202), QStringLiteral("Falscher PIN-Code"));
    EXPECT_EQ(CStringTable::ResultText(197, 9, 198, 202), QStringLiteral("Unbekannter Fehler"));
    EXPECT_TRUE(CStringTable::Get(129).isEmpty());

    ASSERT_TRUE(CKelvoLanguage::Apply(QStringLiteral("en")));
    EXPECT_EQ(CStringTable::Get(CStringTable::IDS_CHANNEL), QStringLiteral("Channel"));
    EXPECT_EQ(CStringTable::Get(CStringTable::IDS_REFRESH), QStringLiteral("Refresh "));
}

TEST_F(StringTableLanguage, ALanguageNotShippedChangesNothing)
{
    ASSERT_TRUE(CKelvoLanguage::Apply(QStringLiteral("de")));
    for (const char* code : {"fr", "", "de-DE", "../de"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(CKelvoLanguage::Apply(QString::fromLatin1(code)));
        EXPECT_EQ(CKelvoLanguage::Current(), QStringLiteral("de"));
        EXPECT_EQ(CStringTable::Get(CStringTable::IDS_SAVE), QStringLiteral("Speichern"));
    }
}

TEST(StringTableLanguageChoice, SettingThenSystemThenEnglish)
{
    const struct
    {
        const char* choice;
        QStringList system;
        const char* shown;
    } cases[] = {
        {"", {"de-DE", "en-US"}, "de"},
        {"", {"en-US", "de-DE"}, "en"}, // the system prefers English
        {"", {"fr-FR", "de_AT"}, "de"}, // the first shipped one of the system's
        {"", {"fr-FR"}, "en"},
        {"", {}, "en"},
        {"", {"DE"}, "de"},
        {"de", {"en-US"}, "de"},
        {"en", {"de-DE"}, "en"},
        {"xx", {"de-DE"}, "de"}, // a newer version's choice follows the system
        {"xx", {"fr"}, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " / " + c.system.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(CKelvoLanguage::Choose(QString::fromLatin1(c.choice), c.system),
                  QString::fromLatin1(c.shown));
    }
}

// Every text of the table has a translation in every shipped language, with the placeholders of
// the English (a lost "%2" would show the raw pattern or drop a value).
TEST(StringTableTranslations, EveryIdTranslatedWithItsPlaceholders)
{
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    const auto placeholders = [](const QString& text) {
        QStringList found;
        for (const QRegularExpressionMatch& m : placeholder.globalMatch(text))
            found << m.captured();
        found.sort();
        return found;
    };
    for (const CKelvoLanguage::Entry& language : CKelvoLanguage::Shipped()) {
        if (QLatin1String(language.code) == QLatin1String("en"))
            continue;
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/kelvo_%1.qm").arg(QLatin1String(language.code))))
            << language.code;
        int checked = 0;
        for (int id = 0; id < 2000; ++id) {
            if (!CStringTable::Has(id))
                continue;
            const QString english = CStringTable::Get(id);
            const QString translated = translator.translate("Kelvo", english.toUtf8().constData());
            SCOPED_TRACE(QStringLiteral("%1 %2: %3")
                             .arg(QLatin1String(language.code))
                             .arg(id)
                             .arg(english)
                             .toStdString());
            EXPECT_FALSE(translated.isEmpty());
            EXPECT_EQ(placeholders(translated), placeholders(english));
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}
