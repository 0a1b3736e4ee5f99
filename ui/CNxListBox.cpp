/*
 * Implements a self-painted list that keeps its rows as parallel vectors of texts and item data,
 * with a fixed row height, a top-row index and a selection index (-1 for none). Every change to
 * the rows ends in AfterRowsChanged, which clamps the top row, refreshes the skin scroll bar,
 * calls the RowsChanged hook and schedules a repaint. Scrolling from the bar, the wheel and code
 * all ends in SetTopIndex, which clamps to 0..MaxTop. Mouse and key selection go through
 * SelectByUser, which selects, scrolls the row into view and emits selectionChanged when
 * notification is on. Painting hands each row that meets the damaged area to the virtual drawing
 * hooks as an NxDrawItem.
 */
#include "ui/CNxListBox.h"

#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxScrollBar.h"
#include "ui/KelvoImageTable.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <algorithm>

CNxListBox::CNxListBox(QWidget* parent, int commandId)
    : QWidget(parent), m_commandId(commandId), m_back(KelvoRes().colorBlack),
      m_emptyColor(KelvoRes().colorEmptyText),
      m_emptyText(CStringTable::Get(CStringTable::IDS_NO_INFORMATION))
{
    // paintEvent covers every pixel itself (border, gap beside the bar, rows and the space below
    // them), so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without loaded resources the widget keeps its inherited font.
    if (KelvoRes().IsLoaded()) {
        setFont(KelvoRes().fontNormal12);
    }
    // The bar's scrolled signal drives OnScroll; the bar is placed and given its range before the
    // first paint.
    m_bar = new CNxScrollBar(Qt::Vertical, this, Kelvo::IDB_SCROLL_BAR);
    connect(m_bar, &CNxScrollBar::scrolled, this, &CNxListBox::OnScroll);
    PlaceScrollBar();
    UpdateScrollBar();
}

CNxListBox::~CNxListBox() = default;

void CNxListBox::SetVerticalScrollBarShown(bool on)
{
    m_wantScrollBar = on;
    PlaceScrollBar();
    UpdateScrollBar();
    update();
}

void CNxListBox::SetScrollBarOnLeft(bool on)
{
    m_scrollBarLeft = on;
    PlaceScrollBar();
    update();
}

void CNxListBox::SetBorder(bool on)
{
    // A border is one pixel on each side and shrinks both the client area and the bar's column.
    m_border = on ? 1 : 0;
    PlaceScrollBar();
    UpdateScrollBar();
    update();
}

QRect CNxListBox::ClientRect() const
{
    QRect r = rect().adjusted(m_border, m_border, -m_border, -m_border);
    if (m_wantScrollBar) {
        // The reserve is the bar plus twice the border: with thickness 16 and border 1, 18 columns
        // go, and 2 of them are a gap beside the bar that paintEvent fills with the background.
        const int w = m_bar->Thickness() + 2 * m_border;
        if (m_scrollBarLeft) {
            r.setLeft(r.left() + w);
        } else {
            r.setRight(r.right() - w);
        }
    }
    return r;
}

void CNxListBox::PlaceScrollBar()
{
    if (!m_wantScrollBar) {
        m_bar->hide();
        return;
    }
    // The bar spans the full inner height at the left or right edge inside the border.
    const QRect inner = rect().adjusted(m_border, m_border, -m_border, -m_border);
    const int w = m_bar->Thickness();
    const int x = m_scrollBarLeft ? inner.left() : inner.left() + inner.width() - w;
    m_bar->setGeometry(x, inner.top(), w, inner.height());
    m_bar->show();
}

int CNxListBox::PageRows() const
{
    // Only whole rows count: a client 105 high with 20-pixel rows gives 5. A negative height or a
    // zero row height gives 0.
    return m_rowHeight > 0 ? qMax(0, ClientRect().height()) / m_rowHeight : 0;
}

int CNxListBox::MaxTop() const
{
    // MaxTop is the last top row that still fills a page: 12 rows with a 5-row page give 7, and
    // fewer rows than a page give 0.
    return qMax(0, GetCount() - PageRows());
}

void CNxListBox::UpdateScrollBar()
{
    const int page = PageRows();
    // The bar ranges over row indices 0 to count-1 with a page of whole visible rows; an empty
    // list gives the range 0 to 0.
    m_bar->SetScrollInfo(0, qMax(0, GetCount() - 1), page, m_top + (m_top > 0 ? 1 : 0));
}

void CNxListBox::resizeEvent(QResizeEvent*)
{
    PlaceScrollBar();
    // A taller widget shows more rows, so the top row is pulled back to keep the last page full.
    m_top = qMin(m_top, MaxTop());
    UpdateScrollBar();
}

int CNxListBox::AddString(const QString& text, const QVariant& itemData)
{
    int index = GetCount();
    // upper_bound with a case-insensitive compare places a new row after equal texts, so
    // duplicates keep the order they were added in. The search gives a sensible position only
    // while the existing rows are already in that order.
    if (m_sorted) {
        const auto it =
            std::upper_bound(m_texts.begin(), m_texts.end(), text, [](const QString& a, const QString& b) {
                return QString::compare(a, b, Qt::CaseInsensitive) < 0;
            });
        index = static_cast<int>(it - m_texts.begin());
    }
    return InsertString(index, text, itemData);
}

int CNxListBox::InsertString(int index, const QString& text, const QVariant& itemData)
{
    // An index out of range, -1 included, appends at the end.
    if (index < 0 || index > GetCount()) {
        index = GetCount();
    }
    m_texts.insert(m_texts.begin() + index, text);
    m_data.insert(m_data.begin() + index, itemData);
    // The selection stays on its row: inserting at or above the selected index moves it down by
    // one.
    if (m_sel >= index) {
        ++m_sel;
    }
    AfterRowsChanged();
    return index;
}

int CNxListBox::DeleteString(int index)
{
    if (index < 0 || index >= GetCount()) {
        return -1;
    }
    m_texts.erase(m_texts.begin() + index);
    m_data.erase(m_data.begin() + index);
    // Deleting the selected row clears the selection; rows below it move up by one. The remaining
    // count is returned, or -1 for a bad index.
    if (m_sel == index) {
        m_sel = -1;
    } else if (m_sel > index) {
        --m_sel;
    }
    AfterRowsChanged();
    return GetCount();
}

void CNxListBox::ResetContent()
{
    m_texts.clear();
    m_data.clear();
    m_sel = -1;
    m_top = 0;
    AfterRowsChanged();
}

void CNxListBox::SetRows(std::vector<QString> texts, std::vector<QVariant> itemData)
{
    // The item data is padded with empty QVariants or trimmed to the number of texts, because
    // painting and GetItemData index both vectors by the same row.
    itemData.resize(texts.size());
    m_texts = std::move(texts);
    m_data = std::move(itemData);
    m_sel = -1;
    m_top = 0;
    AfterRowsChanged();
}

void CNxListBox::AfterRowsChanged()
{
    // Removing rows can leave the top row past the last full page, so it is clamped first.
    m_top = qMin(m_top, MaxTop());
    UpdateScrollBar();
    RowsChanged();
    update();
}

QString CNxListBox::GetText(int index) const
{
    // An index out of range gives an empty string rather than failing.
    return index >= 0 && index < GetCount() ? m_texts[static_cast<size_t>(index)] : QString();
}

QVariant CNxListBox::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? m_data[static_cast<size_t>(index)] : QVariant();
}

bool CNxListBox::SetItemData(int index, const QVariant& itemData)
{
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    m_data[static_cast<size_t>(index)] = itemData;
    // Only that row's rectangle is repainted.
    update(GetItemRect(index));
    return true;
}

void CNxListBox::SetItemHeight(int height)
{
    // The minimum of 1 keeps the divisions in PageRows, ItemFromPoint and paintEvent away from
    // zero.
    m_rowHeight = qMax(1, height);
    m_top = qMin(m_top, MaxTop());
    UpdateScrollBar();
    update();
}

bool CNxListBox::SetTopIndex(int index)
{
    // The index is clamped to 0..MaxTop; false means nothing moved, and then no repaint is
    // scheduled.
    const int top = qBound(0, index, MaxTop());
    if (top == m_top) {
        return false;
    }
    m_top = top;
    UpdateScrollBar();
    update();
    return true;
}

bool CNxListBox::SetCurSel(int index)
{
    // Passing -1 clears the selection. GetItemRect returns an empty rect for -1, so only real rows
    // are repainted. This neither scrolls nor emits selectionChanged.
    if (index < -1 || index >= GetCount()) {
        return false;
    }
    if (index != m_sel) {
        const int old = m_sel;
        m_sel = index;
        update(GetItemRect(old));
        update(GetItemRect(index));
        AnnounceFocus(index);
    }
    return true;
}

void CNxListBox::AnnounceFocus(int index)
{
    // A screen reader follows the selection as the focused row of the list.
    if (!QAccessible::isActive() || index < 0)
        return;
    // The Focus event is sent only while the list holds keyboard focus; the Selection event is
    // sent whenever accessibility is active.
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(index);
    QAccessible::updateAccessibility(&selection);
}

QRect CNxListBox::GetItemRect(int index) const
{
    if (index < 0 || index >= GetCount()) {
        return QRect();
    }
    const QRect client = ClientRect();
    // Rows are measured from the top row: with top 3 and 20-pixel rows, row 5 starts 40 pixels
    // below the client top. Rows above the top get negative offsets.
    return QRect(client.left(), client.top() + (index - m_top) * m_rowHeight, client.width(), m_rowHeight);
}

int CNxListBox::ItemFromPoint(QPoint pos) const
{
    const QRect client = ClientRect();
    if (!client.contains(pos) || m_rowHeight <= 0) {
        return -1;
    }
    // With top 3 and 20-pixel rows, a point 45 pixels below the client top gives row 3 + 2 = 5.
    // Points below the last row give -1.
    const int index = m_top + (pos.y() - client.top()) / m_rowHeight;
    return index < GetCount() ? index : -1;
}

bool CNxListBox::EnsureVisible(int index)
{
    if (index < 0 || index >= GetCount() || m_rowHeight <= 0 || ClientRect().height() <= 0) {
        return false;
    }
    int top = m_top;
    // lastFull is the last fully visible row, and the list scrolls just far enough for the target
    // row to reach the bottom. With top 0 and 5 full rows (lastFull 4), row 7 gives top 3. repaint
    // draws immediately rather than later.
    const int lastFull = m_top + ClientRect().height() / m_rowHeight - 1;
    if (index < m_top) {
        top = index;
    } else if (index > lastFull) {
        top = m_top + (index - lastFull);
    }
    if (top == m_top) {
        return false;
    }
    m_top = top;
    UpdateScrollBar();
    repaint();
    return true;
}

void CNxListBox::SetBackgroundColor(const QColor& c)
{
    m_back = c;
    update();
}

void CNxListBox::SetEmptyTextColor(const QColor& c)
{
    m_emptyColor = c;
    update();
}

void CNxListBox::SetEmptyText(const QString& text)
{
    m_emptyText = text;
    update();
}

void CNxListBox::OnScroll(int code, int position)
{
    int top = m_top;
    // Each code only proposes a top row; SetTopIndex clamps it, so LineUp at the top does nothing.
    // A page step is at least one row, and unknown codes are ignored.
    switch (code) {
    case CNxScrollBar::LineUp:
        top = m_top - 1;
        break;
    case CNxScrollBar::LineDown:
        top = m_top + 1;
        break;
    case CNxScrollBar::PageUp:
        top = m_top - qMax(1, PageRows());
        break;
    case CNxScrollBar::PageDown:
        top = m_top + qMax(1, PageRows());
        break;
    case CNxScrollBar::ThumbTrack:
    case CNxScrollBar::ThumbPosition:
        top = position;
        break;
    case CNxScrollBar::Top:
        top = 0;
        break;
    case CNxScrollBar::Bottom:
        top = MaxTop();
        break;
    default:
        return;
    }
    SetTopIndex(top);
}

void CNxListBox::wheelEvent(QWheelEvent* event)
{
    // One wheel notch (120) is one step of three rows; touchpads deliver it in pieces.
    m_wheelRemainder += event->angleDelta().y();
    // Touchpad deltas of 40, 40 and 40 add up to one notch on the third event, which scrolls up
    // three rows. Positive deltas move the top row up. Integer division truncates toward zero, so
    // a remainder of -50 is kept as it is.
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    event->accept();
    // The event is accepted even when nothing scrolls, so it does not reach the parent.
    if (notches == 0 || GetCount() == 0) {
        return;
    }
    SetTopIndex(m_top - notches * kWheelRows);
}

void CNxListBox::SelectByUser(int index)
{
    // Invalid rows and the row already selected are ignored. Clicking below the last row or
    // re-clicking the selection emits nothing and does not clear the selection.
    if (index < 0 || index >= GetCount() || index == m_sel) {
        return;
    }
    SetCurSel(index);
    EnsureVisible(index);
    if (m_notify) {
        emit selectionChanged(index);
    }
}

void CNxListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        SelectByUser(ItemFromPoint(event->position().toPoint()));
    }
}

void CNxListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int index = ItemFromPoint(event->position().toPoint());
    if (index >= 0 && m_notify) {
        emit itemDoubleClicked(index);
    }
}

void CNxListBox::keyPressEvent(QKeyEvent* event)
{
    // An empty list passes every key on to the base class.
    if (GetCount() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int page = qMax(1, PageRows());
    // With no selection, movement starts from the top row, and Down selects that top row itself
    // rather than the one below it.
    int target = m_sel < 0 ? m_top : m_sel;
    switch (event->key()) {
    case Qt::Key_Up:
        target -= 1;
        break;
    case Qt::Key_Down:
        target = m_sel < 0 ? m_top : target + 1;
        break;
    case Qt::Key_PageUp:
        target -= page;
        break;
    case Qt::Key_PageDown:
        target += page;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = GetCount() - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The target is clamped, so PageDown near the end lands on the last row.
    SelectByUser(qBound(0, target, GetCount() - 1));
}

void CNxListBox::DrawEmptyText(QPainter& p, const QRect& rect) const
{
    p.setPen(m_emptyColor);
    p.setFont(font());
    p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, m_emptyText);
}

void CNxListBox::DrawItemBackground(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    p.fillRect(rect, item.selected ? KelvoRes().colorSelectionBack : m_back);
}

void CNxListBox::DrawItemContent(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    // The text is inset 8 pixels on each side and cut with an ellipsis when it does not fit.
    const QRect text = rect.adjusted(8, 0, -8, 0);
    p.setPen(item.enabled ? KelvoRes().colorText : KelvoRes().colorListDisabledText);
    p.setFont(font());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(item.text, Qt::ElideRight, text.width()));
}

void CNxListBox::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect client = ClientRect();
    if (m_border > 0) {
        p.setPen(KelvoRes().colorListLine);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // whatever the rows and the scroll bar leave of the inside (the gap beside the bar)
    QRegion rest(rect().adjusted(m_border, m_border, -m_border, -m_border));
    // What remains is the border-less inside minus the rows and the bar, which is the gap
    // column(s) beside the bar.
    rest -= client;
    if (m_bar->isVisible()) {
        rest -= m_bar->geometry();
    }
    for (const QRect& r : rest) {
        p.fillRect(r, m_back);
    }
    // Row painting is limited to the damaged part of the client area.
    p.setClipRect(client.intersected(event->rect()));
    // An empty list paints only the background and the centred empty-list text.
    if (GetCount() == 0) {
        p.fillRect(client, m_back);
        DrawEmptyText(p, client);
        return;
    }
    // Only the rows that meet the damaged area are drawn: painting costs a page, not the list.
    const QRect dirty = client.intersected(event->rect());
    // bottom() is inclusive. With 20-pixel rows, top 10 and damage from 25 to 64 pixels below the
    // client top, rows 11 to 13 are drawn.
    const int first = m_top + qMax(0, (dirty.top() - client.top()) / m_rowHeight);
    const int last = qMin(GetCount() - 1, m_top + (dirty.bottom() - client.top()) / m_rowHeight);
    const bool focused = hasFocus();
    const bool enabled = isEnabled();
    for (int i = first; i <= last; ++i) {
        const QRect row = GetItemRect(i);
        NxDrawItem item;
        item.index = i;
        item.text = m_texts[static_cast<size_t>(i)];
        item.data = m_data[static_cast<size_t>(i)];
        item.selected = i == m_sel;
        // Only the selected row is marked focused, and only while the widget has focus.
        item.focused = focused && i == m_sel;
        item.enabled = enabled;
        DrawItemBackground(p, row, item);
        DrawItemContent(p, row, item);
    }
    // This fills the space below the last drawn row, which matters when the rows end before the
    // client does; the clip keeps the fill inside the damaged area.
    const int rowsBottom = client.top() + (last - m_top + 1) * m_rowHeight;
    if (rowsBottom < client.top() + client.height()) {
        p.fillRect(
            QRect(client.left(), rowsBottom, client.width(), client.top() + client.height() - rowsBottom),
            m_back);
    }
    // The dotted outline appears only after Tab focus, on the selected row or on the top row when
    // nothing is selected.
    if (m_keyboardFocus && focused) {
        const QRect row = GetItemRect(m_sel >= 0 ? m_sel : m_top).intersected(client);
        p.setPen(QPen(KelvoRes().colorFocusButton, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(row.adjusted(1, 1, -2, -2));
    }
}

void CNxListBox::focusInEvent(QFocusEvent* event)
{
    // Only Tab and Backtab turn the outline on; focus gained by a click does not.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void CNxListBox::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}
