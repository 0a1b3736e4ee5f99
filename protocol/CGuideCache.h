#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

class CGuideStore;

// The guides of a box kept between runs: one file per box and service under the user's cache
// folder, stamped with the box time of the reply it came from, so that the next start shows the
// guides at once while fresh ones are fetched. A file carries a magic number, a version, its box
// and service and a checksum: a damaged file, one of another version or one of another box is
// ignored (and removed, so that the next fetch replaces it). Files are written whole or not at
// all; when the folder grows past its limit the files written longest ago go first. A file is
// committed to disk with a sync, which can take a while: WriteLater hands that to a thread of the
// cache's own, so the user interface never waits for the disk.
class CGuideCache final
{
    Q_DISABLE_COPY_MOVE(CGuideCache)

public:
    static constexpr qint64 kDefaultLimitBytes = 64ll * 1024 * 1024;

    // `root` is the folder the boxes' folders go in; empty: "guides" under the user's cache
    // folder (QStandardPaths::CacheLocation).
    explicit CGuideCache(const QString& root = QString());
    ~CGuideCache();

    QString Root() const { return m_root; }
    void SetRoot(const QString& root);
    void SetLimitBytes(qint64 bytes);
    qint64 LimitBytes() const;

    QString FileOf(const QString& boxId, int serviceKey) const;
    // Writes the store's guide of the service; false when it could not be written.
    bool Write(const QString& boxId, int serviceKey, const CGuideStore& store);
    // The same on the cache's writer thread; the guide is copied now.
    void WriteLater(const QString& boxId, int serviceKey, const CGuideStore& store);
    // Waits until every write handed over has been done.
    void Flush();
    // Puts the cached guide of the service into the store; false when there is no usable file.
    bool Read(const QString& boxId, int serviceKey, CGuideStore& store);

    // Bytes of every box's files, as last counted or kept up to date since.
    qint64 SizeBytes();

private:
    static QByteArray Serialize(const QString& boxId, int serviceKey, const CGuideStore& store);
    bool Commit(const QString& path, const QByteArray& bytes);
    qint64 SizeLocked();
    void PruneLocked();
    void WriterLoop();

    QString m_root;
    qint64 m_limitBytes = kDefaultLimitBytes;

    mutable std::mutex m_mutex; // the size count and the writer's queue; file operations run under it
    qint64 m_sizeBytes = -1;    // -1: not counted yet
    std::deque<std::pair<QString, QByteArray>> m_queue;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_writing = false;
    bool m_quit = false;
    std::thread m_writer;
};
