/*
 * Shows one service's events for one day. ShowDay fills CKelvoEPGRows from a guide element and
 * gives the base list each row's name, with its event id as item data. Each row draws a schedule
 * state icon, the time span with its length, the name, and a clock button, over a background that
 * fills with the running event's progress. Pressing the icon emits setSchedule at once. A press
 * and release on the clock emits editSchedule. The R key or the context menu emits remindEvent.
 * While SetUpdating is on, schedule lookups and presses are skipped. A periodic timer repaints the
 * running row only while a guide is shown, no update runs and the list is visible.
 */
#include "views/guide/CKelvoEPGListBox.h"

#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "model/CGuideElement.h"
#include "model/CQuarnDataModel.h"
#include "model/ServiceKey.h"
#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {

QString SpanText(qint64 start, qint64 end, int minutes)
{
    const QString& format = KelvoRes().timeFormat;
    // IDS_TIME_SPAN takes the start time, the end time and then the length in minutes.
    return CStringTable::Get(CStringTable::IDS_TIME_SPAN)
        .arg(CKelvoRes::FormatTime(format, start), CKelvoRes::FormatTime(format, end))
        .arg(minutes);
}

} // namespace

CKelvoEPGListBox::CKelvoEPGListBox(const CQuarnDataModel& db, CMainFrameMessages& messages,
                                   std::function<qint64()> boxTime, QWidget* parent)
    : CNxListBox(parent, Kelvo::ID_GUIDE_LIST), m_db(db), m_messages(messages), m_boxTime(std::move(boxTime))
{
    // Without a clock function, box time falls back to the system time in seconds since the epoch.
    if (!m_boxTime)
        m_boxTime = [] { return QDateTime::currentSecsSinceEpoch(); };
    // Mouse tracking lets hover frames follow the mouse without a button held.
    setMouseTracking(true);
    SetNotify(true);
    SetSorted(false);
    SetBackgroundColor(KelvoRes().colorBlack);
    SetEmptyTextColor(KelvoRes().colorText);
    SetEmptyText(CStringTable::Get(CStringTable::IDS_LIST_EMPTY));
    SetItemHeight(kRowHeight);
    Layout();
}

CKelvoEPGListBox::~CKelvoEPGListBox()
{
    m_progress.stop();
}

void CKelvoEPGListBox::ShowDay(const CGuideElement* guide, qint64 day)
{
    // The timer is stopped while the rows are replaced. The on-air index referred to the old rows.
    // ApplyProgressTimer decides at the end whether ticking resumes.
    StopProgressTimer();
    m_onAirRow = -1;
    if (guide)
        m_rows.Fill(*guide, day);
    else
        m_rows.Clear();
    std::vector<QString> names;
    std::vector<QVariant> ids;
    names.reserve(static_cast<size_t>(m_rows.Count()));
    ids.reserve(static_cast<size_t>(m_rows.Count()));
    for (int i = 0; i < m_rows.Count(); ++i) {
        names.push_back(m_rows.At(i)->name);
        ids.emplace_back(m_rows.At(i)->eventId);
    }
    SetRows(std::move(names), std::move(ids));
    // A null guide leaves an empty list and keeps the progress timer off.
    m_guideShown = guide != nullptr;
    ApplyProgressTimer();
}

void CKelvoEPGListBox::ScrollToNow()
{
    // The first event not yet ended at box time; when every event has ended, nothing scrolls.
    const int row = m_rows.FirstNotEnded(m_boxTime());
    if (row >= 0)
        EnsureVisible(row);
}

void CKelvoEPGListBox::RepaintEvent(int eventId)
{
    const int row = m_rows.FindEvent(eventId);
    if (row >= 0)
        update(GetItemRect(row));
}

void CKelvoEPGListBox::ApplyProgressTimer()
{
    // All three conditions must hold. SetUpdating, ShowDay and show/hide events each call this, so
    // the timer follows whichever changed.
    if (m_guideShown && !m_updating && isVisible())
        m_progress.start(kProgressPeriodMs, this);
    else
        m_progress.stop();
}

void CKelvoEPGListBox::SetUpdating(bool on)
{
    m_updating = on;
    ApplyProgressTimer();
}

void CKelvoEPGListBox::StopProgressTimer()
{
    m_progress.stop();
}

std::pair<int, int> CKelvoEPGListBox::HitTest(QPoint pos) const
{
    const int row = ItemFromPoint(pos);
    if (row < 0)
        return {-1, PartNone};
    // Only the icon and the clock button count as hits. A point elsewhere in a row yields row -1,
    // like a point outside every row.
    const QPoint inRow = pos - GetItemRect(row).topLeft();
    if (m_iconRect.contains(inRow))
        return {row, PartIcon};
    if (m_timerRect.contains(inRow))
        return {row, PartTimer};
    return {-1, PartNone};
}

QRect CKelvoEPGListBox::PartRect(int row, int part) const
{
    const QRect r = GetItemRect(row);
    // A row that is not shown yields an empty rectangle, which UpdatePart skips.
    if (r.isEmpty())
        return QRect();
    if (part == PartIcon)
        return m_iconRect.translated(r.topLeft());
    if (part == PartTimer)
        return m_timerRect.translated(r.topLeft());
    return QRect();
}

std::pair<int, int> CKelvoEPGListBox::Hot() const
{
    // With the mouse outside the list, nothing is hot.
    return m_mouse ? HitTest(*m_mouse) : std::pair<int, int>{-1, PartNone};
}

void CKelvoEPGListBox::PlaceScrollBar()
{
    CNxListBox::PlaceScrollBar();
    // Placing the scroll bar changes the client width, so the right-aligned parts must be laid out
    // again.
    Layout();
}

void CKelvoEPGListBox::resizeEvent(QResizeEvent* event)
{
    CNxListBox::resizeEvent(event);
    Layout();
}

void CKelvoEPGListBox::Layout()
{
    const int w = ClientRect().width();
    // Wide enough for the widest span the time format can produce.
    const QString now = CKelvoRes::FormatTime(KelvoRes().timeFormat, QDateTime::currentSecsSinceEpoch());
    // The sample span uses the current time for both ends and 9999 minutes, so every row's span
    // fits the measured width.
    const QString widest = CStringTable::Get(CStringTable::IDS_TIME_SPAN).arg(now, now).arg(9999);
    const int timeWidth = QFontMetrics(KelvoRes().fontNormal12).horizontalAdvance(widest);
    m_iconRect = QRect(QPoint(12, 7), QPoint(41, 36));
    m_timeRect = QRect(QPoint(50, 7), QPoint(50 + timeWidth - 1, 36));
    // For example, at a client width of 600 the clock occupies x 558..587, and the name ends at
    // 549, 8 pixels before it. Every part spans y 7..36 of its row.
    m_timerRect = QRect(QPoint(w - 42, 7), QPoint(w - 13, 36));
    m_nameRect = QRect(QPoint(m_timeRect.right() + 1 + 8, 7), QPoint(w - 42 - 8 - 1, 36));
    update();
}

void CKelvoEPGListBox::RowsChanged()
{
    // Rows were replaced: a press begun on one of them must not land on another event.
    m_pressedRow = -1;
    // The old on-air index no longer names the running event.
    m_onAirRow = -1;
}

void CKelvoEPGListBox::DrawItemBackground(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    using HA = CNxImages::HAlign;
    using VA = CNxImages::VAlign;
    const CKelvoRes& res = KelvoRes();
    p.fillRect(rect, res.colorBlack);
    const EPGRow* row = m_rows.At(item.index);
    // A selected row is fully blue. In any other row, the running event is blue up to its progress
    // and grey after it: at width 600 and progress 0.25 the split falls at 150. Rows not running
    // stay black.
    if (row && item.selected) {
        res.imgRowBlue43.Draw(p, rect, 0, HA::Stretch, VA::Top);
    } else if (row) {
        const double progress = CKelvoEPGRows::Progress(row->start, row->end, m_boxTime());
        if (progress > 0.0) {
            const int split = static_cast<int>(rect.width() * progress);
            res.imgProgressBlue43.Draw(p, QRect(rect.left(), rect.top(), split, rect.height()), 0,
                                       HA::Stretch, VA::Top);
            res.imgRowGrey43.Draw(p,
                                  QRect(rect.left() + split, rect.top(), rect.width() - split, rect.height()),
                                  0, HA::Stretch, VA::Top);
        }
    }
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), res.colorListLine);
}

QString CKelvoEPGListBox::AccessibleRowText(int index) const
{
    const EPGRow* row = m_rows.At(index);
    if (!row)
        return QString();
    QString text = SpanText(row->start, row->end, CKelvoEPGRows::LengthMinutes(row->start, row->end)) +
                   QLatin1Char(' ') + row->name;
    // The state icon says what the box will do with the event; a reader says it in words.
    const CScheduleElement* schedule = m_updating ? nullptr : m_rows.ScheduleOf(m_db, index);
    text += CKelvoEPGRows::SpokenMark(CKelvoEPGRows::IconFrameFor(schedule));
    return text;
}

void CKelvoEPGListBox::DrawItemContent(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    using HA = CNxImages::HAlign;
    using VA = CNxImages::VAlign;
    const EPGRow* row = m_rows.At(item.index);
    if (!row)
        return;
    const CKelvoRes& res = KelvoRes();
    const qint64 now = m_boxTime();
    const bool ended = CKelvoEPGRows::HasEnded(row->end, now);
    const CScheduleElement* schedule = m_updating ? nullptr : m_rows.ScheduleOf(m_db, item.index);
    const auto [hotRow, hotPart] = Hot();

    QRect timer = m_timerRect.translated(rect.topLeft());
    int timerFrame = 0;
    // Clock frames: 3 for a series timer, whatever the mouse does; 1, shifted one pixel down and
    // right, while pressed with the mouse still over it; 2 on hover when no press is under way; 0
    // otherwise.
    if (schedule && schedule->seriesId >= 0) {
        timerFrame = 3;
    } else if (hotRow == item.index && hotPart == PartTimer && m_pressedRow == item.index) {
        timerFrame = 1;
        timer.translate(1, 1);
    } else if (hotRow == item.index && hotPart == PartTimer && m_pressedRow < 0) {
        timerFrame = 2;
    }
    res.imgIconsClock.Draw(p, timer, timerFrame, HA::Centre, VA::Centre);

    int iconFrame = CKelvoEPGRows::IconFrameFor(schedule);
    // Hover frames are added only for events that have not ended, so an ended event's icon does
    // not react.
    if (hotRow == item.index && hotPart == PartIcon && !ended)
        iconFrame += CKelvoEPGRows::kHoverFrames;
    res.imgIconsSchedule.Draw(p, m_iconRect.translated(rect.topLeft()), iconFrame, HA::Centre, VA::Centre);

    // Ended events draw their text in a dimmer colour.
    p.setPen(ended ? res.colorColumn2 : res.colorText);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const QRect time = m_timeRect.translated(rect.topLeft());
    p.setFont(res.fontNormal12);
    p.drawText(time, flags,
               p.fontMetrics().elidedText(
                   SpanText(row->start, row->end, CKelvoEPGRows::LengthMinutes(row->start, row->end)),
                   Qt::ElideRight, time.width()));
    const QRect name = m_nameRect.translated(rect.topLeft());
    p.setFont(res.fontBold15);
    p.drawText(name, flags, p.fontMetrics().elidedText(row->name, Qt::ElideRight, qMax(0, name.width())));
}

void CKelvoEPGListBox::SetMousePos(std::optional<QPoint> pos)
{
    const auto before = Hot();
    m_mouse = pos;
    const auto after = Hot();
    // Only the previous and the new hot part are repainted, and only when they differ.
    if (before == after)
        return;
    UpdatePart(before.first, before.second);
    UpdatePart(after.first, after.second);
}

void CKelvoEPGListBox::UpdatePart(int row, int part)
{
    const QRect r = PartRect(row, part);
    if (!r.isEmpty())
        update(r.adjusted(0, 0, 1, 1)); // the pressed timer button is drawn one pixel down and right
}

void CKelvoEPGListBox::mouseMoveEvent(QMouseEvent* event)
{
    SetMousePos(event->position().toPoint());
}

void CKelvoEPGListBox::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first so the row is selected before the press is handled.
    CNxListBox::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    SetMousePos(pos);
    if (event->button() != Qt::LeftButton || m_updating)
        return;
    const auto [row, part] = HitTest(pos);
    // A clock press only arms the button, and the release performs the action. An icon press acts
    // at once. A clock that TimerDisabled rejects does not arm.
    if (part == PartTimer) {
        if (m_rows.TimerDisabled(m_db, row))
            return;
        m_pressedRow = row;
        UpdatePart(row, PartTimer);
    } else if (part == PartIcon) {
        PressIcon(row);
    }
}

void CKelvoEPGListBox::PressIcon(int row)
{
    // IconPress returns the schedule to send for this row, or nothing when the press does not
    // change anything.
    const std::optional<CScheduleElement> copy = m_rows.IconPress(m_db, row, m_boxTime());
    if (!copy)
        return;
    // The frame sends it to the box and, once the box has answered, tells us which event to
    // repaint; the next press then starts from whatever the box stored.
    emit m_messages.setSchedule(*copy);
}

bool CKelvoEPGListBox::IsReminded(int row) const
{
    const EPGRow* r = m_rows.At(row);
    // Without an IsReminded callback no row counts as reminded.
    return r && m_isReminded && m_isReminded(MakeServiceKey(m_rows.SvcType(), m_rows.SvcIdx()), r->start);
}

bool CKelvoEPGListBox::ToggleReminder(int row)
{
    const EPGRow* r = m_rows.At(row);
    // Only events starting after box time can take a reminder. The return value says whether one
    // was requested.
    if (!r || r->start <= m_boxTime())
        return false;
    emit m_messages.remindEvent(MakeServiceKey(m_rows.SvcType(), m_rows.SvcIdx()), r->start, r->name);
    // The whole list repaints, since the frame answers with no row index.
    update();
    return true;
}

void CKelvoEPGListBox::keyPressEvent(QKeyEvent* event)
{
    // R without modifiers acts on the current selection. While updating, the key goes to the base
    // list instead.
    if (event->key() == Qt::Key_R && event->modifiers() == Qt::NoModifier && !m_updating) {
        ToggleReminder(GetCurSel());
        return;
    }
    CNxListBox::keyPressEvent(event);
}

void CKelvoEPGListBox::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = ItemFromPoint(event->pos());
    const EPGRow* r = m_rows.At(row);
    if (!r || m_updating)
        return;
    // The event id is kept rather than the row index, because the rows may be replaced while the
    // menu is open.
    const int eventId = r->eventId;
    QMenu menu(this);
    QAction* remind = menu.addAction(CStringTable::Get(CStringTable::IDS_REMIND_ME));
    remind->setCheckable(true);
    remind->setChecked(IsReminded(row));
    // The menu item is disabled for events that have already started.
    remind->setEnabled(r->start > m_boxTime());
    const QAction* chosen = menu.exec(event->globalPos());
    // The menu waited in an event loop of its own: the guide may have been reloaded meanwhile.
    const int now = m_rows.FindEvent(eventId);
    if (chosen == remind && now >= 0 && !m_updating)
        ToggleReminder(now);
}

void CKelvoEPGListBox::mouseReleaseEvent(QMouseEvent* event)
{
    CNxListBox::mouseReleaseEvent(event);
    // Only a left release that ends an armed clock press does anything further.
    if (event->button() != Qt::LeftButton || m_pressedRow < 0)
        return;
    const int row = m_pressedRow;
    m_pressedRow = -1;
    // The pressed look is cleared and repainted before the hit is checked, so it goes away even
    // when the release falls elsewhere.
    UpdatePart(row, PartTimer);
    const QPoint pos = event->position().toPoint();
    SetMousePos(pos);
    // The action runs only when the release is over the same row's clock button and no update is
    // under way.
    if (m_updating || HitTest(pos) != std::pair<int, int>{row, PartTimer})
        return;
    if (const std::optional<CScheduleElement> schedule = m_rows.TimerPress(m_db, row))
        emit m_messages.editSchedule(*schedule);
}

void CKelvoEPGListBox::CancelPress()
{
    // Drops an armed clock press without acting, repainting the button in its unpressed state.
    if (m_pressedRow >= 0)
        UpdatePart(m_pressedRow, PartTimer);
    m_pressedRow = -1;
}

void CKelvoEPGListBox::leaveEvent(QEvent* event)
{
    // Leaving the list clears every hover frame.
    SetMousePos(std::nullopt);
    CNxListBox::leaveEvent(event);
}

void CKelvoEPGListBox::showEvent(QShowEvent* event)
{
    CNxListBox::showEvent(event);
    ApplyProgressTimer();
}

void CKelvoEPGListBox::hideEvent(QHideEvent* event)
{
    // A hidden list stops ticking, drops any armed press and forgets the mouse, so none of these
    // carries over to when it is shown again.
    m_progress.stop();
    CancelPress();
    SetMousePos(std::nullopt);
    CNxListBox::hideEvent(event);
}

void CKelvoEPGListBox::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_progress.timerId()) {
        CNxListBox::timerEvent(event);
        return;
    }
    // Only the progress timer's ticks are handled here; other timers go to the base list.
    AdvanceProgress();
}

void CKelvoEPGListBox::AdvanceProgress()
{
    if (m_updating || GetItemHeight() <= 0)
        return;
    // Only the running event's bar moves; a partly shown last row counts as shown.
    const qint64 now = m_boxTime();
    // The number of shown rows is rounded up, so a partly shown last row counts. For example, a
    // 200-pixel client with 43-pixel rows shows (200 + 42) / 43 = 5 rows.
    const int shown = (ClientRect().height() + GetItemHeight() - 1) / GetItemHeight();
    const int last = qMin(GetCount(), GetTopIndex() + shown);
    for (int i = GetTopIndex(); i < last; ++i) {
        const EPGRow* row = m_rows.At(i);
        if (!row || CKelvoEPGRows::Progress(row->start, row->end, now) <= 0.0)
            continue;
        update(GetItemRect(i));
        // When the running row changes, the previous one is repainted too, so that its bar is
        // cleared.
        if (i != m_onAirRow) {
            if (m_onAirRow >= 0)
                update(GetItemRect(m_onAirRow));
            m_onAirRow = i;
        }
        return;
    }
    // The running event has ended (or scrolled away): its bar must not stay drawn.
    if (m_onAirRow >= 0)
        update(GetItemRect(m_onAirRow));
    // -1 means no running row is shown, so the next tick that finds one always treats it as new.
    m_onAirRow = -1;
}
