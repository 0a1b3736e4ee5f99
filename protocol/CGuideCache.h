#pragma once

#include <QString>
#include <QtGlobal>

class CGuideStore;

// The guides of a box kept between runs: one file per box and service under the user's cache
// folder, stamped with the box time of the reply it came from, so that the next start shows the
// guides at once while fresh ones are fetched. A file carries a magic number, a version, its box
// and service and a checksum: a damaged file, one of another version or one of another box is
// ignored (and removed, so that the next fetch replaces it). Files are written whole or not at
// all; when the folder grows past its limit the files written longest ago go first.
class CGuideCache final
{
    Q_DISABLE_COPY_MOVE(CGuideCache)

public:
    static constexpr qint64 kDefaultLimitBytes = 64ll * 1024 * 1024;

    // `root` is the folder the boxes' folders go in; empty: "guides" under the user's cache
    // folder (QStandardPaths::CacheLocation).
    explicit CGuideCache(const QString& root = QString());

    QString Root() const { return m_root; }
    void SetRoot(const QString& root)
    {
        m_root = root;
        m_sizeBytes = -1;
    }
    void SetLimitBytes(qint64 bytes) { m_limitBytes = bytes; }
    qint64 LimitBytes() const { return m_limitBytes; }

    QString FileOf(const QString& boxId, int serviceKey) const;
    // Writes the store's guide of the service; false when it could not be written.
    bool Write(const QString& boxId, int serviceKey, const CGuideStore& store);
    // Puts the cached guide of the service into the store; false when there is no usable file.
    bool Read(const QString& boxId, int serviceKey, CGuideStore& store);

    // Bytes of every box's files, as last counted or kept up to date since.
    qint64 SizeBytes();

private:
    void Prune();

    QString m_root;
    qint64 m_limitBytes = kDefaultLimitBytes;
    qint64 m_sizeBytes = -1; // -1: not counted yet
};
