#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <limits>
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

    // The text pool: UTF-8 bytes back to back, and their folded forms, '\0'-separated, which a
    // search runs through as one buffer.
    std::vector<char> m_bytes;
    std::vector<quint32> m_offsets; // text i is m_bytes[m_offsets[i], m_offsets[i + 1])
    std::vector<char> m_folded;
    std::vector<quint32> m_foldedOffsets;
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
