/*
 * Turns the database's schedules into row values for the schedule list and the series list, and
 * converts between a schedule's start and end seconds and the edit form's date, time and duration
 * controls. Each row holds a Detached copy with display strings formatted at fill time.
 * CScheduleListRows ends its rows with the "+" row after each fill and clamps its kept selection;
 * CSeriesRows holds only non-null members. FromControls compares the controls with the Times that
 * ForControls gave at load, to decide which loaded seconds to keep.
 */
#include "views/schedule/CScheduleRows.h"

#include "model/CQuarnDataModel.h"
#include "model/ServiceKey.h"
#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"

#include <QDateTime>
#include <algorithm>

namespace ScheduleRows {

QString DurationLine(qint64 start, qint64 end, const QString& timeFormat)
{
    const qint64 d = end - start;
    // The hours left after whole days: 90000 s (25 h) gives 25 - 24 = 1.
    const qint64 hours = d / 3600 - 24 * (d / 86400);
    // The minutes left after whole hours: 5400 s gives 90 - 60 = 30.
    const qint64 minutes = d / 60 - 60 * (d / 3600);
    // The singular word is used for 0 and 1 hours.
    const QString word = hours <= 1 ? CStringTable::Get(CStringTable::IDS_HOUR_WORD)
                                    : CStringTable::Get(CStringTable::IDS_HOURS_WORD);
    return CStringTable::Get(CStringTable::IDS_DURATION_LINE)
        .arg(CKelvoRes::FormatTime(timeFormat, start), CKelvoRes::FormatTime(timeFormat, end))
        .arg(hours)
        .arg(word)
        .arg(minutes);
}

QString MemberTimeLine(qint64 start, qint64 end, const QString& timeFormat)
{
    // A temporary element, used only so the member's minutes come from the element's own
    // DurationMinutes rule.
    CScheduleElement s;
    s.start = start;
    s.end = end;
    return CStringTable::Get(CStringTable::IDS_TIME_SPAN)
        .arg(CKelvoRes::FormatTime(timeFormat, start), CKelvoRes::FormatTime(timeFormat, end))
        .arg(s.DurationMinutes());
}

int EntryIconFrame(const CScheduleElement& entry)
{
    if (entry.seriesId < 0)
        return entry.IconIndex();
    // A member counts as active when it is non-null and either belongs to no series or has a mode
    // other than 4; an empty member list gives 2.
    const bool anyActive = std::any_of(entry.members.begin(), entry.members.end(),
                                       [](const auto& m) { return m && (m->seriesId < 0 || m->mode != 4); });
    return anyActive ? 3 : 2;
}

int SeriesStepMode(int iconIndex)
{
    switch (iconIndex) {
    case 2:
        return 1;
    case 3:
        return 4;
    default:
        return 0;
    }
}

CScheduleElement Detached(const CScheduleElement& schedule)
{
    CScheduleElement copy = schedule;
    // With the service pointer cleared and each non-null member replaced by a fresh recursive
    // copy, the result shares no element with the database's list; null members stay null.
    copy.service = nullptr;
    for (auto& m : copy.members) {
        if (m)
            m = std::make_shared<CScheduleElement>(Detached(*m));
    }
    return copy;
}

QString TimerTitle(const CQuarnDataModel& db, const CScheduleElement& timer, const Formats& formats)
{
    const CServiceElement* service = db.FindService(MakeServiceKey(timer.svcType, timer.svcIdx));
    // The database's current name is preferred; the name stored with the timer is the fallback
    // when the service is gone.
    const QString serviceName = service ? service->name : timer.serviceName;
    const QString when = CKelvoRes::FormatTime(formats.dateShort, timer.start) + QLatin1Char(' ') +
                         CKelvoRes::FormatTime(formats.time, timer.start);
    const QString name = !timer.eventName.isEmpty() ? timer.eventName : timer.seriesName;
    // Without an event or series name, the unnamed message names only the service and the start.
    if (name.isEmpty())
        return CStringTable::Get(CStringTable::IDS_TIMER_UNNAMED).arg(serviceName, when);
    return CStringTable::Get(CStringTable::IDS_TIMER_NAMED).arg(name, serviceName, when);
}

} // namespace ScheduleRows

CScheduleRow CScheduleListRows::NewRow()
{
    CScheduleRow row;
    row.isNew = true;
    return row;
}

int CScheduleListRows::ClampSelection(int kept, int scheduleRows, bool reset)
{
    int sel = reset ? 0 : kept;
    // For example, kept 5 with 3 schedule rows gives 2; with 0 schedule rows the clamp yields -1,
    // which the next check turns into 0.
    if (sel > scheduleRows - 1)
        sel = scheduleRows - 1;
    if (scheduleRows <= 0 || sel < 0)
        sel = 0;
    return sel;
}

void CScheduleListRows::Fill(const OwnedList<CScheduleElement>& schedules, bool resetSelection,
                             const ScheduleRows::Formats& formats, const std::unordered_set<int>& conflicting)
{
    m_rows.clear();
    // One extra slot for the "+" row pushed after the loop.
    m_rows.reserve(schedules.size() + 1);
    for (const auto& s : schedules) {
        CScheduleRow row;
        row.schedule = ScheduleRows::Detached(*s);
        row.iconFrame = ScheduleRows::EntryIconFrame(*s);
        // The link the reader made, or none: a schedule of a service the database no longer
        // lists still shows its event, date and times.
        if (const CServiceElement* svc = s->service) {
            row.hasService = true;
            row.scrambled = svc->scrambled;
            row.blocked = svc->blocked;
            row.number = QString::asprintf("%04d", svc->lcn);
            row.name = svc->name;
        }
        row.eventName = s->eventName;
        row.dateLine = CKelvoRes::FormatTime(formats.dateShort, s->start);
        row.durationLine = ScheduleRows::DurationLine(s->start, s->end, formats.time);
        // A single timer conflicts when its own id is in the set; a series conflicts when any
        // non-null member's id is.
        if (s->seriesId < 0)
            row.conflicting = conflicting.contains(s->id);
        else
            row.conflicting = std::any_of(s->members.begin(), s->members.end(),
                                          [&](const auto& m) { return m && conflicting.contains(m->id); });
        m_rows.push_back(std::move(row));
    }
    m_rows.push_back(NewRow());
    // ScheduleCount leaves out the "+" row, so the clamp cannot land on it.
    m_selection = ClampSelection(m_selection, ScheduleCount(), resetSelection);
}

bool CScheduleListRows::OpensEditForm(int selectedRow) const
{
    if (selectedRow < 0 || selectedRow >= static_cast<int>(m_rows.size()))
        return false;
    const CScheduleRow& row = m_rows[static_cast<size_t>(selectedRow)];
    return row.isNew || row.schedule.seriesId < 0;
}

std::optional<CScheduleElement> MakeNewSchedule(const CQuarnDataModel& db, int lastStreamingKey,
                                                qint64 boxNow)
{
    // Fallback order: the live service, then the service under lastStreamingKey, then the first
    // listed service.
    const CServiceElement* service = db.FindLiveService();
    if (!service)
        service = db.FindService(lastStreamingKey);
    if (!service && !db.Services().empty())
        service = db.Services().front().get();
    if (!service)
        return std::nullopt;
    auto made = db.MakeSchedule(service->type, service->idx, 1, 1, nullptr);
    if (!made)
        return std::nullopt;
    // boxNow 1000 gives a timer from 1300 to 4900.
    made->start = boxNow + 300;
    made->end = made->start + 3600;
    return *made;
}

void CSeriesRows::Fill(const CScheduleElement& seriesEntry, const QString& timeFormat,
                       const std::unordered_set<int>& conflicting)
{
    m_rows.clear();
    m_rows.reserve(seriesEntry.members.size());
    for (const auto& m : seriesEntry.members) {
        // Null members are skipped, so a row index can differ from the member's index in the
        // series.
        if (!m)
            continue;
        CSeriesRow row;
        row.member = ScheduleRows::Detached(*m);
        row.icon = m->IconIndex();
        row.skipped = row.icon == 2;
        row.timeLine = ScheduleRows::MemberTimeLine(m->start, m->end, timeFormat);
        row.name = m->seriesId >= 0 ? m->seriesName : m->serviceName;
        row.conflicting = conflicting.contains(m->id);
        m_rows.push_back(std::move(row));
    }
}

std::optional<CScheduleElement> CSeriesRows::StepRecord(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return std::nullopt;
    const CSeriesRow& r = m_rows[static_cast<size_t>(row)];
    CScheduleElement copy = r.member;
    // The mode comes from the icon recorded at fill time, not from the member's current state.
    copy.mode = ScheduleRows::SeriesStepMode(r.icon);
    return copy;
}

namespace ScheduleEdit {

std::optional<Times> ForControls(qint64 start, qint64 end, qint64 maxMinutes)
{
    const qint64 d = end - start;
    // A negative length, or one whose whole minutes exceed maxMinutes, cannot be shown; 7260 s
    // gives 121 minutes, and the seconds beyond whole minutes are dropped.
    if (d < 0 || d / 60 > maxMinutes)
        return std::nullopt;
    // The start is split into a local date and time.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(start);
    if (!local.isValid())
        return std::nullopt;
    return Times{local.date(), local.time(), d / 60};
}

std::pair<qint64, qint64> FromControls(const Times& shown, const Times& loaded, qint64 loadedStart,
                                       qint64 loadedEnd)
{
    // The time picker shows hours and minutes; the seconds are the loaded ones whatever it holds.
    const bool sameStart = shown.date == loaded.date && shown.time.hour() == loaded.time.hour() &&
                           shown.time.minute() == loaded.time.minute();
    qint64 start = loadedStart;
    if (!sameStart) {
        // A changed start keeps the loaded seconds: 20:15:30 moved to 21:00 gives 21:00:30.
        const QTime t(shown.time.hour(), shown.time.minute(),
                      loaded.time.isValid() ? loaded.time.second() : 0);
        start = QDateTime(shown.date, t).toSecsSinceEpoch();
    }
    // An untouched duration keeps the exact loaded length, so 3630 s shown as 60 minutes goes back
    // as 3630 s; any other value is whole minutes, 90 giving 5400 s.
    const qint64 length = shown.durationMinutes == loaded.durationMinutes ? loadedEnd - loadedStart
                                                                          : shown.durationMinutes * 60;
    return {start, start + length};
}

} // namespace ScheduleEdit
