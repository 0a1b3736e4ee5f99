/*
 * Turns what is typed into the settings form's address and port fields into field values, converts
 * the form's values to and from a stored box connection, and decides which values Save must
 * refuse. Type spreads a keystroke or paste across the four octet fields and reports where the
 * focus goes next. Address, Dotted, FromAddress and FromDotted move between fields, numbers and
 * dotted text. FromConnection fills the form and ToConnection writes it back over a base
 * connection. The conversions accept partial or out-of-range input, so Check is what reports the
 * values ToConnection would store as a different setting.
 */
#include "views/settings/CSettingsInput.h"

#include "discovery/HostFromUrl.h"
#include "res/CStringTable.h"

#include <QStringList>
#include <algorithm>

namespace {
constexpr int kFields = 4;
constexpr int kOctetDigits = 3;
constexpr int kMaxPort = 65535;

// Only ASCII digits are kept, so signs, letters and other digit scripts are dropped before toInt
// ever sees them.
QString DigitsOnly(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

// A field's text from what was typed into it: at most three digits, and at most 255.
QString Octet(const QString& typed)
{
    // The text is cut to three digits before its value is taken: "1234" becomes "123" and "300"
    // becomes "255". Text with no digits leaves the field blank.
    QString digits = DigitsOnly(typed).left(kOctetDigits);
    if (digits.isEmpty())
        return digits;
    const int value = digits.toInt();
    return QString::number(std::min(value, 255));
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('.') || c.isSpace();
}
} // namespace

CSettingsInput::Typed CSettingsInput::Type(const Octets& before, int field, const QString& text)
{
    // An out-of-range field index is pulled to the nearest field, so -1 acts on field 0 and 7 on
    // field 3.
    Typed result{before, std::clamp(field, 0, kFields - 1)};
    field = result.focus;

    quint32 whole = 0;
    if (ParseDottedIPv4(text.trimmed(), whole)) {
        result.octets = FromAddress(whole);
        result.focus = kFields - 1;
        return result;
    }

    // Separators split the text into parts for this field and the ones after it; a separator
    // typed at the end of a filled field moves on to the next one, as in the platform's control.
    QStringList parts;
    QString current;
    for (const QChar c : text) {
        if (IsSeparator(c)) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last part is always appended. A text with no separator gives one part, and an empty text
    // gives one empty part, which blanks the field.
    parts.append(current);

    int at = field;
    // Parts past the fourth field are dropped. From field 3, "5.6" sets field 3 to "5" and loses
    // "6"; at reaches 4 and is pulled back to 3 below.
    for (int i = 0; i < parts.size() && at < kFields; ++i) {
        const bool last = i == parts.size() - 1;
        if (last && i > 0 && parts[i].isEmpty()) {
            // "12." in a field: the text so far stays, the focus goes on.
            break;
        }
        result.octets[static_cast<size_t>(at)] = Octet(parts[i]);
        if (!last)
            ++at;
    }
    at = std::min(at, kFields - 1);
    result.focus = at;
    // Only single-part typing moves on at the third digit, counted before the 255 cap. So "300" in
    // field 0 stores "255" and moves the focus to field 1.
    if (DigitsOnly(parts.back()).size() >= kOctetDigits && parts.size() == 1 && at < kFields - 1)
        result.focus = at + 1;
    return result;
}

bool CSettingsInput::IsBlank(const Octets& octets)
{
    return std::all_of(octets.begin(), octets.end(), [](const QString& o) { return o.isEmpty(); });
}

bool CSettingsInput::IsComplete(const Octets& octets)
{
    return std::none_of(octets.begin(), octets.end(), [](const QString& o) { return o.isEmpty(); });
}

std::optional<quint32> CSettingsInput::Address(const Octets& octets)
{
    if (!IsComplete(octets))
        return std::nullopt;
    quint32 address = 0;
    for (const QString& o : octets)
        address = (address << 8) | static_cast<quint32>(std::clamp(o.toInt(), 0, 255));
    return address;
}

QString CSettingsInput::Dotted(const Octets& octets)
{
    quint32 address = 0;
    for (const QString& o : octets)
        address = (address << 8) | static_cast<quint32>(std::clamp(o.isEmpty() ? 0 : o.toInt(), 0, 255));
    return DottedIPv4(address);
}

CSettingsInput::Octets CSettingsInput::FromAddress(quint32 address)
{
    Octets octets;
    for (int i = 0; i < kFields; ++i)
        octets[static_cast<size_t>(i)] = QString::number((address >> (8 * (kFields - 1 - i))) & 0xFFu);
    return octets;
}

CSettingsInput::Octets CSettingsInput::FromDotted(const QString& dotted)
{
    quint32 address = 0;
    if (!ParseDottedIPv4(dotted.trimmed(), address))
        return {};
    return FromAddress(address);
}

int CSettingsInput::PortValue(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The running value stops growing at 65536, so "99999999" gives 65536 and Check sees it as
        // out of range. "80a1" gives 80.
        value = std::min(value * 10 + (c.unicode() - '0'), kMaxPort + 1);
    }
    return value;
}

CSettingsInput::Values CSettingsInput::FromConnection(const CBoxConnection& connection)
{
    const CBoxSettings& s = connection.settings;
    Values values;
    values.boxAddress = FromDotted(connection.address);
    values.streamingProtocol = s.streamingProtocol;
    values.pinCode = s.pinCode;
    values.userName = s.userName;
    values.password = s.password;
    values.tuners = s.tuners;
    values.stodEnabled = s.stodEnabled;
    values.stodAddress = FromDotted(s.stodAddress);
    // A stored port of 0 shows as "0", which Check accepts while streaming is off.
    values.stodPort = QString::number(s.stodPort);
    values.stodProtocol = s.stodProtocol;
    return values;
}

CBoxConnection CSettingsInput::ToConnection(const Values& values, const CBoxConnection& base)
{
    CBoxConnection connection = base;
    CBoxSettings& s = connection.settings;
    connection.address = Dotted(values.boxAddress);
    s.streamingProtocol = values.streamingProtocol;
    s.pinCode = values.pinCode;
    s.userName = values.userName;
    s.password = values.password;
    if (values.tuners >= 1)
        s.tuners = values.tuners;
    s.stodEnabled = values.stodEnabled;
    s.stodAddress = Dotted(values.stodAddress);
    s.stodPort = PortValue(values.stodPort);
    s.stodProtocol = values.stodProtocol;
    return connection;
}

std::optional<CSettingsInput::Problem> CSettingsInput::Check(const Values& values)
{
    const auto problem = [](Field field, int textId) {
        return Problem{field, CStringTable::IDS_SETTING_CAPTION, textId};
    };
    if (!IsBlank(values.boxAddress) && !IsComplete(values.boxAddress))
        return problem(Field::BoxAddress, CStringTable::IDS_CHECK_STB_ADDRESS);
    // Switched off, the target is still stored: not as something nobody typed.
    const bool partial = !IsBlank(values.stodAddress) && !IsComplete(values.stodAddress);
    const std::optional<quint32> target = Address(values.stodAddress);
    if (partial || (values.stodEnabled && (!target || *target == 0)))
        return problem(Field::StodAddress, CStringTable::IDS_CHECK_STOD_ADDRESS);
    // 0 is the form's "no port yet", fine while nothing is streamed to the device.
    const int port = PortValue(values.stodPort);
    if (port > kMaxPort || (values.stodEnabled && port < 1))
        return problem(Field::StodPort, CStringTable::IDS_CHECK_STOD_PORT);
    return std::nullopt;
}
