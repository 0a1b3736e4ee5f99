/*
 * Parses the demo box's command line into the CBoxOptions fields and supplies the usage text.
 * parse walks the arguments once and takes a value either after "=" in the same argument or from
 * the next argument. It range-checks numbers through toInt and stops at the first bad option,
 * leaving a message in error. A later option overrides an earlier one, except --fault, whose
 * values accumulate. After the loop, UPnP is refused unless insidePrivateNamespace finds the
 * private-network flag.
 */
#include "CBoxOptions.h"

#include <QRegularExpression>
#include <cstdlib>
#include <limits>

namespace {

// toLongLong fails on empty text, trailing characters or a value beyond qint64; both bounds are
// inclusive, and out is left untouched on failure.
bool toInt(const QString& text, qint64 min, qint64 max, qint64* out)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}

} // namespace

bool CBoxOptions::insidePrivateNamespace()
{
    // Set by tools/netns-run, which gives the box a network of its own with only loopback.
    const char* flag = std::getenv("KELVO_IN_NETNS");
    // Only exactly "1" counts; an unset variable or any other value means the box is not inside
    // its own network.
    return flag != nullptr && QByteArray(flag) == "1";
}

// The text is returned as written; the defaults it names are not read from the fields here.
QString CBoxOptions::usage()
{
    return QStringLiteral(
        "usage: kelvo-demobox [options]\n"
        "  --address A            address to listen on (default 127.0.0.1)\n"
        "  --port N               query port (default 8080, 0 picks a free port)\n"
        "  --protocol-version V   version the box reports (default 1.3; 1.2 for an old box)\n"
        "  --single-byte          replies without the UTF-8 declaration, one byte per character\n"
        "  --services N           size of the generated channel database (default 360)\n"
        "  --seed S               seed of the generated database (default 1)\n"
        "  --pin P                the box's parental PIN (default 8351)\n"
        "  --user U, --password P web-server credentials for HLS (default root, empty)\n"
        "  --hls-port N           extra port serving /quarn/ (default 80 inside tools/netns-run,\n"
        "                         otherwise none; the query port always serves it)\n"
        "  --upnp, --no-upnp      announce the box by UPnP on loopback (default: on only inside\n"
        "                         tools/netns-run)\n"
        "  --friendly-name NAME   UPnP friendly name (default \"NORVA+ Media Server\")\n"
        "  --ffmpeg PATH          ffmpeg binary (default ffmpeg from PATH)\n"
        "  --no-ffmpeg            accept streaming commands without sending a stream\n"
        "  --long-sound-packets   RTP/UDP: ffmpeg's own third of a second of sound per packet\n"
        "  --mux-delay-swing F:T:P  RTP/UDP: the stamps' lead over the clock swings from F seconds\n"
        "                         (ffmpeg's 0.7) down to T and back every P seconds\n"
        "  --font PATH            font for the test picture (default DejaVu Sans or Liberation Sans)\n"
        "  --fault [CMD=]MODE[:ARG]  fault to inject (repeatable), see README\n"
        "  --log FILE             append every request line to FILE\n"
        "  --ready-fd N           also write the ready line to file descriptor N\n"
        "  --parent-pid N         end when process N is no longer the box's parent (a test that\n"
        "                         dies or is killed leaves no box behind)\n"
        "  --clock-offset S       box clock minus real clock, in seconds (default 0)\n"
        "  --max-alarms N         timer slots (default 32)\n"
        "  --tuners N             recordings on different transponders at once (default 1)\n"
        "  --request-delay MIN[:MAX]  answer each query after MIN to MAX ms (default 20:50, 0 none)\n"
        "  --off                  start in standby: nothing answers until the box is woken\n"
        "  --mac AA:BB:CC:DD:EE:FF  the box's hardware address (default 02:4B:56:00:00:01)\n"
        "  --wol-port N           UDP port of the Wake-on-LAN listener on the box's address\n"
        "                         (default 9 inside tools/netns-run, otherwise none; 0 none)\n"
        "  --power-key-standby    the remote's power key (rcu key 10) puts the box to standby\n"
        "  --help                 this text\n");
}

bool CBoxOptions::parse(const QStringList& arguments, QString* error, bool* helpRequested)
{
    *helpRequested = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        bool hasInlineValue = false;
        // Only an argument starting with "--" is split at its first "=", so "--port=0" gives name
        // "--port" and value "0", while "-h=x" stays whole and is reported as unknown.
        const qsizetype eq = name.indexOf(u'=');
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasInlineValue = true;
        }
        // An inline value is used as given, even when empty as in "--pin="; otherwise the next
        // argument is consumed and i advanced past it, so "--pin --port" takes "--port" as the
        // PIN.
        auto next = [&](QString* out) {
            if (hasInlineValue) {
                *out = value;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            *out = arguments[++i];
            return true;
        };
        // Reads the value through next and range-checks it; either failure leaves its own message
        // in error.
        auto number = [&](qint64 min, qint64 max, qint64* out) {
            QString text;
            if (!next(&text))
                return false;
            if (!toInt(text, min, max, out)) {
                *error = QStringLiteral("bad value for %1: %2").arg(name, text);
                return false;
            }
            return true;
        };
        qint64 n = 0;
        QString text;
        // Options without a value ignore any inline one, so "--single-byte=no" still turns the
        // mode on.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            *helpRequested = true;
        } else if (name == QLatin1String("--address")) {
            if (!next(&text))
                return false;
            // setAddress fails on text that is not an address, and the message quotes it.
            if (!address.setAddress(text)) {
                *error = QStringLiteral("bad address: %1").arg(text);
                return false;
            }
            // addressGiven tells an explicit address apart from the default one.
            addressGiven = true;
        } else if (name == QLatin1String("--port")) {
            // 0 is allowed; the usage text describes it as picking a free port.
            if (!number(0, 65535, &n))
                return false;
            port = int(n);
        } else if (name == QLatin1String("--protocol-version")) {
            if (!next(&protocolVersion))
                return false;
        } else if (name == QLatin1String("--single-byte")) {
            singleByte = true;
        } else if (name == QLatin1String("--services")) {
            if (!number(1, 1000000, &n))
                return false;
            services = int(n);
        } else if (name == QLatin1String("--seed")) {
            // The range stops at the largest qint64, so seeds with the top bit set cannot be given
            // even though the field is unsigned.
            if (!number(0, std::numeric_limits<qint64>::max(), &n))
                return false;
            seed = quint64(n);
        } else if (name == QLatin1String("--pin")) {
            // The PIN is kept as text with no check of length or digits.
            if (!next(&pin))
                return false;
        } else if (name == QLatin1String("--user")) {
            if (!next(&user))
                return false;
        } else if (name == QLatin1String("--password")) {
            if (!next(&password))
                return false;
        } else if (name == QLatin1String("--hls-port")) {
            if (!number(0, 65535, &n))
                return false;
            hlsPort = int(n);
        } else if (name == QLatin1String("--off")) {
            poweredOn = false;
        } else if (name == QLatin1String("--power-key-standby")) {
            powerKeyStandby = true;
        } else if (name == QLatin1String("--mac")) {
            if (!next(&mac))
                return false;
            // Six hex pairs separated by ":" or "-", which may be mixed from pair to pair.
            static const QRegularExpression kMac(QStringLiteral("^([0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}$"));
            if (!kMac.match(mac).hasMatch()) {
                *error = QStringLiteral("bad hardware address: %1").arg(mac);
                return false;
            }
        } else if (name == QLatin1String("--wol-port")) {
            if (!number(0, 65535, &n))
                return false;
            wolPort = int(n);
        } else if (name == QLatin1String("--upnp")) {
            upnp = true;
        } else if (name == QLatin1String("--no-upnp")) {
            upnp = false;
        } else if (name == QLatin1String("--parent-pid")) {
            // 0x7fffffff is the largest int, so the conversion below cannot overflow.
            if (!number(1, 0x7fffffff, &n))
                return false;
            parentPid = int(n);
        } else if (name == QLatin1String("--friendly-name")) {
            if (!next(&friendlyName))
                return false;
        } else if (name == QLatin1String("--ffmpeg")) {
            if (!next(&ffmpeg))
                return false;
        } else if (name == QLatin1String("--no-ffmpeg")) {
            noFfmpeg = true;
        } else if (name == QLatin1String("--long-sound-packets")) {
            longSoundPackets = true;
        } else if (name == QLatin1String("--mux-delay-swing")) {
            if (!next(&text))
                return false;
            const QStringList parts = text.split(QLatin1Char(':'));
            bool ok = parts.size() == 3;
            const double from = ok ? parts[0].toDouble(&ok) : 0;
            const double to = ok ? parts[1].toDouble(&ok) : 0;
            const double period = ok ? parts[2].toDouble(&ok) : 0;
            // The clock may run ahead by no more than it runs: the swing's slope stays well under 1.
            if (!ok || from < 0 || from > 5 || to < 0 || to > from || period < 1 || period > 86400) {
                *error =
                    QStringLiteral("--mux-delay-swing wants FROM:TO:PERIOD seconds, 0 <= TO <= FROM <= 5, "
                                   "PERIOD 1 to 86400: %1")
                        .arg(text);
                return false;
            }
            swingFrom = from;
            swingTo = to;
            swingPeriod = period;
        } else if (name == QLatin1String("--font")) {
            if (!next(&font))
                return false;
        } else if (name == QLatin1String("--fault")) {
            if (!next(&text))
                return false;
            // Each --fault adds its text in order; the text is not checked here.
            faults << text;
        } else if (name == QLatin1String("--log")) {
            if (!next(&logFile))
                return false;
        } else if (name == QLatin1String("--ready-fd")) {
            // Descriptors from 0 up to 1 << 20, that is 1048576.
            if (!number(0, 1 << 20, &n))
                return false;
            readyFd = int(n);
        } else if (name == QLatin1String("--clock-offset")) {
            // Up to ten 365-day years either way, that is plus or minus 315360000 seconds.
            if (!number(-10LL * 365 * 86400, 10LL * 365 * 86400, &n))
                return false;
            clockOffset = n;
        } else if (name == QLatin1String("--max-alarms")) {
            // 0 is accepted and means no timer slots at all.
            if (!number(0, 100000, &n))
                return false;
            maxAlarms = int(n);
        } else if (name == QLatin1String("--tuners")) {
            if (!number(1, 64, &n))
                return false;
            tuners = int(n);
        } else if (name == QLatin1String("--request-delay")) {
            if (!next(&text))
                return false;
            const QStringList parts = text.split(QLatin1Char(':'));
            // "30" gives MIN and MAX both 30, "20:50" gives 20 and 50, and "1:2:3" or empty text
            // fails.
            bool ok = parts.size() <= 2;
            const int min = ok ? parts[0].toInt(&ok) : 0;
            const int max = ok && parts.size() == 2 ? parts[1].toInt(&ok) : min;
            // The message states the lower bounds but not the upper limit of 600000 ms that is
            // checked here too.
            if (!ok || min < 0 || max < min || max > 600000) {
                *error = QStringLiteral("--request-delay wants MIN[:MAX] milliseconds, 0 <= MIN <= MAX: %1")
                             .arg(text);
                return false;
            }
            requestDelayMin = min;
            requestDelayMax = max;
        } else {
            *error = QStringLiteral("unknown option: %1").arg(arguments[i]);
            return false;
        }
    }
    // Checked after the loop, so only the last of --upnp and --no-upnp decides.
    if (upnp && !insidePrivateNamespace()) {
        // SSDP multicasts; the box only announces itself inside a network of its own.
        *error = QStringLiteral("--upnp works only inside tools/netns-run");
        return false;
    }
    return true;
}
