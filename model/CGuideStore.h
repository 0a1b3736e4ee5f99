#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

struct CGuideElement;

// The guides of every service learnt so far, for the views that look across channels (grid, now
// and next, search). Separate from the one-service guide record of the database: that one is
// replaced by every guide request and emptied by a reload, this one grows as guides arrive and
// keeps them across reloads. A box that lists thousands of services holds hundreds of thousands of
// events here, so an event is a small value and its texts are kept once in a shared pool.
class CGuideStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CGuideStore)

public:
    using TextId = quint32;
    struct Event
    {
        int id = -1;
        qint64 start = 0;
        qint64 end = 0;
        TextId title = 0;
        TextId text = 0;
    };

    explicit CGuideStore(QObject* parent = nullptr);
    ~CGuideStore() override;

    // Puts the events of `guide` in place of those of `serviceKey`, in start order, stamped with
    // the reply's box time. Emits guideChanged.
    void Put(int serviceKey, const CGuideElement& guide);
    // The same from events whose texts are given as UTF-8 (the cache's form); `texts` holds the
    // texts the events' title and text fields index.
    void PutUtf8(int serviceKey, qint64 boxTime, std::span<const Event> events,
                 std::span<const std::string_view> texts);
    void Remove(int serviceKey);
    void Clear();
    // Makes room for about `texts` texts at once, so that the text table does not grow (a pause
    // of tens of milliseconds at a few hundred thousand texts) while guides arrive.
    void Reserve(qsizetype texts);

    bool Has(int serviceKey) const;
    // Box time of the reply the service's guide came from; 0 when none is held.
    qint64 BoxTime(int serviceKey) const;
    // The service's events in start order; empty when none is held.
    std::span<const Event> Events(int serviceKey) const;
    // Index of the event on air at `when`, or else of the first that starts after it; -1 none.
    int EventAt(int serviceKey, qint64 when) const;
    QString Text(TextId id) const;
    // The text as kept: UTF-8, valid until the next Clear.
    std::string_view Utf8(TextId id) const;

    int ServiceCount() const;
    qsizetype EventCount() const;
    // Texts held, the empty one included; they are kept until Clear even when no event names
    // them any more.
    qsizetype TextCount() const;

    struct Hit
    {
        int serviceKey = -1;
        int index = -1; // into Events(serviceKey)
    };
    // Events whose title or description contains `needle`, among `services` (all held services
    // when empty), in start order; at most `limit` of them, the earliest. Letter case and
    // diacritics are ignored ("cafe" finds "Café", "istanbul" finds "İstanbul").
    std::vector<Hit> Search(const QString& needle, std::span<const int> services = {},
                            std::size_t limit = std::numeric_limits<std::size_t>::max()) const;

    // Brings what Search walks up to date with the guides put since; otherwise the next search
    // does it. A caller that has just put many guides and has time calls it.
    void PrepareSearch() const { BringTimeOrderUpToDate(); }

    // How a text is compared by Search.
    static QString Folded(const QString& text);

signals:
    void guideChanged(int serviceKey);
    void cleared();

private:
    struct Guide
    {
        int key = 0;
        bool held = false;
        bool endsInOrder = true; // ends never decrease, so EventAt can bisect
        qint64 boxTime = 0;
        std::vector<Event> events;
    };
    // One event in the store-wide start order, with what a search tests inline so that the scan
    // runs through memory in order.
    struct TimeEntry
    {
        quint64 order = 0; // start (unsigned, offset) in the high 32 bits, slot and index below
        TextId title = 0;
        TextId text = 0;
    };

    TextId Intern(std::string_view utf8);
    std::size_t FindSlot(std::string_view utf8, quint32 hash) const;
    void GrowTable();
    int SlotOf(int serviceKey);
    const Guide* Find(int serviceKey) const;
    void Store(int slot, qint64 boxTime, std::vector<Event> events);
    void Drop(int slot);
    void BringTimeOrderUpToDate() const;
    static std::vector<TimeEntry> SortedByTime(std::vector<TimeEntry> entries);
    void MatchTexts(const QByteArray& folded) const;

    // Texts back to back in blocks that never move, so that a growing pool copies nothing (a
    // copy of tens of megabytes is a pause the user would see). A text never straddles two
    // blocks; what a block cannot take is left as zero bytes.
    struct Pool
    {
        static constexpr std::size_t kBlockBytes = 4 << 20;
        std::vector<std::unique_ptr<char[]>> blocks;
        std::size_t used = 0;        // bytes of the last block
        std::vector<quint32> starts; // text i at starts[i] (block * kBlockBytes + offset)
        std::vector<quint32> lengths;

        // Room for a text of `length` bytes and `gap` zero bytes after it, as text number size().
        char* Append(std::size_t length, std::size_t gap);
        std::string_view At(std::size_t i) const;
        std::size_t BlockSize(std::size_t block) const
        {
            return block + 1 == blocks.size() ? used : kBlockBytes;
        }
        void Clear();
    };
    // Texts as given, and their folded forms, each followed by a zero byte so that a search can run
    // through a whole block at a time and never match across two texts.
    Pool m_texts;
    Pool m_folded;
    std::vector<quint32> m_hashes; // of each text
    std::vector<quint32> m_table;  // open addressing over text ids + 1; 0 is free

    std::vector<Guide> m_slots;
    std::unordered_map<int, int> m_slotByKey;
    qsizetype m_eventCount = 0;

    // Built lazily: a search after guides changed brings it up to date.
    mutable std::vector<TimeEntry> m_timeOrder;
    mutable std::vector<int> m_changedSlots;
    mutable std::vector<bool> m_slotChanged;

    // The last search's matching texts, narrowed when the needle grows.
    mutable QByteArray m_lastNeedle;
    mutable std::size_t m_lastTextCount = 0;
    mutable std::vector<TextId> m_lastMatches;
    mutable std::vector<quint64> m_matchBits;
};
