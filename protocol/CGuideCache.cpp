/*
 * Turns one service's guide from the store into a self-checking file and writes it whole through
 * QSaveFile, either on the caller's thread or on a writer thread started lazily and fed through a
 * queue. Reading checks the checksum, header, box id, service key and every length and index
 * before anything reaches the store, and removes any file that fails so the next fetch replaces
 * it. A byte count of all guide files is kept under the mutex: it is counted lazily by walking the
 * folder and adjusted on each commit and removal. When the count passes the limit, the oldest
 * files are removed. Flush waits until the queue is empty and the writer is idle, and the
 * destructor joins the writer only after it has written everything still queued.
 */
#include "protocol/CGuideCache.h"

#include "model/CGuideStore.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Read drops a file whose first value or version differs from these.
constexpr quint32 kMagic = 0x4B475543; // "KGUC"
constexpr quint16 kVersion = 1;
// Read drops larger files before reading them into memory, so a damaged file cannot make it
// allocate without bound.
constexpr qint64 kMaxFileBytes = 16ll * 1024 * 1024;
// Serialize refuses a service with more events. Read accepts at most this many events and twice as
// many texts, since each event names one title and one text.
constexpr quint32 kMaxEvents = 0xFFFF;
// Texts are cut to this many bytes when written; Read drops a file holding a longer one.
constexpr quint32 kMaxTextBytes = 64 * 1024;
// Set on both the writing and the reading stream, so the byte layout does not follow the Qt
// version in use.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// Serialize appends this hash of the payload as the file's last eight bytes, and Read compares it
// against a hash of the bytes before them.
quint64 Checksum(const char* data, qsizetype size)
{
    // FNV-1a: enough to tell a damaged file from a whole one.
    quint64 h = 0xcbf29ce484222325ull;
    for (qsizetype i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

} // namespace

CGuideCache::CGuideCache(const QString& root)
    : m_root(root.isEmpty()
                 ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/guides")
                 : root)
{}

// m_quit is set under the lock before notifying, so the writer cannot miss the wake-up between
// checking its predicate and waiting. The writer empties the queue before it returns, so join also
// waits for every pending write.
CGuideCache::~CGuideCache()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void CGuideCache::SetLimitBytes(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_limitBytes = bytes;
}

qint64 CGuideCache::LimitBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_limitBytes;
}

void CGuideCache::SetRoot(const QString& root)
{
    // Flushing first lets writes queued for the old folder finish; the count is then marked
    // uncounted so the next SizeLocked walks the new folder.
    Flush();
    std::lock_guard lock(m_mutex);
    m_root = root;
    m_sizeBytes = -1;
}

QString CGuideCache::FileOf(const QString& boxId, int serviceKey) const
{
    // The box's id (its address and port) may hold anything; the folder is named by its hash and
    // the id itself is checked inside each file.
    const QByteArray hash =
        QCryptographicHash::hash(boxId.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    // For example, every service of one box lands in one folder named by 16 hex digits of the
    // SHA-1 of the box id, as a file such as 4097.guide for key 4097.
    return m_root + QLatin1Char('/') + QString::fromLatin1(hash) + QLatin1Char('/') +
           QString::number(serviceKey) + QStringLiteral(".guide");
}

// The payload holds the magic, version, box id length and bytes, service key, box time, a text
// table (count, then length and bytes per text) and the events (count, then id, start, end and two
// table indexes per event), followed by the checksum. An empty result, for a missing service or
// one with too many events, makes Write and WriteLater write nothing.
QByteArray CGuideCache::Serialize(const QString& boxId, int serviceKey, const CGuideStore& store)
{
    const auto events = store.Events(serviceKey);
    if (!store.Has(serviceKey) || events.size() > kMaxEvents)
        return QByteArray();

    // The file's own table of texts: a service repeats its titles.
    std::vector<CGuideStore::TextId> texts;
    std::unordered_map<CGuideStore::TextId, quint32> local;
    // The first time a store text id is seen it gets the next local index. Example: titles A, B, A
    // with texts C, C, D give the table A, C, B, D and the pairs (0,1), (2,1), (0,3).
    const auto localOf = [&](CGuideStore::TextId id) {
        const auto [at, added] = local.emplace(id, static_cast<quint32>(texts.size()));
        if (added)
            texts.push_back(id);
        return at->second;
    };
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        // The indexes are worked out before anything is written, because the text table comes
        // before the events but is complete only once every event has been seen.
        std::vector<std::pair<quint32, quint32>> eventTexts;
        eventTexts.reserve(events.size());
        for (const auto& e : events)
            eventTexts.emplace_back(localOf(e.title), localOf(e.text));
        const QByteArray box = boxId.toUtf8();
        out << kMagic << kVersion << quint32(box.size());
        // Written raw, with the length sent just before, so that Read can compare the id in place
        // inside its buffer.
        out.writeRawData(box.constData(), static_cast<int>(box.size()));
        out << qint32(serviceKey) << qint64(store.BoxTime(serviceKey));
        out << quint32(texts.size());
        for (const CGuideStore::TextId id : texts) {
            std::string_view utf8 = store.Utf8(id);
            utf8 = utf8.substr(0, kMaxTextBytes);
            out << quint32(utf8.size());
            out.writeRawData(utf8.data(), static_cast<int>(utf8.size()));
        }
        out << quint32(events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            out << qint32(events[i].id) << qint64(events[i].start) << qint64(events[i].end)
                << eventTexts[i].first << eventTexts[i].second;
        }
    }
    const quint64 sum = Checksum(payload.constData(), payload.size());
    {
        QDataStream tail(&payload, QIODevice::Append);
        tail << sum;
    }
    return payload;
}

// The old size is taken first so an overwrite changes the count by the difference. For example,
// replacing a 3000-byte file with a 3500-byte one adds 500. QSaveFile renames its temporary file
// into place only on commit, so a failed write leaves the old file as it was.
bool CGuideCache::Commit(const QString& path, const QByteArray& bytes)
{
    // The file is written without the lock: a reader of the cache does not wait for the disk.
    if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const qint64 before = QFileInfo(path).exists() ? QFileInfo(path).size() : 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    std::lock_guard lock(m_mutex);
    // An uncounted size stays uncounted; the next SizeLocked then counts the whole folder, this
    // file included.
    if (m_sizeBytes >= 0)
        m_sizeBytes += bytes.size() - before;
    if (SizeLocked() > m_limitBytes)
        PruneLocked();
    return true;
}

bool CGuideCache::Write(const QString& boxId, int serviceKey, const CGuideStore& store)
{
    return Commit(FileOf(boxId, serviceKey), Serialize(boxId, serviceKey, store));
}

void CGuideCache::WriteLater(const QString& boxId, int serviceKey, const CGuideStore& store)
{
    // Serialized on the caller's thread, so the writer never touches the store.
    QByteArray bytes = Serialize(boxId, serviceKey, store);
    if (bytes.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_queue.emplace_back(FileOf(boxId, serviceKey), std::move(bytes));
        if (!m_writer.joinable())
            m_writer = std::thread([this] { WriterLoop(); });
    }
    m_wake.notify_one();
}

void CGuideCache::WriterLoop()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        // The predicate makes spurious wake-ups harmless and lets a notify sent before the wait
        // began still count.
        m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
        if (m_queue.empty())
            return; // quitting, and nothing left to write
        // Set under the lock before the pop, so a Flush that sees an empty queue still waits for
        // this write.
        m_writing = true;
        auto [path, bytes] = std::move(m_queue.front());
        m_queue.pop_front();
        // Unlocked during Commit so that WriteLater and size queries can go on; Commit takes the
        // lock itself to update the count.
        lock.unlock();
        Commit(path, bytes);
        lock.lock();
        m_writing = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

void CGuideCache::Flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

// Checks run in this order: size bounds, checksum, magic and version, box id, service key, texts,
// events. Any failure goes through drop, and the store is touched only once every check has
// passed.
bool CGuideCache::Read(const QString& boxId, int serviceKey, CGuideStore& store)
{
    const QString path = FileOf(boxId, serviceKey);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file is closed and measured before removal, and the count is reduced only when the
    // removal succeeded.
    const auto drop = [&] {
        file.close();
        const qint64 size = QFileInfo(path).size();
        const bool removed = QFile::remove(path);
        std::lock_guard lock(m_mutex);
        if (removed && m_sizeBytes >= 0)
            m_sizeBytes -= size;
        return false;
    };
    // A file under eight bytes has no room for its checksum.
    if (file.size() > kMaxFileBytes || file.size() < qint64(sizeof(quint64)))
        return drop();
    const QByteArray all = file.readAll();
    const qsizetype payloadSize = all.size() - qsizetype(sizeof(quint64));
    quint64 sum = 0;
    {
        QDataStream tail(all.mid(payloadSize));
        tail.setVersion(kStreamVersion);
        tail >> sum;
    }
    if (sum != Checksum(all.constData(), payloadSize))
        return drop();

    // The stream reads `all` without copying and ends at the payload, so the checksum bytes are
    // never parsed as data.
    QDataStream in(QByteArray::fromRawData(all.constData(), payloadSize));
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    quint32 boxLength = 0;
    qint32 fileKey = 0;
    qint64 boxTime = 0;
    quint32 textCount = 0;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion)
        return drop();
    in >> boxLength;
    const QByteArray box = boxId.toUtf8();
    // The id bytes are first checked to lie inside the payload, then compared in place at the
    // stream's position, then skipped.
    if (in.status() != QDataStream::Ok || boxLength != quint32(box.size()) ||
        in.device()->pos() + boxLength > payloadSize ||
        QByteArrayView(all.constData() + in.device()->pos(), boxLength) != QByteArrayView(box))
        return drop(); // another box's file, or a damaged one
    in.skipRawData(static_cast<int>(boxLength));
    in >> fileKey >> boxTime >> textCount;
    if (in.status() != QDataStream::Ok || fileKey != serviceKey || textCount > 2 * kMaxEvents)
        return drop();

    // The texts stay in `all`, which outlives the store's copy.
    std::vector<std::string_view> texts;
    texts.reserve(textCount);
    qint64 at = 0;
    for (quint32 i = 0; i < textCount; ++i) {
        quint32 length = 0;
        in >> length;
        at = in.device()->pos();
        // `at` is an offset into `all`, since the stream's device reads from the start of the same
        // bytes.
        if (in.status() != QDataStream::Ok || length > kMaxTextBytes || at + length > payloadSize)
            return drop();
        texts.emplace_back(all.constData() + at, length);
        in.skipRawData(static_cast<int>(length));
    }
    quint32 eventCount = 0;
    in >> eventCount;
    if (in.status() != QDataStream::Ok || eventCount > kMaxEvents)
        return drop();
    std::vector<CGuideStore::Event> events(eventCount);
    for (auto& e : events) {
        qint32 id = 0;
        in >> id >> e.start >> e.end >> e.title >> e.text;
        e.id = id;
        // Indexes are checked against the table, so PutUtf8 never receives one out of range.
        if (e.title >= textCount || e.text >= textCount)
            return drop();
    }
    // Leftover bytes after the last event mean the layout is not the one expected.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return drop();
    store.PutUtf8(serviceKey, boxTime, events, texts);
    return true;
}

qint64 CGuideCache::SizeBytes()
{
    std::lock_guard lock(m_mutex);
    return SizeLocked();
}

// The caller holds m_mutex. Only *.guide files under the root and its subfolders are counted,
// once; commits and drops keep the figure current after that.
qint64 CGuideCache::SizeLocked()
{
    if (m_sizeBytes < 0) {
        m_sizeBytes = 0;
        QDirIterator it(m_root, {QStringLiteral("*.guide")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            m_sizeBytes += it.nextFileInfo().size();
    }
    return m_sizeBytes;
}

// The caller holds m_mutex. The folder is walked afresh instead of trusting the count, and files
// are removed oldest modification time first until the total is at most nine tenths of the limit.
// With the default limit of 67108864 bytes, the target is 6710886 * 9 = 60397974. A file that
// cannot be removed stays in the total.
void CGuideCache::PruneLocked()
{
    struct File
    {
        QString path;
        qint64 size;
        QDateTime written;
    };
    std::vector<File> files;
    QDirIterator it(m_root, {QStringLiteral("*.guide")}, QDir::Files, QDirIterator::Subdirectories);
    qint64 total = 0;
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        files.push_back({info.filePath(), info.size(), info.lastModified()});
        total += info.size();
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.written < b.written; });
    // Down to nine tenths, so that the next writes do not each start a pruning.
    const qint64 target = m_limitBytes / 10 * 9;
    for (const File& f : files) {
        if (total <= target)
            break;
        if (QFile::remove(f.path))
            total -= f.size;
    }
    m_sizeBytes = total;
}
