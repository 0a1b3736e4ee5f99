/*
 * Paints a list of schedules, one row per schedule, with a fixed "+" row after them. FillSchedules
 * turns the records into rows in m_rows and gives the base list one text per row. It then restores
 * the kept selection. For each row, the base list calls DrawItemBackground and DrawItemContent,
 * and both draw from m_rows and m_geometry. m_geometry holds each rectangle relative to a row's
 * top-left corner, so it is rebuilt whenever the client width can change: in the constructor and
 * after PlaceScrollBar. A left press on the row that is already selected also emits reselected.
 */
#include "views/schedule/CKelvoScheduleListBox.h"

#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// One line, left-aligned, sitting on the bottom of its rectangle, cut with an ellipsis.
void DrawLine(QPainter& p, const QRect& r, const QString& text)
{
    p.drawText(r, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
}

} // namespace

CKelvoScheduleListBox::CKelvoScheduleListBox(QWidget* parent) : CNxListBox(parent, kListId)
{
    SetItemHeight(kRowHeight);
    SetBackgroundColor(KelvoRes().colorListBack);
    SetNotify(true);
    // DrawItemContent indexes m_rows by the base list's item index, so the base list must keep the
    // order that Fill produced. Sorting would pair texts and drawings with the wrong records.
    SetSorted(false);
    m_geometry = RowGeometry(ClientRect().width());
}

CKelvoScheduleListBox::Geometry CKelvoScheduleListBox::RowGeometry(int w)
{
    Geometry g;
    g.number = QRect(QPoint(20, 4), QPoint(62 - 1, 24 - 1));
    g.scrambled = QRect(QPoint(62, 7), QPoint(76 - 1, 21 - 1));
    g.name = QRect(QPoint(79, 4), QPoint(w - 67 - 1, 24 - 1));
    // Without the scrambled icon (x 62..75), the name starts at 62 and takes that icon's place.
    // The scrambled version starts at 79.
    g.nameUnscrambled = QRect(QPoint(62, 4), QPoint(w - 67 - 1, 24 - 1));
    g.lock = QRect(QPoint(w - 64, 5), QPoint(w - 48 - 1, 21 - 1));
    g.line2 = QRect(QPoint(20, 24), QPoint(w - 42 - 1, 39 - 1));
    g.line3 = QRect(QPoint(20, 39), QPoint(w - 42 - 1, 54 - 1));
    g.line4 = QRect(QPoint(20, 54), QPoint(w - 42 - 1, 69 - 1));
    g.icon = QRect(QPoint(w - 42, 23), QPoint(w - 12 - 1, 53 - 1));
    // In the margin left of the texts, the height of the row's lines.
    g.conflict = QRect(QPoint(7, 6), QPoint(12 - 1, 69 - 1));
    return g;
}

// The base call moves the scroll bar, which changes the client width. The geometry must be rebuilt
// after it, or the right-anchored rectangles would use the old width and run under the bar.
void CKelvoScheduleListBox::PlaceScrollBar()
{
    CNxListBox::PlaceScrollBar();
    m_geometry = RowGeometry(ClientRect().width());
}

int CKelvoScheduleListBox::FillSchedules(const OwnedList<CScheduleElement>& schedules, bool resetSelection,
                                         const std::unordered_set<int>& conflicting)
{
    const auto& res = KelvoRes();
    // m_rows keeps the formatted lines and flags that DrawItemContent reads later. The texts below
    // only feed the base list's item strings.
    m_rows.Fill(schedules, resetSelection, {res.timeFormat, res.dateFormatShort}, conflicting);
    std::vector<QString> texts;
    texts.reserve(m_rows.Rows().size());
    // The mark is a colour; a screen reader says it in words.
    const QString mark = QStringLiteral(", ") + CStringTable::Get(CStringTable::IDS_TIMER_CONFLICT_MARK);
    for (const CScheduleRow& row : m_rows.Rows())
        texts.push_back(row.isNew ? QStringLiteral("+")
                                  : row.eventName + (row.conflicting ? mark : QString()));
    // The texts must be set before SetCurSel, so that the selected index exists in the base list.
    SetRows(std::move(texts));
    const int sel = m_rows.SelectionAfterFill();
    // With -1, this method sets no selection.
    if (sel >= 0) {
        SetCurSel(sel);
        EnsureVisible(sel);
    }
    return sel;
}

// The row and the current selection are read before the base handler runs, because that handler
// moves the selection. Read afterwards, any press on a row would look like a press on the selected
// row.
void CKelvoScheduleListBox::mousePressEvent(QMouseEvent* event)
{
    const int row = ItemFromPoint(event->position().toPoint());
    const bool again = event->button() == Qt::LeftButton && row >= 0 && row == GetCurSel();
    CNxListBox::mousePressEvent(event);
    if (again)
        emit reselected(row);
}

void CKelvoScheduleListBox::DrawItemBackground(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    const CKelvoRes& res = KelvoRes();
    const CNxImages& blue = res.imgRowBlue75;
    // A selected row gets the image's frame 0, stretched across the row's width in a band as tall
    // as one frame and clipped to the row. With no image, a selected row is drawn like an
    // unselected one.
    if (item.selected && !blue.IsNull()) {
        p.fillRect(rect, res.colorListBack);
        const QRect band(rect.left(), rect.top(), rect.width(), blue.FrameSize().height());
        blue.Draw(p, band.intersected(rect), 0, CNxImages::HAlign::Stretch, CNxImages::VAlign::Top);
    } else {
        p.fillRect(rect, res.colorListBack);
    }
    // rect.bottom() is the last pixel row inside rect, so the one-pixel divider sits on the row's
    // own bottom edge.
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), res.colorListLine);
}

void CKelvoScheduleListBox::DrawNewEntry(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    // The add icon uses frame 1 when the row is selected and frame 0 otherwise.
    KelvoRes().imgIconsAdd.Draw(p, rect, item.selected ? 1 : 0, CNxImages::HAlign::Centre,
                                CNxImages::VAlign::Centre);
}

void CKelvoScheduleListBox::DrawItemContent(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    const auto& rows = m_rows.Rows();
    // An item index that m_rows does not hold draws nothing, leaving only the background.
    if (item.index < 0 || item.index >= static_cast<int>(rows.size()))
        return;
    const CScheduleRow& row = rows[static_cast<size_t>(item.index)];
    if (row.isNew) {
        DrawNewEntry(p, rect, item);
        return;
    }
    const auto& res = KelvoRes();
    const QPoint at = rect.topLeft();
    const Geometry& g = m_geometry;
    // The clip keeps icons and text inside this row. restore() at the end takes the pen, font and
    // clip back for the base list's own drawing.
    p.save();
    p.setClipRect(rect);
    res.imgIconsSchedule.Draw(p, g.icon.translated(at), row.iconFrame, CNxImages::HAlign::Centre,
                              CNxImages::VAlign::Centre);
    if (row.conflicting)
        p.fillRect(g.conflict.translated(at), res.colorConflict);
    if (row.scrambled)
        res.imgIconScrambled.Draw(p, g.scrambled.translated(at), 0, CNxImages::HAlign::Centre,
                                  CNxImages::VAlign::Centre);
    if (row.blocked)
        res.imgIconLock.Draw(p, g.lock.translated(at), 0, CNxImages::HAlign::Centre,
                             CNxImages::VAlign::Centre);

    p.setPen(item.selected ? res.colorColumn1 : res.colorText);
    if (row.hasService) {
        p.setFont(res.fontBold15);
        DrawLine(p, g.number.translated(at), row.number);
        const QRect name = (row.scrambled ? g.name : g.nameUnscrambled).translated(at);
        // If the name does not fit in bold 15, it drops to bold 12. If it is still too wide there,
        // DrawLine cuts it with an ellipsis.
        if (QFontMetrics(res.fontBold15).horizontalAdvance(row.name) > name.width())
            p.setFont(res.fontBold12);
        DrawLine(p, name, row.name);
    }

    // Lines 3 and 4 take the font that line 2 needed.
    const QRect line2 = g.line2.translated(at);
    const bool small = QFontMetrics(res.fontNormal12).horizontalAdvance(row.eventName) > line2.width();
    p.setFont(small ? res.fontNormal10 : res.fontNormal12);
    p.setPen(item.selected ? res.colorColumn1 : res.colorColumn3);
    DrawLine(p, line2, row.eventName);
    DrawLine(p, g.line3.translated(at), row.dateLine);
    DrawLine(p, g.line4.translated(at), row.durationLine);
    p.restore();
}
