/*
 * Parses the command line before any QApplication exists and returns at once for help, version or
 * a bad option. Otherwise it builds the application, copies the parsed box address, port and
 * language into the app options and lets the caller's seams callback adjust them. It then runs
 * InitInstance, the event loop and ExitInstance, in that order. ParseIPv4 normalises the --box
 * value, and CCommandLine carries the parse outcome into KelvoMain. Help and version return 0, a
 * bad option 2, a failed initialisation 1, and otherwise the event loop's code.
 */
#include "app/KelvoMain.h"

#include "app/CKelvoPlayerApp.h"
#include "res/CKelvoLanguage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace {

// Dotted quad, each part 0..255; returns the address without leading zeros.
std::optional<QString> ParseIPv4(const QString& text)
{
    // split keeps empty parts, so "1..2.3" gives four parts with one empty and is rejected below;
    // "1.2.3" and "1.2.3.4.5" fail the count check.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    QStringList clean;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // The length limit and the '+' test reject forms toInt would accept, such as "+12" or
        // "0255"; "-1" fails the range check; a leading zero within three digits passes, as in
        // "010".
        if (!ok || part.isEmpty() || part.size() > 3 || value < 0 || value > 255 ||
            part.startsWith(QLatin1Char('+')))
            return std::nullopt;
        clean << QString::number(value);
    }
    return clean.join(QLatin1Char('.'));
}

// Parse outcome: when exitNow is set, KelvoMain returns exitCode without creating the application;
// each optional stays empty when its option was not given.
struct CCommandLine
{
    bool exitNow = false;
    int exitCode = 0;
    std::optional<QString> boxAddress;
    std::optional<int> boxPort;
    // An empty QString here means "system" was asked for, that is, follow the system; nullopt
    // means no language option at all.
    std::optional<QString> language;
};

// Parsed before the application object exists, so that --help and --version work without a
// display (packaging checks and terminals over ssh run them that way).
CCommandLine ParseCommandLine(int argc, char* argv[])
{
    // parse() takes a plain string list whose first entry is the program name, so argv[0] is kept
    // in the list.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kelvo+ watches and records with a networked satellite set-top box."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption box(
        {QStringLiteral("b"), QStringLiteral("box")},
        QStringLiteral("Use the box at this IPv4 address (kept as the box setting)."),
        QStringLiteral("address"));
    const QCommandLineOption port(
        {QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("Use this port of the box's web interface (kept as the box setting)."),
        QStringLiteral("port"));
    const QCommandLineOption language(
        {QStringLiteral("l"), QStringLiteral("language")},
        QStringLiteral("Show the texts in this language for this run (en, de; 'system' follows the "
                       "system). The language setting stays as it is."),
        QStringLiteral("code"));
    parser.addOptions({help, version, box, port, language});

    CCommandLine result;
    // Prints the message to stderr, sets exit code 2 and returns a copy of result, so every error
    // path can be written as return fail(...).
    auto fail = [&result](const QString& text) {
        std::fprintf(stderr, "kelvo: %s\nTry 'kelvo --help'.\n", qPrintable(text));
        result.exitNow = true;
        result.exitCode = 2;
        return result;
    };
    // Unknown options and options missing their value fail here with the parser's own text.
    if (!parser.parse(args))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        // Without an application object the parser cannot know the program's name.
        std::fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                        QStringLiteral("kelvo"))),
                   stdout);
        result.exitNow = true;
        return result;
    }
    if (parser.isSet(version)) {
        std::printf("Kelvo+ %s\n", KELVO_VERSION);
        result.exitNow = true;
        return result;
    }
    if (parser.isSet(box)) {
        const QString address = parser.value(box).trimmed();
        // The value is trimmed before the check, and the error quotes the trimmed text.
        result.boxAddress = ParseIPv4(address);
        if (!result.boxAddress)
            return fail(QStringLiteral("'%1' is not an IPv4 address").arg(address));
    }
    if (parser.isSet(port)) {
        bool ok = false;
        const int value = parser.value(port).toInt(&ok);
        // toInt fails on non-numbers; "0" and "70000" fail the range check, while "8080" is kept
        // as 8080.
        if (!ok || value < 1 || value > 65535)
            return fail(QStringLiteral("'%1' is not a port").arg(parser.value(port)));
        result.boxPort = value;
    }
    if (parser.isSet(language)) {
        // Lower-casing makes the code case-insensitive: "DE" becomes "de" before IsShipped checks
        // it, while the error message quotes the value as typed.
        const QString code = parser.value(language).trimmed().toLower();
        if (code == QLatin1String("system"))
            result.language = QString();
        else if (CKelvoLanguage::IsShipped(code))
            result.language = code;
        else
            return fail(QStringLiteral("'%1' is not a language of this program").arg(parser.value(language)));
    }
    return result;
}

} // namespace

int KelvoMain(int argc, char* argv[], const std::function<void(CKelvoAppOptions&)>& seams)
{
    const CCommandLine command = ParseCommandLine(argc, argv);
    // exitCode is 0 for help and version and 2 for a rejected option.
    if (command.exitNow)
        return command.exitCode;

    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Dravik"));
    QApplication::setApplicationName(QStringLiteral("Kelvo+"));
    QApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kelvo"));
    CKelvoAppOptions options;
    options.boxAddress = command.boxAddress;
    options.boxPort = command.boxPort;
    options.language = command.language;
    // The callback runs after the command-line values are copied in, so it can override them; an
    // empty function is skipped.
    if (seams)
        seams(options);
    // Declared after qapp, so the player app is destroyed before the QApplication.
    CKelvoPlayerApp app(std::move(options));
    // A failed start returns 1 without entering the event loop or calling ExitInstance.
    if (!app.InitInstance())
        return 1;
    const int rc = QApplication::exec();
    // ExitInstance runs after the event loop ends but while the QApplication still exists.
    app.ExitInstance();
    return rc;
}
