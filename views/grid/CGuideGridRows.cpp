/*
 * Turns a service's start-ordered guide events into grid cells, ruler ticks on local half hours,
 * now-and-next indexes, and state-icon timers and icon-press copies; all of these are static. An
 * instance keeps the service keys of all rows, the time window, and one built slice of rows
 * starting at m_first. Fill computes each row's cells from the store and has Mark give each cell
 * the icon frame of its timer. SetServices and SetWindow are expected before Build. SetServices
 * drops the built rows, and Rebuild and RefreshMarks touch only the rows that are built.
 */
#include "views/grid/CGuideGridRows.h"

#include "model/CEventElement.h"
#include "model/CQuarnDataModel.h"
#include "model/CServiceElement.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace {

// Stands for "no following start"; a cell whose end is still this value is dropped.
constexpr qint64 kNoEnd = std::numeric_limits<qint64>::max();

// Seconds since the local half hour began.
qint64 IntoSlot(qint64 time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // When local conversion fails the offset is taken modulo the slot, which keeps negative times
    // in range: -100 gives ((-100 % 1800) + 1800) % 1800 = 1700.
    if (localtime_r(&t, &local) == nullptr)
        return ((time % CGuideGridRows::kSlotSeconds) + CGuideGridRows::kSlotSeconds) %
               CGuideGridRows::kSlotSeconds;
    // For 14:47:10 local time this gives (47 % 30) * 60 + 10 = 1030 seconds into the 14:30 slot.
    return static_cast<qint64>(local.tm_min % 30) * 60 + local.tm_sec;
}

bool OnFullHour(qint64 time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // A failed conversion counts as not on the hour.
    return localtime_r(&t, &local) != nullptr && local.tm_min == 0;
}

} // namespace

std::vector<CGuideGridRows::Cell> CGuideGridRows::CellsOf(std::span<const CGuideStore::Event> events,
                                                          qint64 from, qint64 to)
{
    std::vector<Cell> cells;
    // An empty or inverted window, or no events, gives no cells.
    if (from >= to || events.empty())
        return cells;
    const auto byStart = [](const CGuideStore::Event& e, qint64 t) { return e.start < t; };
    // Only the events of the last start before the window can reach into it: every earlier one
    // ends, at the latest, where a later one starts.
    auto it = std::lower_bound(events.begin(), events.end(), from, byStart);
    // Example with starts 10, 20, 20, 40 and from = 30: the first lower_bound lands on 40, the
    // previous start is 20, and the second lower_bound steps back to the first 20. The loop then
    // skips that one as a duplicate and keeps the second.
    if (it != events.begin()) {
        const qint64 before = std::prev(it)->start;
        it = std::lower_bound(events.begin(), it, before, byStart);
    }
    for (; it != events.end() && it->start < to; ++it) {
        // next is the first event that starts strictly after this one.
        const auto next = std::upper_bound(it, events.end(), it->start,
                                           [](qint64 t, const CGuideStore::Event& e) { return t < e.start; });
        // Of several events with the same start, only the last one listed makes a cell.
        if (next != it + 1)
            continue; // another event starts at the same time and is listed later
        const qint64 nextStart = next == events.end() ? kNoEnd : next->start;
        // A start of 100, end 250 and next start 200 gives 200, so the later event wins. A start
        // of 100 with an end of 90 (unknown) and next start 200 also gives 200.
        const qint64 end = it->end > it->start ? std::min(it->end, nextStart) : nextStart;
        // Only an unknown end with no following event leaves kNoEnd; a known end on the last event
        // is kept through min.
        if (end == kNoEnd)
            continue;
        const qint64 shownStart = std::max(it->start, from);
        const qint64 shownEnd = std::min(end, to);
        // Drops cells that end at or before the window start, or that clip to nothing.
        if (shownStart >= shownEnd)
            continue;
        Cell cell;
        // The position in `events`, so callers can look the event up in the store again.
        cell.index = static_cast<int>(it - events.begin());
        cell.eventId = it->id;
        cell.start = it->start;
        cell.end = end;
        cell.shownStart = shownStart;
        cell.shownEnd = shownEnd;
        cell.title = it->title;
        cells.push_back(cell);
    }
    return cells;
}

qint64 CGuideGridRows::SlotStart(qint64 time)
{
    // For 14:47:10 this subtracts 1030 seconds and gives 14:30:00 local time.
    return time - IntoSlot(time);
}

std::vector<CGuideGridRows::Tick> CGuideGridRows::Ruler(qint64 from, qint64 to)
{
    std::vector<Tick> ticks;
    // When `from` lies inside a slot, t moves to the next local half hour: from 10:10 gives 10:00,
    // then 10:00 + 1800 - IntoSlot(10:30) = 10:30.
    qint64 t = SlotStart(from);
    if (t < from)
        t += kSlotSeconds - IntoSlot(t + kSlotSeconds);
    // Bounded: a window of a day has 48 half hours; a broken window does not run away.
    for (int n = 0; t < to && n < 2000; ++n) {
        if (t >= from)
            ticks.push_back(Tick{t, OnFullHour(t)});
        // A clock change of other than whole half hours puts the next local half hour nearer.
        qint64 next = t + kSlotSeconds;
        next -= IntoSlot(next);
        // When the local slot at or before t + 1800 is not after t, a plain 1800 is added so the
        // loop still advances.
        t = next > t ? next : t + kSlotSeconds;
    }
    return ticks;
}

std::pair<int, int> CGuideGridRows::NowAndNext(std::span<const CGuideStore::Event> events, qint64 now)
{
    // The cells from a moment on: they already resolve overlaps and unknown ends. A guide covers
    // about a week; a month is far enough to find what follows a gap.
    const auto cellsNow = CellsOf(events, now, now + 1);
    // CellsOf over [now, now + 1) yields at most the cell on air, since cells never overlap.
    const int running = cellsNow.empty() ? -1 : cellsNow.front().index;
    // The next event is looked for from the end of the running cell, or from now when nothing
    // runs, so a gap is skipped.
    const qint64 from = cellsNow.empty() ? now : cellsNow.front().end;
    // The first cell after that point is the next event; 31 * 86400 is the month of search range.
    const auto after = CellsOf(events, from, from + 31 * 86400);
    return {running, after.empty() ? -1 : after.front().index};
}

double CGuideGridRows::Progress(const Cell& cell, qint64 now)
{
    // A cell of start 100 and end 200 at now = 150 gives 0.5; a cell that is not running, or has
    // zero length, gives 0.
    if (!IsRunning(cell, now) || cell.end <= cell.start)
        return 0.0;
    return std::clamp(static_cast<double>(now - cell.start) / static_cast<double>(cell.end - cell.start), 0.0,
                      1.0);
}

const CScheduleElement* CGuideGridRows::ScheduleOf(const CQuarnDataModel& db, int serviceKey, int eventId,
                                                   qint64 start, qint64 end)
{
    // An unknown service has no timer.
    const CServiceElement* service = db.FindService(serviceKey);
    if (!service)
        return nullptr;
    if (eventId >= 0) {
        CEventElement event;
        event.id = eventId;
        // First the timer linked to this event id.
        if (const CScheduleElement* own = db.FindScheduleForEvent(service->type, service->idx, event))
            return own;
    }
    // Otherwise the first timer in database order on the same service type and index that has no
    // series, no event id, and covers [start, end] whole.
    for (const auto& timer : db.Schedules()) {
        if (timer && timer->svcType == service->type && timer->svcIdx == service->idx &&
            timer->seriesId < 0 && timer->eventId < 0 && timer->start <= start && end <= timer->end)
            return timer.get();
    }
    return nullptr;
}

std::optional<CScheduleElement> CGuideGridRows::IconPress(const CQuarnDataModel& db, int serviceKey,
                                                          const CGuideStore::Event& event,
                                                          const QString& title, qint64 now)
{
    // An ended event gets no copy, so the press does nothing.
    if (CKelvoEPGRows::HasEnded(event.end, now))
        return std::nullopt;
    const CServiceElement* service = db.FindService(serviceKey);
    if (!service)
        return std::nullopt;
    std::optional<CScheduleElement> copy;
    // An existing timer is copied; otherwise MakeSchedule builds a new one from the event's id,
    // times and title, and a failure there gives nullopt.
    if (const CScheduleElement* own = ScheduleOf(db, serviceKey, event.id, event.start, event.end)) {
        copy = *own;
    } else {
        CEventElement e;
        e.id = event.id;
        e.start = event.start;
        e.end = event.end;
        e.name = title;
        auto made = db.MakeSchedule(service->type, service->idx, 0, 0, &e);
        if (!made)
            return std::nullopt;
        copy = std::move(*made);
    }
    // The next step follows from the icon the copy shows now. Only the copy's type and mode
    // change; the database is untouched.
    const CKelvoEPGRows::Step step = CKelvoEPGRows::NextStep(copy->IconIndex());
    copy->type = step.type;
    copy->mode = step.mode;
    return copy;
}

void CGuideGridRows::SetServices(std::vector<int> keys)
{
    m_keys = std::move(keys);
    // The old built rows belong to the old key order, so At returns null until the next Build.
    m_built.clear();
    m_first = 0;
}

int CGuideGridRows::KeyAt(int row) const
{
    return row >= 0 && row < Count() ? m_keys[static_cast<size_t>(row)] : -1;
}

int CGuideGridRows::RowOf(int serviceKey) const
{
    const auto found = std::find(m_keys.begin(), m_keys.end(), serviceKey);
    return found == m_keys.end() ? -1 : static_cast<int>(found - m_keys.begin());
}

void CGuideGridRows::SetWindow(qint64 from, qint64 to)
{
    m_from = from;
    // A `to` before `from` collapses the window to empty, and CellsOf then returns no cells.
    m_to = std::max(from, to);
}

void CGuideGridRows::Build(int first, int count, const CQuarnDataModel* db)
{
    // With Count() = 10, first = 8 and count = 5, count becomes 2, so only rows 8 and 9 are built.
    first = std::clamp(first, 0, Count());
    count = std::clamp(count, 0, Count() - first);
    m_first = first;
    m_built.assign(static_cast<size_t>(count), Row{});
    for (int i = 0; i < count; ++i) {
        Row& row = m_built[static_cast<size_t>(i)];
        row.serviceKey = KeyAt(first + i);
        Fill(row, db);
    }
}

bool CGuideGridRows::Rebuild(int serviceKey, const CQuarnDataModel* db)
{
    bool found = false;
    // No break, so every built row with this key is refreshed when a key appears more than once.
    for (Row& row : m_built) {
        if (row.serviceKey == serviceKey) {
            Fill(row, db);
            found = true;
        }
    }
    return found;
}

void CGuideGridRows::RefreshMarks(const CQuarnDataModel* db)
{
    // Cells are kept and only their marks are redone; a null db resets every mark to the frame for
    // no timer.
    for (Row& row : m_built)
        Mark(row, m_store.Events(row.serviceKey), db);
}

const CGuideGridRows::Row* CGuideGridRows::At(int row) const
{
    const int i = row - m_first;
    // A row outside the built slice, for example one scrolled away, gives null.
    return i >= 0 && i < BuiltCount() ? &m_built[static_cast<size_t>(i)] : nullptr;
}

void CGuideGridRows::Fill(Row& row, const CQuarnDataModel* db) const
{
    // hasGuide is kept apart from the cells, so a service with a guide but nothing in the window
    // can be told from one with no guide.
    row.hasGuide = m_store.Has(row.serviceKey);
    const auto events = m_store.Events(row.serviceKey);
    row.cells = CellsOf(events, m_from, m_to);
    Mark(row, events, db);
}

void CGuideGridRows::Mark(Row& row, std::span<const CGuideStore::Event> events, const CQuarnDataModel* db)
{
    for (Cell& cell : row.cells) {
        // With a null db, or an index no longer inside the store's events, no timer is looked up
        // and the cell shows the no-timer frame.
        const bool known = db && cell.index >= 0 && cell.index < static_cast<int>(events.size());
        const CScheduleElement* timer =
            known ? ScheduleOf(*db, row.serviceKey, cell.eventId, cell.start, cell.end) : nullptr;
        cell.mark = CKelvoEPGRows::IconFrameFor(timer);
    }
}
