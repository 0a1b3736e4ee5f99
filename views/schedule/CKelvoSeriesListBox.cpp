/*
 * Shows the members of one series as 44-pixel rows, each with a state icon, a time line and a
 * name. FillMembers fills m_rows from one series entry and gives the base list one text per row.
 * m_hot is the row whose icon is under the cursor; it is drawn with the icon frame moved by 5.
 * Mouse moves, wheel, leave, fills and presses keep m_hot current. A left press inside the pressed
 * row's own icon emits setSchedule with that row's step record. m_timeWidth is measured once in
 * the constructor and fixes where the time column ends and the name column starts.
 */
#include "views/schedule/CKelvoSeriesListBox.h"

#include "commands/CMainFrameMessages.h"
#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

void DrawLine(QPainter& p, const QRect& r, const QString& text)
{
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
}

} // namespace

CKelvoSeriesListBox::CKelvoSeriesListBox(CMainFrameMessages& messages, QWidget* parent)
    : CNxListBox(parent, kListId), m_messages(messages)
{
    SetItemHeight(kRowHeight);
    SetBackgroundColor(KelvoRes().colorBlack);
    SetEmptyText(CStringTable::Get(CStringTable::IDS_LIST_EMPTY));
    setMouseTracking(true);
    // Wide enough for any time of day in the skin's format and a four-digit minute count.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString nowText = CKelvoRes::FormatTime(KelvoRes().timeFormat, now);
    m_timeWidth = QFontMetrics(KelvoRes().fontNormal12)
                      .horizontalAdvance(
                          CStringTable::Get(CStringTable::IDS_TIME_SPAN).arg(nowText, nowText).arg(9999));
}

// For example, with m_timeWidth 120 the name starts at x 178, and a width of 400 leaves it 214
// pixels. qMax keeps the width at 0 or more when the client is narrower than the left edge.
QRect CKelvoSeriesListBox::NameRect(int width) const
{
    const int left = 50 + m_timeWidth + 8;
    return QRect(left, 7, qMax(0, width - 8 - left), 30);
}

void CKelvoSeriesListBox::FillMembers(const CScheduleElement& seriesEntry,
                                      const std::unordered_set<int>& conflicting)
{
    // The previous state is restored, not forced on. A caller that has turned painting off, such
    // as the schedule view's OnBeginUpdate, keeps it off.
    const bool wasEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    m_rows.Fill(seriesEntry, KelvoRes().timeFormat, conflicting);
    std::vector<QString> texts;
    const QString mark = QStringLiteral(", ") + CStringTable::Get(CStringTable::IDS_TIMER_CONFLICT_MARK);
    for (const CSeriesRow& r : m_rows.Rows())
        texts.push_back(r.name + (r.conflicting ? mark : QString()));
    // The old hot index may not exist in the new rows, so it is cleared before the base list gets
    // them.
    m_hot = -1;
    SetRows(std::move(texts));
    setUpdatesEnabled(wasEnabled);
    // This runs after painting is restored, so the repaint of the icon under the cursor is not
    // lost.
    RecomputeHotRow();
}

void CKelvoSeriesListBox::ClearMembers()
{
    m_rows.Clear();
    m_hot = -1;
    SetRows({});
}

void CKelvoSeriesListBox::DrawItemBackground(QPainter& p, const QRect& rect, const NxDrawItem&) const
{
    p.fillRect(rect, KelvoRes().colorBlack);
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), KelvoRes().colorListLine);
}

void CKelvoSeriesListBox::DrawItemContent(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    const auto& rows = m_rows.Rows();
    if (item.index < 0 || item.index >= static_cast<int>(rows.size()))
        return;
    const CSeriesRow& row = rows[static_cast<size_t>(item.index)];
    const auto& res = KelvoRes();
    const QPoint at = rect.topLeft();
    // Frame row.icon + 5 is the lit version of the row's icon.
    res.imgIconsSchedule.Draw(p, IconRect().translated(at), row.icon + (item.index == m_hot ? 5 : 0),
                              CNxImages::HAlign::Centre, CNxImages::VAlign::Centre);
    if (row.conflicting)
        p.fillRect(ConflictRect().translated(at), res.colorConflict);
    // Skipped episodes draw their time and name in colorColumn2.
    p.setPen(row.skipped ? res.colorColumn2 : res.colorText);
    p.setFont(res.fontNormal12);
    DrawLine(p, TimeRect().translated(at), row.timeLine);
    p.setFont(res.fontBold15);
    DrawLine(p, NameRect(rect.width()).translated(at), row.name);
}

void CKelvoSeriesListBox::wheelEvent(QWheelEvent* event)
{
    CNxListBox::wheelEvent(event);
    // The rows moved under a still cursor: the hot mark follows them.
    RecomputeHotRow();
}

// Returns -1 unless pos is both on a filled row and inside that row's icon rectangle.
int CKelvoSeriesListBox::IconRowAt(QPoint pos) const
{
    const int row = ItemFromPoint(pos);
    if (row < 0 || row >= static_cast<int>(m_rows.Rows().size()))
        return -1;
    return IconRect().translated(GetItemRect(row).topLeft()).contains(pos) ? row : -1;
}

// Only the old and new icon rectangles are repainted, and nothing happens when the hot row does
// not change.
void CKelvoSeriesListBox::SetHotRow(int row)
{
    if (row == m_hot)
        return;
    const int old = m_hot;
    m_hot = row;
    if (old >= 0)
        update(IconRect().translated(GetItemRect(old).topLeft()));
    if (row >= 0)
        update(IconRect().translated(GetItemRect(row).topLeft()));
}

// This is called without a mouse event, so it reads the cursor's global position. When the cursor
// is outside the widget, m_hot is left as it is.
void CKelvoSeriesListBox::RecomputeHotRow()
{
    if (!underMouse()) {
        return;
    }
    SetHotRow(IconRowAt(mapFromGlobal(QCursor::pos())));
}

void CKelvoSeriesListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (ItemFromPoint(pos) < 0) {
        m_hot = -1; // no repaint over the empty part, as the list always did
        return;
    }
    SetHotRow(IconRowAt(pos));
}

void CKelvoSeriesListBox::leaveEvent(QEvent* event)
{
    CNxListBox::leaveEvent(event);
    // The cursor is gone, so no icon stays lit.
    SetHotRow(-1);
}

// A press on the empty part, or on a row that m_rows lacks, is not passed to the base handler, so
// the selection does not move.
void CKelvoSeriesListBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = ItemFromPoint(pos);
    if (row < 0 || row >= static_cast<int>(m_rows.Rows().size()))
        return;
    CNxListBox::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || IconRowAt(pos) != row)
        return;
    // The record travels as a value; the receiver may reload the database, which refills this
    // list, so nothing of the row is used after the signal.
    if (const auto step = m_rows.StepRecord(row))
        emit m_messages.setSchedule(*step);
    // The signal's receiver may have refilled the list, so the hot row is found again against the
    // rows now shown.
    RecomputeHotRow();
}
