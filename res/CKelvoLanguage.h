#pragma once

#include <QString>
#include <QStringList>
#include <span>

// The languages the program ships and the one it shows. English is the texts' own language and
// needs no translation; every other language is a translation embedded in the program.
class CKelvoLanguage final
{
public:
    struct Entry
    {
        const char* code; // ISO 639-1, as the settings store and the command line write it
        int nameId;       // the language's own name in the string table
    };

    // English first, then the translations.
    static std::span<const Entry> Shipped();
    static bool IsShipped(const QString& code);

    // The language to show. `choice` is the stored setting: empty follows the system, and a code
    // this build does not ship (a newer version's setting) is treated as empty. `system` is the
    // system's list of preferred languages, best first (QLocale::system().uiLanguages()); the
    // first of them that is shipped wins, and English when none is.
    static QString Choose(const QString& choice, const QStringList& system);

    // Installs the translation of `code` on the application in place of any earlier one; English
    // removes it. False, with nothing changed, for a code not shipped or without an application.
    static bool Apply(const QString& code);
    // What the last successful Apply installed; "en" before any.
    static QString Current();
};
