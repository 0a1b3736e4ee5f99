#pragma once

#include "model/CGuideStore.h"
#include "model/CScheduleElement.h"
#include "views/guide/CKelvoEPGRows.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class CQuarnDataModel;

// The guide grid without widgets: channels down in the order they are given, time across in a
// window of absolute times. Each row holds its cells as values (the store replaces a service's
// events whenever its guide arrives), clipped to the window and without overlaps, so the grid can
// lay them side by side; a cell keeps the event's own times for its text and progress.
class CGuideGridRows final
{
public:
    static constexpr qint64 kSlotSeconds = 1800;

    struct Cell
    {
        int index = -1; // into the store's events of the row's service
        int eventId = -1;
        qint64 start = 0; // the event as it runs (an unknown end is the next event's start)
        qint64 end = 0;
        qint64 shownStart = 0; // the part the grid shows: clipped to the window and to neighbours
        qint64 shownEnd = 0;
        CGuideStore::TextId title = 0;
        int mark = CKelvoEPGRows::IconNone; // state icon frame of its timer
    };
    struct Row
    {
        int serviceKey = -1;
        bool hasGuide = false;
        std::vector<Cell> cells;
    };
    struct Tick
    {
        qint64 time = 0;
        bool hour = false; // on the local full hour (the half hours get a shorter mark)
    };

    explicit CGuideGridRows(const CGuideStore& store) : m_store(store) {}
    Q_DISABLE_COPY_MOVE(CGuideGridRows)

    // The cells of `events` (in start order) that show in [from, to). Of events that overlap, the
    // one that starts later wins from its start on; of events with the same start the last one
    // listed. An event whose end is unknown (not after its start) runs until the next one starts,
    // and is left out when none follows. Cells never overlap and keep start order.
    static std::vector<Cell> CellsOf(std::span<const CGuideStore::Event> events, qint64 from, qint64 to);
    // Local half hours in [from, to), as absolute times: across a clock change the labels jump
    // while the ticks stay 30 minutes apart.
    static std::vector<Tick> Ruler(qint64 from, qint64 to);
    // The local half hour at or before `time`.
    static qint64 SlotStart(qint64 time);
    static bool IsRunning(const Cell& cell, qint64 now) { return cell.start <= now && now < cell.end; }
    // 0..1 while the event runs, 0 otherwise.
    static double Progress(const Cell& cell, qint64 now);

    // Indexes of the event on air at `now` and of the one after it (-1 for none of either); an
    // event without a known end is on air until the next one starts.
    static std::pair<int, int> NowAndNext(std::span<const CGuideStore::Event> events, qint64 now);

    // The timer that plays or records an event of a service: the one linked to the event id, or
    // else a single timer without an event id on that service that covers the whole event. Valid
    // until the database changes.
    static const CScheduleElement* ScheduleOf(const CQuarnDataModel& db, int serviceKey, int eventId,
                                              qint64 start, qint64 end);
    // The working copy a press on an event's state icon sends: the next step of the one-channel
    // guide's cycle (none -> play -> record -> none, series members in turn). None when the event
    // has ended or its service is gone.
    static std::optional<CScheduleElement> IconPress(const CQuarnDataModel& db, int serviceKey,
                                                     const CGuideStore::Event& event, const QString& title,
                                                     qint64 now);

    // The services of the rows, in list order.
    void SetServices(std::vector<int> keys);
    const std::vector<int>& Services() const { return m_keys; }
    int Count() const { return static_cast<int>(m_keys.size()); }
    int KeyAt(int row) const;
    int RowOf(int serviceKey) const;

    void SetWindow(qint64 from, qint64 to);
    qint64 From() const { return m_from; }
    qint64 To() const { return m_to; }

    // (Re)builds rows [first, first + count) from the store, with the marks of `db` unless it is
    // null (the database is being changed); other rows are let go.
    void Build(int first, int count, const CQuarnDataModel* db);
    // Rebuilds one service's row when it is among those built; false when it is not.
    bool Rebuild(int serviceKey, const CQuarnDataModel* db);
    // Sets the marks of the built rows again.
    void RefreshMarks(const CQuarnDataModel* db);
    // A built row, or null when the row is not among those built.
    const Row* At(int row) const;
    int FirstBuilt() const { return m_first; }
    int BuiltCount() const { return static_cast<int>(m_built.size()); }

private:
    void Fill(Row& row, const CQuarnDataModel* db) const;
    static void Mark(Row& row, std::span<const CGuideStore::Event> events, const CQuarnDataModel* db);

    const CGuideStore& m_store;
    std::vector<int> m_keys;
    qint64 m_from = 0;
    qint64 m_to = 0;
    int m_first = 0;
    std::vector<Row> m_built;
};
