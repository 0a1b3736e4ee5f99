/*
 * Keeps the most recent request lines in memory and can also mirror every line to a file opened in
 * append mode. add and note each build one timestamped line, turning control bytes into '?', and
 * pass it to append. text joins the kept lines for reading, and clear empties only the in-memory
 * list, never the file.
 */
#include "CRequestLog.h"

#include <QDateTime>

bool CRequestLog::openFile(const QString& path, QString* error)
{
    // m_file is replaced only on success, so a failed open keeps any file that was already open.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = QStringLiteral("cannot open log file %1: %2").arg(path, file->errorString());
        return false;
    }
    m_file = std::move(file);
    return true;
}

void CRequestLog::append(const QByteArray& line)
{
    m_lines.push_back(line);
    // Each push grows the list by exactly one, so a single pop_front keeps it at kMaxLines.
    if (m_lines.size() > kMaxLines)
        m_lines.pop_front();
    if (m_file) {
        m_file->write(line);
        m_file->write("\n");
        // Flushing every line keeps the file current even if the process ends abruptly.
        m_file->flush();
    }
}

void CRequestLog::add(const QByteArray& method, const QByteArray& target)
{
    const QByteArray time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1();
    // Targets are written as received; a control character would break the one-line rule.
    QByteArray safeTarget = target;
    for (char& c : safeTarget) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    append(time + ' ' + method + ' ' + safeTarget);
}

void CRequestLog::note(const QString& text)
{
    const QByteArray time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1();
    QByteArray safeText = text.toUtf8();
    // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so only ASCII control bytes are
    // replaced.
    for (char& c : safeText) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    append(time + " # " + safeText);
}

QByteArray CRequestLog::text() const
{
    QByteArray all;
    for (const QByteArray& line : m_lines)
        all += line + '\n';
    return all;
}

void CRequestLog::clear()
{
    m_lines.clear();
}
