/*
 * Keeps the translations the application shows in two file-level slots: g_own for the program's
 * texts from the embedded :/i18n resources, and g_qt for Qt's own qtbase texts from the Qt
 * installation. The code installed last is recorded in g_current. Choose picks a code from the
 * stored setting and the system's list. Apply swaps in the translators for that code, and
 * CStringTable::Get sees the change because it translates through the application.
 */
#include "res/CKelvoLanguage.h"

#include "res/CStringTable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <array>
#include <memory>
#include <utility>

namespace {

// English comes first, as Shipped promises.
constexpr std::array kShipped{
    CKelvoLanguage::Entry{"en", CStringTable::IDS_LANG_ENGLISH},
    CKelvoLanguage::Entry{"de", CStringTable::IDS_LANG_GERMAN},
};

// The program's own texts, and Qt's (a text field's context menu), when the system has them.
QPointer<QTranslator> g_own;
QPointer<QTranslator> g_qt;
QString g_current = QStringLiteral("en");

// "de-DE", "de_AT" and "DE" all name German.
QString BaseLanguage(const QString& name)
{
    // "de-DE" is cut at the dash, "de_AT" at the underscore, and both come out as "de"; "DE" is
    // only lowered.
    return name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

void Remove(QPointer<QTranslator>& translator)
{
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        // A QPointer reads null once its translator is gone, and a translator already deleted with
        // the application is skipped here.
        delete translator.data();
    }
}

} // namespace

std::span<const CKelvoLanguage::Entry> CKelvoLanguage::Shipped()
{
    return kShipped;
}

bool CKelvoLanguage::IsShipped(const QString& code)
{
    for (const Entry& e : kShipped) {
        if (code == QLatin1String(e.code))
            return true;
    }
    return false;
}

QString CKelvoLanguage::Choose(const QString& choice, const QStringList& system)
{
    // The setting must match a code exactly: "DE" or "de-DE" as a setting falls through to the
    // system list, and so does an empty one.
    if (IsShipped(choice))
        return choice;
    for (const QString& name : system) {
        const QString base = BaseLanguage(name);
        if (IsShipped(base))
            return base;
    }
    return QStringLiteral("en");
}

bool CKelvoLanguage::Apply(const QString& code)
{
    auto* app = QCoreApplication::instance();
    if (!app || !IsShipped(code))
        return false;
    std::unique_ptr<QTranslator> own;
    std::unique_ptr<QTranslator> qt;
    // English installs no translator, so removing the old ones below shows the source texts.
    if (code != QLatin1String("en")) {
        own = std::make_unique<QTranslator>();
        if (!own->load(QStringLiteral(":/i18n/kelvo_%1.qm").arg(code)))
            return false;
        qt = std::make_unique<QTranslator>();
        if (!qt->load(QStringLiteral("qtbase_%1").arg(code),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qt.reset();
    }
    Remove(g_own);
    Remove(g_qt);
    // Owned by the application, so that none outlives it.
    const auto install = [app](QPointer<QTranslator>& slot, std::unique_ptr<QTranslator> translator) {
        if (!translator)
            return;
        translator->setParent(app);
        QCoreApplication::installTranslator(translator.get());
        slot = translator.release();
    };
    install(g_own, std::move(own));
    install(g_qt, std::move(qt));
    g_current = code;
    return true;
}

QString CKelvoLanguage::Current()
{
    return g_current;
}
