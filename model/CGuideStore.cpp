/*
 * Interns every guide text once into block pools, each beside a case- and diacritic-folded twin,
 * and keeps each service's events as small records that name their texts by id. Put and PutUtf8
 * map the service key to a fixed slot, intern the texts and hand the events to Store, which marks
 * the slot changed. Search folds the needle, marks the matching texts in a bitset by scanning the
 * folded pool, brings the store-wide start order up to date from the changed slots, then walks
 * that order. Text ids and slots stay valid until Clear, which the constructor also runs.
 */
#include "model/CGuideStore.h"

#include "model/CGuideElement.h"

#include <algorithm>
#include <cstring>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Longer texts are cut (at a character's start); no box describes a programme at such length.
constexpr std::size_t kMaxTextBytes = 64 * 1024;

// The time order packs slot and index into 16 bits each.
constexpr std::size_t kMaxSlots = 0x10000;
// Indices then run from 0 to 65534, so each fits the low 16 bits of the time order.
constexpr std::size_t kMaxEventsPerGuide = 0xFFFF;

// Lets Intern fold an ASCII text byte by byte instead of through QString.
bool IsAscii(std::string_view utf8)
{
    return std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The first place `needle` (two bytes or more) stands in [from, to), or `to`. Compares the
// needle's first and last bytes sixteen places at a time and only then the rest: several times
// quicker than memmem over a pool of many short texts with common letters.
const char* FindIn(const char* from, const char* to, const char* needle, std::size_t length)
{
#if defined(__SSE2__)
    // Needs a needle of two bytes or more, because the middle compare below takes length - 2
    // bytes; MatchTexts sends one-byte needles to memchr instead.
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[length - 1]);
    const char* at = from;
    // The bound keeps the second load, which reads up to at + length + 14, inside [from, to); the
    // places left over go to memmem.
    for (; at + 16 + length - 1 <= to; at += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + length - 1));
        // For needle "abc", bit i is set where at[i] is 'a' and at[i + 2] is 'c'; memcmp then
        // checks only at[i + 1] against 'b'.
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            // Lowest set bit first, so the earliest place in the window wins; mask &= mask - 1
            // clears it to try the next.
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(at + bit + 1, needle + 1, length - 2) == 0)
                return at + bit;
            mask &= mask - 1;
        }
    }
    // Carries on where the vector loop stopped; without SSE2, memmem scans the whole range.
    from = at;
#endif
    const void* hit = memmem(from, static_cast<std::size_t>(to - from), needle, length);
    return hit ? static_cast<const char*>(hit) : to;
}

quint64 OrderOf(qint64 start, std::size_t slot, std::size_t index)
{
    // Negative starts clamp to 0 and larger ones to 2^32 - 1, so the shifted value stays in the
    // high 32 bits. Start 1000, slot 3, index 5 gives 1000 << 32 | 3 << 16 | 5: the keys sort by
    // start, then slot, then index, and no two are equal.
    const auto seconds = static_cast<quint64>(std::clamp<qint64>(start, 0, 0xFFFFFFFFll));
    return seconds << 32 | static_cast<quint64>(slot) << 16 | static_cast<quint64>(index);
}

} // namespace

char* CGuideStore::Pool::Append(std::size_t length, std::size_t gap)
{
    // A new block starts when the text and its gap would run past the end; the old block's tail is
    // zeroed so a whole-block search finds nothing there.
    if (blocks.empty() || used + length + gap > kBlockBytes) {
        if (!blocks.empty())
            std::memset(blocks.back().get() + used, 0, kBlockBytes - used);
        // Left uninitialised: scans of the last block stop at `used`, and every byte below it is
        // written.
        blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
        used = 0;
    }
    char* at = blocks.back().get() + used;
    // A global offset, block index times 4 MiB plus the place in the block, which At splits back
    // with / and %.
    starts.push_back(static_cast<quint32>((blocks.size() - 1) * kBlockBytes + used));
    lengths.push_back(static_cast<quint32>(length));
    std::memset(at + length, 0, gap);
    used += length + gap;
    return at;
}

std::string_view CGuideStore::Pool::At(std::size_t i) const
{
    const quint32 start = starts[i];
    return std::string_view(blocks[start / kBlockBytes].get() + start % kBlockBytes, lengths[i]);
}

void CGuideStore::Pool::Clear()
{
    *this = Pool();
}

CGuideStore::CGuideStore(QObject* parent) : QObject(parent)
{
    Clear();
}

CGuideStore::~CGuideStore() = default;

QString CGuideStore::Folded(const QString& text)
{
    // Decomposed, the marks dropped, then case-folded: "Çınar" compares as "cınar", "Ёлка" as
    // "елка". The dotless ı stays a letter of its own, as Turkish readers expect.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    // NFKD splits a letter such as é into e and a combining accent, which this test drops;
    // compatibility forms such as ligatures are spelled out as well.
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare.toCaseFolded();
}

std::size_t CGuideStore::FindSlot(std::string_view utf8, quint32 hash) const
{
    // The table size is a power of two (1024 at Clear, then doubled), so the mask stands in for a
    // modulo.
    const std::size_t mask = m_table.size() - 1;
    // Linear probing stops at the text's own entry or at the first free one; Intern keeps the
    // table at most half full, so a free entry is always there.
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const quint32 entry = m_table[at];
        // The hashes are compared first, so text bytes are read only for a likely match; entries
        // hold id + 1.
        if (entry == 0 || (m_hashes[entry - 1] == static_cast<quint32>(hash) && Utf8(entry - 1) == utf8))
            return at;
    }
}

void CGuideStore::GrowTable()
{
    // From the kept hashes: the texts themselves are not read again.
    std::vector<quint32> old(m_table.size() * 2, 0);
    // After the swap, m_table is the doubled, all-free table and `old` holds the entries to put
    // back.
    old.swap(m_table);
    const std::size_t mask = m_table.size() - 1;
    for (const quint32 entry : old) {
        if (entry == 0)
            continue;
        std::size_t at = m_hashes[entry - 1] & mask;
        while (m_table[at] != 0)
            at = (at + 1) & mask;
        m_table[at] = entry;
    }
}

void CGuideStore::Reserve(qsizetype texts)
{
    // Clamped to 2^24 texts; the table then grows until it is at least twice the count, Intern's
    // own rule: 300000 texts grow it from 1024 to 1048576 entries.
    const auto wanted = static_cast<std::size_t>(std::clamp<qsizetype>(texts, 0, 1 << 24));
    while (wanted * 2 > m_table.size())
        GrowTable();
    m_hashes.reserve(wanted);
    // Only the index arrays are reserved; blocks are added as texts arrive.
    for (Pool* pool : {&m_texts, &m_folded}) {
        pool->starts.reserve(wanted);
        pool->lengths.reserve(wanted);
    }
}

CGuideStore::TextId CGuideStore::Intern(std::string_view utf8)
{
    // A cut at exactly 64 KiB can fall inside a character: cut steps back over continuation bytes
    // (10xxxxxx) to that character's first byte, which is then left out.
    if (utf8.size() > kMaxTextBytes) {
        std::size_t cut = kMaxTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8 = utf8.substr(0, cut);
    }
    // The empty text is never entered in the table; it is always id 0.
    if (utf8.empty())
        return 0;
    // Kept in 32 bits, which is all the table's size ever uses.
    const auto hash = static_cast<quint32>(std::hash<std::string_view>()(utf8));
    // The entry found is either the text's own or the free one where it will go, so inserting
    // needs no second probe.
    std::size_t at = FindSlot(utf8, hash);
    if (m_table[at] != 0)
        return m_table[at] - 1;

    // Ids are dense and in insertion order, equal to the index in both pools and in m_hashes.
    const auto id = static_cast<TextId>(m_texts.starts.size());
    std::memcpy(m_texts.Append(utf8.size(), 1), utf8.data(), utf8.size());
    // For ASCII, lowering A to Z is all that Folded would change, so the same bytes come without a
    // QString round trip.
    if (IsAscii(utf8)) {
        char* to = m_folded.Append(utf8.size(), 1);
        for (const char c : utf8)
            *to++ = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    } else {
        QByteArray folded =
            Folded(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).toUtf8();
        // Folding may lengthen a text a little; the block takes no more than its longest.
        folded.truncate(static_cast<qsizetype>(
            std::min<std::size_t>(static_cast<std::size_t>(folded.size()), 2 * kMaxTextBytes)));
        // Keeps zero bytes, which the pool puts between texts, out of a folded non-ASCII text.
        folded.replace('\0', ' ');
        std::memcpy(m_folded.Append(static_cast<std::size_t>(folded.size()), 1), folded.constData(),
                    static_cast<std::size_t>(folded.size()));
    }

    // m_hashes[id] is what FindSlot compares and GrowTable rehashes from.
    m_hashes.push_back(hash);
    m_table[at] = id + 1;
    // Doubling once the table is past half full keeps probe chains short and a free entry present
    // for FindSlot.
    if (m_texts.starts.size() * 2 > m_table.size())
        GrowTable();
    return id;
}

int CGuideStore::SlotOf(int serviceKey)
{
    const auto found = m_slotByKey.find(serviceKey);
    if (found != m_slotByKey.end())
        return found->second;
    // A slot must fit the 16 bits of the time order and slots are not given back before Clear, so
    // past 65536 services a new service gets no slot.
    if (m_slots.size() >= kMaxSlots)
        return -1;
    const int slot = static_cast<int>(m_slots.size());
    // A new slot is not held, so Find ignores it until Store fills it.
    m_slots.push_back(Guide{serviceKey});
    m_slotChanged.push_back(false);
    m_slotByKey.emplace(serviceKey, slot);
    return slot;
}

const CGuideStore::Guide* CGuideStore::Find(int serviceKey) const
{
    const auto found = m_slotByKey.find(serviceKey);
    // A key never seen and a slot whose guide was removed both read as absent.
    if (found == m_slotByKey.end() || !m_slots[static_cast<std::size_t>(found->second)].held)
        return nullptr;
    return &m_slots[static_cast<std::size_t>(found->second)];
}

void CGuideStore::Store(int slot, qint64 boxTime, std::vector<Event> events)
{
    Guide& guide = m_slots[static_cast<std::size_t>(slot)];
    // Stable, so events with equal starts keep the order they came in.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.start < b.start; });
    // A guide this long is no guide a box sends; the rest would not fit the time order.
    if (events.size() > kMaxEventsPerGuide)
        events.resize(kMaxEventsPerGuide);
    events.shrink_to_fit();
    // Adjusted by the difference: replacing 120 events by 150 adds 30.
    m_eventCount += static_cast<qsizetype>(events.size()) - static_cast<qsizetype>(guide.events.size());
    guide.held = true;
    guide.boxTime = boxTime;
    // Checked on the start order: [10, 50) followed by [20, 30) is out of order and sends EventAt
    // to its linear scan.
    guide.endsInOrder = std::is_sorted(events.begin(), events.end(),
                                       [](const Event& a, const Event& b) { return a.end < b.end; });
    guide.events = std::move(events);
    // The flag keeps a slot from entering m_changedSlots twice between updates of the time order.
    if (!m_slotChanged[static_cast<std::size_t>(slot)]) {
        m_slotChanged[static_cast<std::size_t>(slot)] = true;
        m_changedSlots.push_back(slot);
    }
}

void CGuideStore::Put(int serviceKey, const CGuideElement& guide)
{
    const int slot = SlotOf(serviceKey);
    // When no slot is left the guide is dropped with no signal.
    if (slot < 0)
        return;
    std::vector<Event> events;
    events.reserve(guide.events.size());
    for (const auto& event : guide.events) {
        const QByteArray title = event->name.toUtf8();
        const QByteArray text = event->text.toUtf8();
        events.push_back(
            Event{event->id, event->start, event->end,
                  Intern(std::string_view(title.constData(), static_cast<std::size_t>(title.size()))),
                  Intern(std::string_view(text.constData(), static_cast<std::size_t>(text.size())))});
    }
    Store(slot, guide.boxTime, std::move(events));
    emit guideChanged(serviceKey);
}

void CGuideStore::PutUtf8(int serviceKey, qint64 boxTime, std::span<const Event> events,
                          std::span<const std::string_view> texts)
{
    const int slot = SlotOf(serviceKey);
    if (slot < 0)
        return;
    std::vector<TextId> ids;
    ids.reserve(texts.size());
    for (const std::string_view text : texts)
        ids.push_back(Intern(text));
    // A local index past the end of `texts` names the empty text: with two texts, index 2 becomes
    // id 0.
    const auto idOf = [&ids](TextId local) { return local < ids.size() ? ids[local] : 0; };
    // Copied so the text fields can be rewritten from local indices to store ids.
    std::vector<Event> held(events.begin(), events.end());
    for (Event& event : held) {
        event.title = idOf(event.title);
        event.text = idOf(event.text);
    }
    Store(slot, boxTime, std::move(held));
    emit guideChanged(serviceKey);
}

void CGuideStore::Drop(int slot)
{
    // The slot and its key stay mapped, so a later Put for the service reuses the same slot.
    Guide& guide = m_slots[static_cast<std::size_t>(slot)];
    m_eventCount -= static_cast<qsizetype>(guide.events.size());
    guide.held = false;
    guide.boxTime = 0;
    guide.events = {};
    // Marked changed so the next update takes this slot's entries out of the time order.
    if (!m_slotChanged[static_cast<std::size_t>(slot)]) {
        m_slotChanged[static_cast<std::size_t>(slot)] = true;
        m_changedSlots.push_back(slot);
    }
}

void CGuideStore::Remove(int serviceKey)
{
    const auto found = m_slotByKey.find(serviceKey);
    // Nothing is emitted when the service has no held guide.
    if (found == m_slotByKey.end() || !m_slots[static_cast<std::size_t>(found->second)].held)
        return;
    Drop(found->second);
    emit guideChanged(serviceKey);
}

void CGuideStore::Clear()
{
    // Text 0 is the empty text.
    m_texts.Clear();
    // Text 0, of length zero, is the single zero byte at the start of each pool.
    m_texts.Append(0, 1);
    m_folded.Clear();
    m_folded.Append(0, 1);
    // 1024 entries, a power of two as FindSlot's mask needs.
    m_table.assign(1024, 0);
    // A placeholder hash for text 0 keeps m_hashes indexed by text id.
    m_hashes = {0};
    m_slots = {};
    m_slotByKey = {};
    m_eventCount = 0;
    m_timeOrder = {};
    m_changedSlots = {};
    m_slotChanged = {};
    // Forgetting the last needle keeps MatchTexts from narrowing from matches among texts that are
    // gone.
    m_lastNeedle.clear();
    m_lastTextCount = 0;
    m_lastMatches = {};
    emit cleared();
}

bool CGuideStore::Has(int serviceKey) const
{
    return Find(serviceKey) != nullptr;
}

qint64 CGuideStore::BoxTime(int serviceKey) const
{
    const Guide* guide = Find(serviceKey);
    return guide ? guide->boxTime : 0;
}

std::span<const CGuideStore::Event> CGuideStore::Events(int serviceKey) const
{
    const Guide* guide = Find(serviceKey);
    if (!guide)
        return {};
    return guide->events;
}

int CGuideStore::EventAt(int serviceKey, qint64 when) const
{
    const Guide* guide = Find(serviceKey);
    if (!guide)
        return -1;
    const auto& events = guide->events;
    // With ends in order, the events ending at or before `when` form a prefix, so a bisection
    // finds the first event still running or yet to start.
    if (guide->endsInOrder) {
        const auto at = std::partition_point(events.begin(), events.end(),
                                             [when](const Event& e) { return e.end <= when; });
        return at == events.end() ? -1 : static_cast<int>(at - events.begin());
    }
    // Otherwise the first in start order that ends after `when`. With [10, 20) and [20, 30), when
    // 20 gives index 1: an event that ends exactly at `when` is over.
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].end > when)
            return static_cast<int>(i);
    }
    return -1;
}

std::string_view CGuideStore::Utf8(TextId id) const
{
    // Unknown ids read as empty.
    if (static_cast<std::size_t>(id) >= m_texts.starts.size())
        return {};
    return m_texts.At(id);
}

QString CGuideStore::Text(TextId id) const
{
    const std::string_view utf8 = Utf8(id);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

int CGuideStore::ServiceCount() const
{
    // Counts held slots one by one, since removed guides keep their slots.
    return static_cast<int>(
        std::count_if(m_slots.begin(), m_slots.end(), [](const Guide& g) { return g.held; }));
}

qsizetype CGuideStore::EventCount() const
{
    return m_eventCount;
}

qsizetype CGuideStore::TextCount() const
{
    return static_cast<qsizetype>(m_texts.starts.size());
}

void CGuideStore::BringTimeOrderUpToDate() const
{
    if (m_changedSlots.empty())
        return;
    const auto entriesOf = [this](std::size_t slot, std::vector<TimeEntry>& out) {
        const Guide& guide = m_slots[slot];
        for (std::size_t i = 0; i < guide.events.size(); ++i) {
            const Event& e = guide.events[i];
            out.push_back(TimeEntry{OrderOf(e.start, slot, i), e.title, e.text});
        }
    };
    const auto byOrder = [](const TimeEntry& a, const TimeEntry& b) { return a.order < b.order; };

    std::vector<TimeEntry> fresh;
    // A rebuild from scratch when more than a quarter of the slots changed or there is nothing to
    // merge into: of 1000 slots, 300 changed means a rebuild, 200 a merge.
    if (m_changedSlots.size() * 4 > m_slots.size() || m_timeOrder.empty()) {
        std::vector<TimeEntry> all;
        all.reserve(static_cast<std::size_t>(m_eventCount));
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot)
            entriesOf(slot, all);
        fresh = SortedByTime(std::move(all));
    } else {
        // A few guides changed: keep the rest in place and merge theirs in.
        std::vector<TimeEntry> changed;
        for (const int slot : m_changedSlots)
            entriesOf(static_cast<std::size_t>(slot), changed);
        std::sort(changed.begin(), changed.end(), byOrder);
        std::vector<TimeEntry> kept;
        kept.reserve(m_timeOrder.size());
        // An entry's slot is bits 16 to 31 of its order; the old entries of changed slots go, and
        // their current events come from `changed`.
        std::copy_if(m_timeOrder.begin(), m_timeOrder.end(), std::back_inserter(kept),
                     [this](const TimeEntry& e) { return !m_slotChanged[(e.order >> 16) & 0xFFFF]; });
        fresh.resize(kept.size() + changed.size());
        // Every order key is unique, so the merge yields one total order.
        std::merge(kept.begin(), kept.end(), changed.begin(), changed.end(), fresh.begin(), byOrder);
    }
    m_timeOrder = std::move(fresh);
    // The flags are cleared only now, because the filter above still reads them.
    for (const int slot : m_changedSlots)
        m_slotChanged[static_cast<std::size_t>(slot)] = false;
    m_changedSlots.clear();
}

std::vector<CGuideStore::TimeEntry> CGuideStore::SortedByTime(std::vector<TimeEntry> entries)
{
    // A week of guides spreads evenly over time: spread into buckets by start first, then each
    // small bucket is sorted, which is several times quicker than one sort of everything.
    const auto byOrder = [](const TimeEntry& a, const TimeEntry& b) { return a.order < b.order; };
    // Small inputs go straight to one sort.
    if (entries.size() < 4096) {
        std::sort(entries.begin(), entries.end(), byOrder);
        return entries;
    }
    quint64 first = ~quint64(0);
    quint64 last = 0;
    for (const TimeEntry& e : entries) {
        first = std::min(first, e.order >> 32);
        last = std::max(last, e.order >> 32);
    }
    // About four entries per bucket; width is rounded up so the latest start still lands in the
    // last bucket. A week of 10000 entries gives 2500 buckets of 604800 / 2500 + 1 = 242 seconds.
    const std::size_t buckets = entries.size() / 4;
    const quint64 width = std::max<quint64>(1, (last - first) / buckets + 1);
    const auto bucketOf = [&](const TimeEntry& e) {
        return static_cast<std::size_t>(((e.order >> 32) - first) / width);
    };
    // Counting sort: starts[b + 1] first counts bucket b, then the prefix sums turn the counts
    // into each bucket's first place.
    std::vector<std::size_t> starts(buckets + 1, 0);
    for (const TimeEntry& e : entries)
        ++starts[bucketOf(e) + 1];
    for (std::size_t b = 0; b < buckets; ++b)
        starts[b + 1] += starts[b];
    std::vector<TimeEntry> sorted(entries.size());
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    // Each entry goes to the next free place of its bucket, keeping the input order within the
    // bucket.
    for (const TimeEntry& e : entries)
        sorted[next[bucketOf(e)]++] = e;
    for (std::size_t b = 0; b < buckets; ++b) {
        const auto from = sorted.begin() + static_cast<std::ptrdiff_t>(starts[b]);
        const auto to = sorted.begin() + static_cast<std::ptrdiff_t>(starts[b + 1]);
        // Each bucket then gets its own sort by the full key, so equal starts settle by slot and
        // index.
        if (to - from > 1)
            std::sort(from, to, byOrder);
    }
    return sorted;
}

void CGuideStore::MatchTexts(const QByteArray& folded) const
{
    const std::size_t textCount = m_texts.starts.size();
    const auto length = static_cast<std::size_t>(folded.size());
    // In [from, to): the first place of the needle, or `to`.
    const auto find = [&](const char* from, const char* to) {
        // One-byte needles go to memchr, because FindIn needs two bytes or more.
        if (length == 1) {
            const void* hit = std::memchr(from, folded[0], static_cast<std::size_t>(to - from));
            return hit ? static_cast<const char*>(hit) : to;
        }
        return FindIn(from, to, folded.constData(), length);
    };
    const auto contains = [&](std::size_t id) {
        const std::string_view text = m_folded.At(id);
        return find(text.data(), text.data() + text.size()) != text.data() + text.size();
    };
    std::vector<TextId> matches;
    // Narrowing pays while the shorter needle's texts are few; past that one pass of memmem over
    // the whole pool, which skips ahead on its own, is quicker than a call per text.
    if (!m_lastNeedle.isEmpty() && folded.contains(m_lastNeedle) && m_lastTextCount <= textCount &&
        m_lastMatches.size() < textCount / 16) {
        // The needle grew: only texts that held the shorter one can hold it, and texts added since.
        for (const TextId id : m_lastMatches) {
            if (contains(id))
                matches.push_back(id);
        }
        // Texts interned since the last search were never tested against the shorter needle.
        for (std::size_t id = m_lastTextCount; id < textCount; ++id) {
            if (contains(id))
                matches.push_back(static_cast<TextId>(id));
        }
    } else {
        // Block by block; a hit belongs to the text whose bytes hold it, and the scan goes on
        // after that text.
        std::size_t id = 0;
        // Texts lie in id order across the blocks, so `id` only moves forward during the scan.
        for (std::size_t block = 0; block < m_folded.blocks.size(); ++block) {
            const char* base = m_folded.blocks[block].get();
            const char* end = base + m_folded.BlockSize(block);
            const std::size_t origin = block * Pool::kBlockBytes;
            const char* from = base;
            while (from < end) {
                // A hit cannot span two texts: the needle holds no zero byte and each text is
                // followed by one.
                const char* hit = find(from, end);
                if (hit == end)
                    break;
                const std::size_t at = origin + static_cast<std::size_t>(hit - base);
                // Skips the texts that end at or before the hit, the empty text 0 among them, to
                // reach the one holding it.
                while (m_folded.starts[id] + m_folded.lengths[id] <= at)
                    ++id;
                matches.push_back(static_cast<TextId>(id));
                // Resumes past that text, so a text is listed once however often it holds the
                // needle.
                from = base + (m_folded.starts[id] + m_folded.lengths[id] - origin);
            }
        }
    }
    // One bit per text id: id 130 is bit 2 of word 2.
    m_matchBits.assign((textCount + 63) / 64, 0);
    for (const TextId id : matches)
        m_matchBits[id / 64] |= quint64(1) << (id % 64);
    // Kept for the next call to narrow from; on both paths the matches are in ascending id order.
    m_lastNeedle = folded;
    m_lastTextCount = textCount;
    m_lastMatches = std::move(matches);
}

std::vector<CGuideStore::Hit> CGuideStore::Search(const QString& needle, std::span<const int> services,
                                                  std::size_t limit) const
{
    std::vector<Hit> hits;
    // The needle goes through the same Folded as non-ASCII texts, so the bytes compare alike.
    const QByteArray folded = Folded(needle).toUtf8();
    // A zero byte would match the gaps between texts.
    if (folded.isEmpty() || folded.contains('\0') || limit == 0)
        return hits;
    MatchTexts(folded);
    // With no matching text, the time order is not brought up to date.
    if (m_lastMatches.empty())
        return hits;
    BringTimeOrderUpToDate();

    std::vector<bool> wanted;
    // A service list whose keys are all unknown gives no hits, not hits from every service.
    if (!services.empty()) {
        wanted.assign(m_slots.size(), false);
        for (const int key : services) {
            const auto found = m_slotByKey.find(key);
            if (found != m_slotByKey.end())
                wanted[static_cast<std::size_t>(found->second)] = true;
        }
    }
    const auto matched = [this](TextId id) { return (m_matchBits[id / 64] >> (id % 64)) & 1; };
    // m_timeOrder runs in start order, so the first `limit` hits kept are the earliest.
    for (const TimeEntry& entry : m_timeOrder) {
        if (!matched(entry.title) && !matched(entry.text))
            continue;
        const auto slot = static_cast<std::size_t>((entry.order >> 16) & 0xFFFF);
        if (!wanted.empty() && !wanted[slot])
            continue;
        // The low 16 bits index that guide's current events, since the time order was brought up
        // to date from them just above.
        hits.push_back(Hit{m_slots[slot].key, static_cast<int>(entry.order & 0xFFFF)});
        if (hits.size() >= limit)
            break;
    }
    return hits;
}
