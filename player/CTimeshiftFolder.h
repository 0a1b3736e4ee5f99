#pragma once

#include <QString>
#include <utility>

// The private folder a paused live stream is kept in. The engine makes its buffer files there and
// unlinks each at once, so they vanish with the process even when it crashes; what a previous run
// may still have left (a file being made at the moment of a crash) is removed at the next start.
// Because the files have no names, the space they take is read from this process's open files.
class CTimeshiftFolder final
{
public:
    explicit CTimeshiftFolder(QString path) : m_path(std::move(path)) {}

    // "timeshift" in the user's cache folder (on disk, unlike the runtime folder, which is memory).
    static QString DefaultPath();

    // Makes the folder (the user's alone) and empties it. False when it cannot be made.
    bool Prepare() const;
    const QString& Path() const { return m_path; }
    // Bytes held by this process's open files in the folder, unlinked or not.
    qint64 BytesInUse() const;
    // Bytes the user may still write on the folder's file system; -1 unknown.
    qint64 FreeBytes() const;
    // Entries the folder lists (none while the engine keeps only unlinked files there).
    int Entries() const;

private:
    QString m_path;
};
