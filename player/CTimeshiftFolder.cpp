/*
 * Manages the on-disk folder for the pause buffer. Prepare creates it for the owner only and
 * deletes leftover files. The size queries use the folder's file system and this process's open
 * descriptors rather than the listing, which cannot show unlinked files.
 */
#include "player/CTimeshiftFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <sys/stat.h>
#include <unistd.h>

QString CTimeshiftFolder::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/timeshift");
}

bool CTimeshiftFolder::Prepare() const
{
    // mkpath also succeeds when the folder already exists, so a second run simply reuses it.
    if (m_path.isEmpty() || !QDir().mkpath(m_path))
        return false;
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir dir(m_path);
    // Without QDir::Dirs in the filter, subfolders are neither listed nor removed.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!QFile::remove(entry.absoluteFilePath()))
            qWarning("pause buffer: cannot remove %s", qPrintable(entry.absoluteFilePath()));
    }
    return true;
}

qint64 CTimeshiftFolder::BytesInUse() const
{
    // The canonical form matches the resolved paths readlink returns. A folder that does not exist
    // has an empty canonical path, leaving just "/" and counting nothing.
    const QString prefix = QDir(m_path).canonicalPath() + QLatin1Char('/');
    if (prefix.size() <= 1)
        return 0;
    qint64 bytes = 0;
    QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    while (fds.hasNext()) {
        const QString fd = fds.next();
        char target[4096];
        // readlink writes no terminator, so the returned length n bounds the text.
        const ssize_t n = ::readlink(QFile::encodeName(fd).constData(), target, sizeof target - 1);
        if (n <= 0 || !QFile::decodeName(QByteArray(target, static_cast<int>(n))).startsWith(prefix))
            continue;
        // stat() through the descriptor's link reaches the file even after it was unlinked.
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(fd).constData(), &st) == 0 && S_ISREG(st.st_mode))
            bytes += st.st_size;
    }
    return bytes;
}

qint64 CTimeshiftFolder::FreeBytes() const
{
    const QStorageInfo storage(m_path);
    // -1 when Qt cannot resolve the storage holding the path.
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

int CTimeshiftFolder::Entries() const
{
    return static_cast<int>(
        QDir(m_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}
