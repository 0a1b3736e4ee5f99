/*
 * Draws the channel list. Each row looks up a service in the data model by the key that the row
 * collection gives for its index. It paints a band for the streamed or live service, then the
 * number, name, scrambled and lock marks, the present event and a per-row guide button. The guide
 * button is tracked by hand rather than as a child widget: a move sets the hot row, a press
 * records the pressed row, and a release over that same row emits showGuide with the row's key.
 * While updating, rows draw blank and buttons cannot be hit. Hiding, deactivation and a lost grab
 * cancel a press.
 */
#include "views/channel/CKelvoChannelListBox.h"

#include "commands/CMainFrameMessages.h"
#include "model/CQuarnDataModel.h"
#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"
#include "views/channel/CChannelRows.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Windows-style edges (right and bottom exclusive) to a QRect.
QRect Edges(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive: Edges(18,4,60,25) gives x 18, y 4, 42 wide and 21 high. A
    // right edge left of the left one gives width 0, not a negative size.
    return QRect(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

// The text is elided to the rect's width first, so one line never overruns. It is drawn against
// the rect's bottom edge.
void DrawLine(QPainter& p, const QRect& r, const QString& text, Qt::Alignment align)
{
    p.drawText(r, int(align) | Qt::AlignBottom | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
}
} // namespace

// The columns are fixed pixel offsets from the row's top-left, and the right-hand ones follow the
// width. For w=400: name 77..336, lock 339..355, guide button 361..388 by y 10..35, event name
// 60..307, duration 310..358.
CKelvoChannelListBox::RowLayout CKelvoChannelListBox::RowLayout::ForWidth(int w)
{
    RowLayout l;
    l.number = Edges(18, 4, 60, 25);
    l.scrambled = Edges(60, 8, 74, 22);
    l.name = Edges(77, 4, w - 64, 25);
    l.lock = Edges(w - 61, 6, w - 45, 22);
    l.guideButton = Edges(w - 39, 10, w - 12, 35);
    l.start = Edges(18, 25, 60, 40);
    l.eventName = Edges(60, 25, w - 93, 40);
    l.duration = Edges(w - 90, 25, w - 42, 40);
    return l;
}

// Mouse tracking delivers moves with no button held, which the hot frame needs. PlaceScrollBar
// here runs this class's override, so m_layout is set before the first paint.
CKelvoChannelListBox::CKelvoChannelListBox(const CQuarnDataModel& db, const CChannelRows& rows,
                                           CMainFrameMessages& messages, QWidget* parent)
    : CNxListBox(parent, 49175), m_db(db), m_rows(rows), m_messages(messages),
      m_noEventText(CStringTable::Get(CStringTable::IDS_NO_INFORMATION))
{
    setMouseTracking(true);
    SetItemHeight(kRowHeight);
    SetBackgroundColor(KelvoRes().colorListBack);
    SetEmptyTextColor(KelvoRes().colorText);
    SetEmptyText(CStringTable::Get(CStringTable::IDS_LIST_EMPTY));
    PlaceScrollBar();
}

// Call this after m_rows changes, so the base's count matches the keys that KeyAt will look up.
void CKelvoChannelListBox::RowsRefilled()
{
    // The base list only needs the count; what a row shows is read through its key.
    SetRows(std::vector<QString>(static_cast<size_t>(m_rows.Count())));
}

int CKelvoChannelListBox::KeyAt(int row) const
{
    return m_rows.KeyAt(row);
}

// A negative key means no streamed row. The widget is repainted only when the key changes.
void CKelvoChannelListBox::SetStreamingService(int key)
{
    if (key != m_streaming) {
        m_streaming = key;
        update();
    }
}

// The previous key's row is repainted only if it falls in the visible span. With top 10 and a
// client area ten rows high, rows 10 to 20 are checked, the extra one for a partly shown last row.
// All rows are then searched for the streamed key, which is repainted and scrolled into view.
void CKelvoChannelListBox::ShowStreamedRow(int previousKey)
{
    if (previousKey >= 0) {
        const int top = GetTopIndex();
        const int last = qMin(GetCount() - 1, top + ClientRect().height() / kRowHeight);
        for (int i = top; i <= last; ++i) {
            if (KeyAt(i) == previousKey) {
                update(GetItemRect(i));
                break;
            }
        }
    }
    if (m_streaming >= 0) {
        for (int i = 0; i < GetCount(); ++i) {
            if (KeyAt(i) == m_streaming) {
                update(GetItemRect(i));
                EnsureVisible(i);
                break;
            }
        }
    }
}

// Turning updating on drops any press and the hot row. While it is on, every service lookup is
// skipped, so rows paint only their background.
void CKelvoChannelListBox::SetUpdating(bool on)
{
    if (on == m_updating) {
        return;
    }
    m_updating = on;
    if (on) {
        CancelPress();
        m_hot = -1;
    }
    update();
}

// Cancelling here clears m_pressed, so a release that comes after the buttons were disabled emits
// nothing.
void CKelvoChannelListBox::SetGuideButtonsEnabled(bool on)
{
    if (on != m_guideEnabled) {
        m_guideEnabled = on;
        if (!on) {
            CancelPress();
        }
        update();
    }
}

// The layout is rebuilt whenever the base places the scroll bar, because the client width, and so
// the right-hand columns, change with it.
void CKelvoChannelListBox::PlaceScrollBar()
{
    CNxListBox::PlaceScrollBar();
    m_layout = RowLayout::ForWidth(ClientRect().width());
}

// This is skipped during a capture, when mouseMoveEvent already keeps the hot row in step with the
// held mouse.
void CKelvoChannelListBox::UpdateScrollBar()
{
    CNxListBox::UpdateScrollBar();
    // Rows moved under a resting pointer: the button under it is another one now.
    if (m_tracking && !m_capturing) {
        SetHotRow(HitTestGuideButton(mapFromGlobal(QCursor::pos())));
    }
}

// A row that is not shown gets a null rect from the base, and so no button rect.
QRect CKelvoChannelListBox::GuideButtonRect(int row) const
{
    const QRect r = GetItemRect(row);
    return r.isNull() ? QRect() : m_layout.guideButton.translated(r.topLeft());
}

// A row counts as hit only if buttons are enabled, no update is running, its service exists with
// an event id above 0, and the point lies in the button box. Otherwise the result is -1.
int CKelvoChannelListBox::HitTestGuideButton(QPoint pos) const
{
    const int row = ItemFromPoint(pos);
    if (row < 0 || !m_guideEnabled || m_updating) {
        return -1;
    }
    const CServiceElement* service = m_db.FindService(KeyAt(row));
    // An event id of 0 shows an active button that does not answer, as the box's own client does.
    if (!service || service->presentEvent.id <= 0) {
        return -1;
    }
    return GuideButtonRect(row).contains(pos) ? row : -1;
}

// Frame 3 (disabled) covers a missing service or an event id below 0; id 0 still gets an active
// frame. Example: press row 4 and drag onto row 6. Then m_pressed is 4 and m_hot is 6, and both
// rows draw frame 0, because hot needs no press in progress.
int CKelvoChannelListBox::GuideButtonFrame(int row) const
{
    const CServiceElement* service = m_updating ? nullptr : m_db.FindService(KeyAt(row));
    if (!m_guideEnabled || !service || service->presentEvent.id < 0) {
        return 3;
    }
    if (row == m_hot && row == m_pressed) {
        return 1;
    }
    if (row == m_hot && m_pressed < 0 && m_tracking) {
        return 2;
    }
    return 0;
}

// Nothing is repainted when the row has no button rect.
void CKelvoChannelListBox::UpdateButton(int row)
{
    const QRect r = GuideButtonRect(row);
    if (!r.isNull()) {
        update(r.adjusted(0, 0, 1, 1)); // the pressed image sits one pixel lower right
    }
}

// The old hot button is repainted first. During a capture, the pressed button is repainted next,
// since its frame flips between 1 and 0 as the pointer leaves or returns; otherwise the new hot
// button is.
void CKelvoChannelListBox::SetHotRow(int row)
{
    if (row == m_hot) {
        return;
    }
    UpdateButton(m_hot);
    m_hot = row;
    UpdateButton(m_capturing ? m_pressed : m_hot);
}

// This does nothing when no press is in progress, which avoids a needless full repaint.
void CKelvoChannelListBox::CancelPress()
{
    if (m_capturing || m_pressed >= 0) {
        m_capturing = false;
        m_hot = -1;
        m_pressed = -1;
        update();
    }
}

// m_tracking is set here and cleared on leave, and the hot frame is drawn only while it is set.
void CKelvoChannelListBox::mouseMoveEvent(QMouseEvent* event)
{
    m_tracking = true;
    SetHotRow(HitTestGuideButton(event->position().toPoint()));
}

// The base handles row selection first. m_hot takes the hit even when it is -1, so a press beside
// a button clears the hot row.
void CKelvoChannelListBox::mousePressEvent(QMouseEvent* event)
{
    CNxListBox::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_guideEnabled) {
        return;
    }
    const int hit = HitTestGuideButton(event->position().toPoint());
    m_hot = hit;
    if (hit >= 0) {
        m_capturing = true; // Qt keeps the mouse with us until the button is released
        m_pressed = hit;
        UpdateButton(hit);
    }
}

// Any left release ends the capture. showGuide fires only if the pointer is still over the pressed
// button: press row 3, move off (hot becomes -1), release, and nothing is emitted.
void CKelvoChannelListBox::mouseReleaseEvent(QMouseEvent* event)
{
    CNxListBox::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_capturing = false;
    const int pressed = m_pressed;
    m_pressed = -1;
    UpdateButton(pressed);
    if (pressed >= 0 && pressed == m_hot) {
        // Last: the frame may reload the database and refill these rows before this returns.
        emit m_messages.showGuide(KeyAt(pressed));
    }
}

void CKelvoChannelListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double-click on a guide button is not a double-click on the row:
    // the first click has already opened the guide, and playing now would take it away again.
    if (m_updating ||
        (event->button() == Qt::LeftButton && HitTestGuideButton(event->position().toPoint()) >= 0)) {
        return;
    }
    CNxListBox::mouseDoubleClickEvent(event);
}

// m_hot is kept, but with tracking off that button is repainted in its normal frame.
void CKelvoChannelListBox::leaveEvent(QEvent* event)
{
    CNxListBox::leaveEvent(event);
    m_tracking = false;
    UpdateButton(m_hot);
}

void CKelvoChannelListBox::hideEvent(QHideEvent* event)
{
    // A press must not survive a hidden list; otherwise a later release could emit showGuide.
    CNxListBox::hideEvent(event);
    CancelPress();
}

bool CKelvoChannelListBox::event(QEvent* event)
{
    // The window system's "cancel mode": another window took the mouse away from us.
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) {
        CancelPress();
    }
    // The event always goes on to the base, whether or not a press was cancelled.
    return CNxListBox::event(event);
}

// The streamed service gets the blue band. Failing that, a live service gets the grey one. The
// band is one frame high and stretched across the row. The one-pixel line is drawn last on
// rect.bottom(), the row's last pixel row, over any band.
void CKelvoChannelListBox::DrawItemBackground(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    const CServiceElement* service = m_updating ? nullptr : m_db.FindService(KeyAt(item.index));
    const CNxImages* image = nullptr;
    if (service && service->key == m_streaming) {
        image = &KelvoRes().imgRowBlue43;
    } else if (service && service->live) {
        image = &KelvoRes().imgRowGrey43;
    }
    p.fillRect(rect, KelvoRes().colorListBack);
    if (image && !image->IsNull()) {
        const QRect band(rect.left(), rect.top(), rect.width(), image->FrameSize().height());
        image->Draw(p, band, 0, CNxImages::HAlign::Stretch, CNxImages::VAlign::Stretch);
    }
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), KelvoRes().colorListLine);
}

// The text is built like "number name, start event" or "number name, no-information text". It is
// empty while updating or when the service is not found.
QString CKelvoChannelListBox::AccessibleRowText(int index) const
{
    // What the row shows, in reading order: number, name, then what is on air.
    const CServiceElement* service = m_updating ? nullptr : m_db.FindService(KeyAt(index));
    if (!service) {
        return QString();
    }
    QString text = CChannelRows::NumberText(service->lcn) + QLatin1Char(' ') + service->name;
    const CEventElement& event = service->presentEvent;
    text +=
        QStringLiteral(", ") +
        (event.id < 0 ? m_noEventText : CChannelRows::StartText(event.start) + QLatin1Char(' ') + event.name);
    return text;
}

// The button is drawn first, then the marks, then the texts. Without a scrambled mark, the name
// moves left into that column: from x 77 to 60. A name too wide in bold 15 falls back to bold 12
// and is then elided. Services that cannot stream are drawn in column-2 grey throughout.
void CKelvoChannelListBox::DrawItemContent(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    const CServiceElement* service = m_updating ? nullptr : m_db.FindService(KeyAt(item.index));
    if (!service) {
        return;
    }
    const CKelvoRes& res = KelvoRes();
    const QPoint o = rect.topLeft();
    const RowLayout& l = m_layout;

    const int frame = GuideButtonFrame(item.index);
    // The pressed frame is drawn one pixel lower right, and UpdateButton's enlarged rect repaints
    // that pixel.
    const QPoint shift = frame == 1 ? QPoint(1, 1) : QPoint();
    res.imgIconsTimer.Draw(p, l.guideButton.translated(o + shift), frame, CNxImages::HAlign::Left,
                           CNxImages::VAlign::Top);

    QRect name = l.name.translated(o);
    if (service->scrambled) {
        res.imgIconScrambled.Draw(p, l.scrambled.translated(o), 0, CNxImages::HAlign::Left,
                                  CNxImages::VAlign::Top);
    } else {
        name.setLeft(o.x() + l.scrambled.left());
    }
    if (service->blocked) {
        res.imgIconLock.Draw(p, l.lock.translated(o), 0, CNxImages::HAlign::Left, CNxImages::VAlign::Top);
    }

    p.setPen(service->streamingPossible ? res.colorText : res.colorColumn2);
    p.setFont(res.fontBold15);
    DrawLine(p, l.number.translated(o), CChannelRows::NumberText(service->lcn), Qt::AlignLeft);
    if (p.fontMetrics().horizontalAdvance(service->name) > name.width()) {
        p.setFont(res.fontBold12);
    }
    DrawLine(p, name, service->name, Qt::AlignLeft);

    if (!service->streamingPossible) {
        p.setPen(res.colorColumn2);
    } else {
        p.setPen(item.selected || service->live ? res.colorColumn1 : res.colorColumn3);
    }
    p.setFont(res.fontNormal12);
    const CEventElement& event = service->presentEvent;
    // With no present event, only the no-information text is drawn, in the event column, with no
    // start or duration.
    if (event.id < 0) {
        DrawLine(p, l.eventName.translated(o), m_noEventText, Qt::AlignLeft);
        return;
    }
    DrawLine(p, l.start.translated(o), CChannelRows::StartText(event.start), Qt::AlignLeft);
    // The minutes string takes the length of the event as its %1 argument, right-aligned in the
    // duration column.
    DrawLine(
        p, l.duration.translated(o),
        CStringTable::Get(CStringTable::IDS_MINUTES).arg(CChannelRows::LengthMinutes(event.start, event.end)),
        Qt::AlignRight);
    const QRect eventName = l.eventName.translated(o);
    if (p.fontMetrics().horizontalAdvance(event.name) > eventName.width()) {
        p.setFont(res.fontNormal10);
    }
    DrawLine(p, eventName, event.name, Qt::AlignLeft);
}
