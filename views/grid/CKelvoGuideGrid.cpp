/*
 * Paints and drives the guide grid widget: a time ruler on top, rows with a channel column and
 * event cells, a vertical scroll bar, and a details strip at the bottom. Rebuild derives the
 * window from m_start and the body width. It has CGuideGridRows build only the visible rows from
 * m_top, then refreshes channel names, the hover hit and the scroll bar, and emits visibleChanged.
 * Guide arrivals are gathered into one batch timer, and a second timer repaints the now line while
 * the widget is shown. While m_updating is set, the database is passed as null, so no timer or
 * service is read. Icon presses emit a working timer copy, and choosing a cell fills the details
 * strip.
 */
#include "views/grid/CKelvoGuideGrid.h"

#include "commands/CMainFrameMessages.h"
#include "model/CGuideStore.h"
#include "model/CQuarnDataModel.h"
#include "model/CServiceElement.h"
#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxScrollBar.h"
#include "views/guide/CKelvoEPGRows.h"

#include <QAccessible>
#include <QDate>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>
#include <algorithm>

namespace {

QString ChannelLabel(const CServiceElement& service)
{
    // The channel number is zero-padded to four digits, so 7 gives "0007  " followed by the name.
    return QString::asprintf("%04d  ", service.lcn) + service.name;
}

QString SpanText(qint64 start, qint64 end)
{
    // Both ends use the resource time format, joined by " - ".
    const QString& format = KelvoRes().timeFormat;
    return CKelvoRes::FormatTime(format, start) + QStringLiteral(" - ") + CKelvoRes::FormatTime(format, end);
}

} // namespace

CKelvoGuideGrid::CKelvoGuideGrid(const CQuarnDataModel& db, const CGuideStore& store,
                                 CMainFrameMessages& messages, std::function<qint64()> boxTime,
                                 QWidget* parent)
    : QWidget(parent), m_db(db), m_store(store), m_messages(messages), m_boxTime(std::move(boxTime)),
      m_rows(store)
{
    // Without a clock from the caller, the grid uses the system time.
    if (!m_boxTime)
        m_boxTime = [] { return QDateTime::currentSecsSinceEpoch(); };
    setObjectName(QStringLiteral("GuideGrid"));
    // paintEvent fills its whole clip black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_bar = new CNxScrollBar(Qt::Vertical, this);
    connect(m_bar, &CNxScrollBar::scrolled, this, &CKelvoGuideGrid::OnScroll);
    // The initial window starts at the local half hour at or before one step before now, which
    // puts the now line a little inside the time area.
    m_start = CGuideGridRows::SlotStart(m_boxTime() - kStepSeconds);
    // Layout also runs the first Rebuild.
    Layout();
}

CKelvoGuideGrid::~CKelvoGuideGrid() = default;

void CKelvoGuideGrid::SetServices(std::vector<int> keys)
{
    m_rows.SetServices(std::move(keys));
    // m_top is kept inside the new list; an empty list gives 0.
    m_top = std::clamp(m_top, 0, std::max(0, m_rows.Count() - 1));
    Rebuild();
}

void CKelvoGuideGrid::SetStart(qint64 start)
{
    // An unchanged start neither rebuilds nor emits.
    if (start == m_start)
        return;
    m_start = start;
    Rebuild();
    emit startChanged(m_start);
}

void CKelvoGuideGrid::ScrollToNow()
{
    SetStart(CGuideGridRows::SlotStart(m_boxTime()) - kStepSeconds);
}

int CKelvoGuideGrid::DayShown() const
{
    const QDate today = QDateTime::fromSecsSinceEpoch(m_boxTime()).date();
    // Counts local calendar days from the box's date to the date of m_start; a past day is
    // negative.
    return static_cast<int>(today.daysTo(QDateTime::fromSecsSinceEpoch(m_start).date()));
}

void CKelvoGuideGrid::ShowDay(int days)
{
    // Moves the start by the difference between the day wanted and the day shown, so ShowDay(3)
    // while on day 1 adds 2 days.
    SetStart(CKelvoEPGRows::AddDays(m_start, days - DayShown()));
}

void CKelvoGuideGrid::SetTopRow(int row)
{
    // The top row can go no further than Count() minus (visible slots - 1). With 20 rows and 6
    // slots that is 15, which leaves the last slot below row 19 empty.
    const int top = std::clamp(row, 0, std::max(0, m_rows.Count() - std::max(1, VisibleRows() - 1)));
    if (top == m_top)
        return;
    m_top = top;
    Rebuild();
}

int CKelvoGuideGrid::VisibleRows() const
{
    // Rounds up, so a partly visible last row counts as a slot.
    return std::max(0, (m_body.height() + kRowHeight - 1) / kRowHeight);
}

void CKelvoGuideGrid::SetUpdating(bool on)
{
    // Marks are recomputed at once: cleared while the database changes, and read again from it
    // when the change ends.
    m_updating = on;
    // Reads no timer while the database changes; the marks are read again at the end.
    m_rows.RefreshMarks(on ? nullptr : &m_db);
    // The details may name a service that changed, so they are read again once the database is
    // usable.
    if (!on)
        FillChosen();
    update();
}

void CKelvoGuideGrid::RefreshMarks()
{
    m_rows.RefreshMarks(m_updating ? nullptr : &m_db);
    update();
}

void CKelvoGuideGrid::Reload()
{
    Rebuild();
}

void CKelvoGuideGrid::OnGuideChanged(int serviceKey)
{
    const int row = m_rows.RowOf(serviceKey);
    // Services without a built row are ignored, unless they are the chosen service, whose details
    // may need the new guide.
    if (row < m_rows.FirstBuilt() || row >= m_rows.FirstBuilt() + m_rows.BuiltCount()) {
        if (serviceKey != m_chosenKey)
            return;
    }
    // A set, so a service that arrives several times in one batch is rebuilt once.
    m_arrived.insert(serviceKey);
    // Hundreds of guides arrive in a burst while loading: rows are read once per batch.
    if (!m_batch.isActive())
        m_batch.start(kGuideBatchMs, this);
}

void CKelvoGuideGrid::FlushGuideBatch()
{
    m_batch.stop();
    // The pending set is taken and then cleared, so arrivals during the rebuild start a fresh
    // batch.
    const std::set<int> keys = std::move(m_arrived);
    m_arrived.clear();
    bool shown = false;
    for (const int key : keys)
        shown = m_rows.Rebuild(key, m_updating ? nullptr : &m_db) || shown;
    if (keys.count(m_chosenKey) != 0)
        FillChosen();
    // Repaints only when a built row or the details changed.
    if (shown || keys.count(m_chosenKey) != 0)
        update();
}

void CKelvoGuideGrid::SetLoadProgress(int done, int total)
{
    m_loadDone = done;
    m_loadTotal = total;
    // Only the ruler corner, where the load progress is drawn, is repainted.
    update(QRect(0, 0, kChannelWidth, kRulerHeight));
}

void CKelvoGuideGrid::Rebuild()
{
    const int columns = std::max(0, m_body.width() - kChannelWidth);
    // The window spans as many seconds as the time area has pixels times kSecondsPerPixel; a body
    // narrower than the channel column gives an empty window.
    m_rows.SetWindow(m_start, m_start + static_cast<qint64>(columns) * kSecondsPerPixel);
    const int count = VisibleRows();
    m_rows.Build(m_top, count, m_updating ? nullptr : &m_db);
    // Names stay empty while updating or for an unknown service.
    m_names.assign(static_cast<size_t>(m_rows.BuiltCount()), QString());
    for (int i = 0; i < m_rows.BuiltCount(); ++i) {
        if (const CServiceElement* s = m_updating ? nullptr : m_db.FindService(m_rows.KeyAt(m_top + i)))
            m_names[static_cast<size_t>(i)] = ChannelLabel(*s);
    }
    // Cells have moved, so the hover hit is taken again from the last mouse position when there is
    // one.
    m_hot = m_mouse ? HitTest(*m_mouse) : Hit{};
    UpdateScrollBar();
    update();
    // The reported count is clamped to the rows that remain after m_top.
    emit visibleChanged(m_top, std::min(count, m_rows.Count() - m_top));
    AnnounceCurrentRow();
}

void CKelvoGuideGrid::UpdateScrollBar()
{
    // The range runs over all rows, with a page one slot shorter than the visible slots, matching
    // SetTopRow's limit.
    m_bar->SetScrollInfo(0, std::max(0, m_rows.Count() - 1), std::max(1, VisibleRows() - 1), m_top);
}

void CKelvoGuideGrid::OnScroll(int code, int position)
{
    const int page = std::max(1, VisibleRows() - 1);
    switch (code) {
    case CNxScrollBar::LineUp:
        SetTopRow(m_top - 1);
        break;
    case CNxScrollBar::LineDown:
        SetTopRow(m_top + 1);
        break;
    case CNxScrollBar::PageUp:
        SetTopRow(m_top - page);
        break;
    case CNxScrollBar::PageDown:
        SetTopRow(m_top + page);
        break;
    case CNxScrollBar::ThumbPosition:
    case CNxScrollBar::ThumbTrack:
        SetTopRow(position);
        break;
    case CNxScrollBar::Top:
        SetTopRow(0);
        break;
    case CNxScrollBar::Bottom:
        // Count() is past the end; SetTopRow clamps it to the last top allowed.
        SetTopRow(m_rows.Count());
        break;
    default:
        break;
    }
}

void CKelvoGuideGrid::resizeEvent(QResizeEvent*)
{
    Layout();
}

void CKelvoGuideGrid::Layout()
{
    const QRect all = rect();
    const int bar = m_bar->Thickness();
    // The ruler sits on top and the details strip at the bottom, both minus the bar width except
    // the details, which span the full width; the body takes what lies between and the bar stands
    // right of it.
    m_ruler = QRect(all.left(), all.top(), all.width() - bar, kRulerHeight);
    m_detailsRect = QRect(all.left(), all.bottom() - kDetailsHeight + 1, all.width(), kDetailsHeight);
    m_body = QRect(all.left(), m_ruler.bottom() + 1, all.width() - bar,
                   std::max(0, m_detailsRect.top() - m_ruler.bottom() - 1));
    m_bar->setGeometry(m_body.right() + 1, m_body.top(), bar, m_body.height());
    Rebuild();
}

int CKelvoGuideGrid::XOf(qint64 time) const
{
    // Integer division drops partial pixels, and times before m_start give x left of the time
    // area.
    return m_body.left() + kChannelWidth + static_cast<int>((time - m_start) / kSecondsPerPixel);
}

QRect CKelvoGuideGrid::ChannelRect(int row) const
{
    const int i = row - m_top;
    // Rows outside the visible slots, or past the list, have no rect.
    if (i < 0 || i >= VisibleRows() || row >= m_rows.Count())
        return QRect();
    // Intersecting with the body cuts the partly visible last row short.
    return QRect(m_body.left(), m_body.top() + i * kRowHeight, kChannelWidth, kRowHeight).intersected(m_body);
}

const CGuideGridRows::Cell* CKelvoGuideGrid::CellAt(int row, int cell) const
{
    const CGuideGridRows::Row* r = m_rows.At(row);
    if (!r || cell < 0 || cell >= static_cast<int>(r->cells.size()))
        return nullptr;
    return &r->cells[static_cast<size_t>(cell)];
}

QRect CKelvoGuideGrid::CellRect(int row, int cell) const
{
    const CGuideGridRows::Cell* c = CellAt(row, cell);
    const QRect channel = ChannelRect(row);
    if (!c || channel.isEmpty())
        return QRect();
    const int left = XOf(c->shownStart);
    // Only the right edge is clipped; the painter's clip rect cuts anything left of the body.
    const int right = std::min(XOf(c->shownEnd), m_body.right() + 1);
    return QRect(left, channel.top(), std::max(0, right - left), kRowHeight);
}

QRect CKelvoGuideGrid::IconRect(int row, int cell) const
{
    const QRect r = CellRect(row, cell);
    // The icon is shown only when the cell has room for it plus 8 pixels; otherwise the rect is
    // empty and cannot be hit.
    if (r.width() < kIconWidth + 8)
        return QRect();
    return QRect(r.left() + 2, r.top() + (r.height() - kIconWidth) / 2, kIconWidth, kIconWidth);
}

CKelvoGuideGrid::Hit CKelvoGuideGrid::HitTest(QPoint pos) const
{
    if (!m_body.contains(pos))
        return {};
    // Rows are found from the y offset; the channel column is hit even for a row that is not
    // built.
    const int row = m_top + (pos.y() - m_body.top()) / kRowHeight;
    if (row >= m_rows.Count())
        return {};
    if (pos.x() < m_body.left() + kChannelWidth)
        return {row, -1, PartChannel};
    const CGuideGridRows::Row* r = m_rows.At(row);
    if (!r)
        return {};
    for (int i = 0; i < static_cast<int>(r->cells.size()); ++i) {
        if (!CellRect(row, i).contains(pos))
            continue;
        // The first cell containing the point wins, and within it the icon rect decides between
        // icon and cell.
        return {row, i, IconRect(row, i).contains(pos) ? PartIcon : PartCell};
    }
    return {};
}

void CKelvoGuideGrid::SetHot(const Hit& hit)
{
    if (hit == m_hot)
        return;
    // Hover changes only the icon's look, so just the old and new icon rects are repainted.
    const QRect before = IconRect(m_hot.row, m_hot.cell);
    m_hot = hit;
    update(before);
    update(IconRect(m_hot.row, m_hot.cell));
}

void CKelvoGuideGrid::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse = event->position().toPoint();
    SetHot(HitTest(*m_mouse));
}

void CKelvoGuideGrid::leaveEvent(QEvent*)
{
    m_mouse.reset();
    SetHot({});
}

void CKelvoGuideGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = HitTest(event->position().toPoint());
    // While updating, a press on the icon chooses the cell instead of changing a timer.
    if (hit.part == PartIcon && !m_updating)
        PressIcon(hit);
    else if (hit.part == PartCell || hit.part == PartIcon)
        Choose(hit);
}

void CKelvoGuideGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = HitTest(event->position().toPoint());
    if (hit.part == PartChannel)
        emit m_messages.playService(m_rows.KeyAt(hit.row));
    else if (hit.part == PartIcon && !m_updating)
        PressIcon(hit); // the second press of a double-click is a press of its own
}

void CKelvoGuideGrid::PressIcon(const Hit& hit)
{
    const CGuideGridRows::Cell* cell = CellAt(hit.row, hit.cell);
    if (!cell)
        return;
    const int key = m_rows.KeyAt(hit.row);
    const auto events = m_store.Events(key);
    // The cell's index is checked against the store's current events before it is used.
    if (cell->index < 0 || cell->index >= static_cast<int>(events.size()))
        return;
    const CGuideStore::Event& event = events[static_cast<size_t>(cell->index)];
    const std::optional<CScheduleElement> copy =
        CGuideGridRows::IconPress(m_db, key, event, m_store.Text(event.title), m_boxTime());
    if (!copy)
        return;
    // The box is asked while this waits, and rows, cells and the store may all change meanwhile:
    // nothing of them is used after this. The frame's answer refreshes the marks.
    emit m_messages.setScheduleInPlace(*copy);
}

void CKelvoGuideGrid::Choose(const Hit& hit)
{
    const CGuideGridRows::Cell* cell = CellAt(hit.row, hit.cell);
    if (!cell)
        return;
    // The choice is held as service key and event id rather than cell position, so it survives
    // rebuilds.
    m_chosenKey = m_rows.KeyAt(hit.row);
    m_chosenEvent = cell->eventId;
    FillChosen();
    update();
    AnnounceCurrentRow();
}

QString CKelvoGuideGrid::ReaderRowText(int row) const
{
    // While updating, no service is read and the text starts empty.
    const CServiceElement* service = m_updating ? nullptr : m_db.FindService(m_rows.KeyAt(row));
    QString text = service ? ChannelLabel(*service).simplified() : QString();
    const CGuideGridRows::Row* built = m_rows.At(row);
    if (!built)
        return text;
    const qint64 now = m_boxTime();
    for (const CGuideGridRows::Cell& cell : built->cells) {
        // Each built cell adds its times, title, an on-air note when running, and its spoken mark.
        text += QStringLiteral("; ") + SpanText(cell.start, cell.end) + QLatin1Char(' ') +
                m_store.Text(cell.title);
        if (CGuideGridRows::IsRunning(cell, now))
            text += QStringLiteral(", ") + CStringTable::Get(CStringTable::IDS_ON_AIR);
        text += CKelvoEPGRows::SpokenMark(cell.mark);
    }
    return text;
}

QRect CKelvoGuideGrid::ReaderRowRect(int row) const
{
    const QRect channel = ChannelRect(row);
    return channel.isEmpty() ? QRect()
                             : QRect(channel.left(), channel.top(), m_body.width(), channel.height());
}

int CKelvoGuideGrid::ReaderCurrentRow() const
{
    // The chosen row counts only when it lies in the visible slots; otherwise the top row is used,
    // or -1 for an empty list.
    const int chosen = m_chosenKey < 0 ? -1 : m_rows.RowOf(m_chosenKey);
    if (chosen >= m_top && chosen < m_top + VisibleRows())
        return chosen;
    return m_rows.Count() > 0 ? m_top : -1;
}

void CKelvoGuideGrid::AnnounceCurrentRow()
{
    // Scrolling or choosing changes what the current row says: a reader follows it as the focus.
    const int row = ReaderCurrentRow();
    // Nothing is sent unless an assistive tool is active and the grid has focus.
    if (!QAccessible::isActive() || row < 0 || !hasFocus())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(row);
    QAccessible::updateAccessibility(&focus);
}

void CKelvoGuideGrid::FillChosen()
{
    // Details are cleared first, so an unknown event leaves only the channel, or nothing at all.
    m_details = {};
    if (m_chosenKey < 0)
        return;
    if (const CServiceElement* s = m_updating ? nullptr : m_db.FindService(m_chosenKey))
        m_details.channel = ChannelLabel(*s);
    // The first event with the chosen id fills the title, text and date with time span.
    for (const CGuideStore::Event& e : m_store.Events(m_chosenKey)) {
        if (e.id != m_chosenEvent)
            continue;
        m_details.title = m_store.Text(e.title);
        m_details.text = m_store.Text(e.text);
        m_details.time = CKelvoRes::FormatTime(KelvoRes().dateFormatShort, e.start) + QStringLiteral("  ") +
                         SpanText(e.start, e.end);
        return;
    }
}

void CKelvoGuideGrid::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int page = std::max(1, VisibleRows() - 1);
    switch (event->key()) {
    case Qt::Key_Left:
        // Ctrl moves by a page of time instead of a step.
        StepTime(ctrl ? -kPageSeconds : -kStepSeconds);
        break;
    case Qt::Key_Right:
        StepTime(ctrl ? kPageSeconds : kStepSeconds);
        break;
    case Qt::Key_Up:
        SetTopRow(m_top - 1);
        break;
    case Qt::Key_Down:
        SetTopRow(m_top + 1);
        break;
    case Qt::Key_PageUp:
        SetTopRow(m_top - page);
        break;
    case Qt::Key_PageDown:
        SetTopRow(m_top + page);
        break;
    case Qt::Key_Home:
        ScrollToNow();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CKelvoGuideGrid::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Shift turns the wheel into time; a horizontal wheel or pad scrolls time as it is.
    const bool time = (event->modifiers() & Qt::ShiftModifier) || std::abs(delta.x()) > std::abs(delta.y());
    // The vertical delta is used when there is one, otherwise the horizontal one.
    const int amount = delta.y() != 0 ? delta.y() : delta.x();
    if (amount == 0)
        return;
    if (time)
        StepTime(amount < 0 ? kStepSeconds : -kStepSeconds);
    else
        SetTopRow(m_top + (amount < 0 ? 3 : -3));
    event->accept();
}

void CKelvoGuideGrid::showEvent(QShowEvent*)
{
    // The tick runs only while the grid is shown.
    m_tick.start(kTickMs, this);
}

void CKelvoGuideGrid::hideEvent(QHideEvent*)
{
    m_tick.stop();
    // The mouse position and hover are forgotten, so no stale hot icon shows after showing again.
    m_mouse.reset();
    m_hot = {};
}

void CKelvoGuideGrid::timerEvent(QTimerEvent* event)
{
    // Both timers deliver here and are told apart by id.
    if (event->timerId() == m_batch.timerId())
        FlushGuideBatch();
    else if (event->timerId() == m_tick.timerId())
        update(m_body.united(m_ruler)); // the now line and the running cells move on
    else
        QWidget::timerEvent(event);
}

void CKelvoGuideGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const CKelvoRes& res = KelvoRes();
    const QRect clip = event->rect();
    // Everything in the clip is painted black first, as the opaque-paint attribute requires.
    p.fillRect(clip, res.colorBlack);
    const qint64 now = m_boxTime();
    if (clip.intersects(m_ruler))
        PaintRuler(p, clip);
    if (clip.intersects(m_body)) {
        p.save();
        p.setClipRect(m_body.intersected(clip));
        // Paints only the visible rows that exist and touch the clip.
        const int last = std::min(m_rows.Count(), m_top + VisibleRows());
        for (int row = m_top; row < last; ++row) {
            if (ChannelRect(row).intersects(clip))
                PaintRow(p, row, now);
        }
        if (m_rows.Count() == 0) {
            p.setPen(res.colorEmptyText);
            p.setFont(res.fontBold14);
            p.drawText(m_body, Qt::AlignCenter, CStringTable::Get(CStringTable::IDS_LIST_EMPTY));
        }
        const int x = XOf(now);
        // The now line is drawn only within the time area of the body.
        if (x > m_body.left() + kChannelWidth && x <= m_body.right())
            p.fillRect(QRect(x - 1, m_body.top(), 2, m_body.height()), res.colorHot);
        p.restore();
    }
    if (clip.intersects(m_detailsRect))
        PaintDetails(p);
}

void CKelvoGuideGrid::PaintRuler(QPainter& p, const QRect& clip) const
{
    const CKelvoRes& res = KelvoRes();
    res.imgBandGrey26.Draw(p, m_ruler, 0, CNxImages::HAlign::Stretch, CNxImages::VAlign::Stretch);
    const QRect corner(m_ruler.left(), m_ruler.top(), kChannelWidth, m_ruler.height());
    p.save();
    // Ticks and labels are clipped to the part of the ruler right of the channel corner.
    p.setClipRect(QRect(corner.right() + 1, m_ruler.top(), m_ruler.width() - kChannelWidth, m_ruler.height())
                      .intersected(clip));
    for (const CGuideGridRows::Tick& tick : CGuideGridRows::Ruler(m_rows.From(), m_rows.To())) {
        const int x = XOf(tick.time);
        // Full hours get an 8-pixel mark and half hours a 4-pixel one.
        p.fillRect(QRect(x, m_ruler.bottom() - (tick.hour ? 8 : 4), 1, tick.hour ? 8 : 4), res.colorColumn3);
        p.setFont(tick.hour ? res.fontBold14 : res.fontNormal12);
        p.setPen(tick.hour ? res.colorText : res.colorColumn3);
        p.drawText(QRect(x + 4, m_ruler.top(), 80, m_ruler.height() - 2), Qt::AlignLeft | Qt::AlignVCenter,
                   CKelvoRes::FormatTime(res.timeFormat, tick.time));
    }
    const int x = XOf(m_boxTime());
    if (x > corner.right() && x <= m_ruler.right())
        p.fillRect(QRect(x - 1, m_ruler.top(), 2, m_ruler.height()), res.colorHot);
    p.restore();

    // The day shown, or how far the guides have loaded while they load.
    p.setPen(res.colorText);
    p.setFont(res.fontBold12);
    const QRect text = corner.adjusted(8, 0, -6, 0);
    if (m_loadTotal > 0 && m_loadDone < m_loadTotal) {
        // The product is taken in qint64 before dividing; 50 of 200 loaded fills a quarter of the
        // corner width.
        const int filled = static_cast<int>(static_cast<qint64>(corner.width()) * m_loadDone / m_loadTotal);
        p.fillRect(QRect(corner.left(), corner.bottom() - 2, filled, 3), res.colorHot);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(
                       CStringTable::Get(CStringTable::IDS_GRID_LOADING).arg(m_loadDone).arg(m_loadTotal),
                       Qt::ElideRight, text.width()));
    } else {
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(CKelvoRes::FormatTime(res.dateFormatShort, m_start),
                                              Qt::ElideRight, text.width()));
    }
}

void CKelvoGuideGrid::PaintRow(QPainter& p, int row, qint64 now) const
{
    const CKelvoRes& res = KelvoRes();
    const QRect channel = ChannelRect(row);
    const QRect line(m_body.left(), channel.top(), m_body.width(), channel.height());
    p.fillRect(line, res.colorListBack);
    p.fillRect(QRect(line.left(), line.bottom(), line.width(), 1), res.colorListLine);
    p.fillRect(QRect(channel.right(), channel.top(), 1, channel.height()), res.colorListLine);
    const int i = row - m_top;
    p.setPen(res.colorText);
    p.setFont(res.fontBold14);
    // Names exist only for built rows.
    if (i >= 0 && i < static_cast<int>(m_names.size()))
        p.drawText(channel.adjusted(8, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(m_names[static_cast<size_t>(i)], Qt::ElideRight,
                                              channel.width() - 14));
    const CGuideGridRows::Row* r = m_rows.At(row);
    if (!r)
        return;
    // A service with a guide but no cell in the window says so; a service without any guide shows
    // an empty line.
    if (r->hasGuide && r->cells.empty()) {
        p.setPen(res.colorEmptyText);
        p.setFont(res.fontNormal12);
        p.drawText(line.adjusted(kChannelWidth + 10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   CStringTable::Get(CStringTable::IDS_GRID_NO_GUIDE));
        return;
    }
    for (int c = 0; c < static_cast<int>(r->cells.size()); ++c) {
        const QRect cellRect = CellRect(row, c);
        // Cells clipped to zero width are skipped.
        if (cellRect.width() <= 0)
            continue;
        const CGuideGridRows::Cell& cell = r->cells[static_cast<size_t>(c)];
        // A cell is chosen when both the service key and the event id match.
        const bool chosen = r->serviceKey == m_chosenKey && cell.eventId == m_chosenEvent;
        const bool hot = m_hot.row == row && m_hot.cell == c && m_hot.part == PartIcon;
        PaintCell(p, cellRect, cell, chosen, hot, now);
    }
}

void CKelvoGuideGrid::PaintCell(QPainter& p, const QRect& r, const CGuideGridRows::Cell& cell, bool chosen,
                                bool hot, qint64 now) const
{
    using HA = CNxImages::HAlign;
    using VA = CNxImages::VAlign;
    const CKelvoRes& res = KelvoRes();
    // The inset leaves the row line and the gap between cells visible.
    const QRect inner = r.adjusted(1, 1, -1, -2);
    const double progress = CGuideGridRows::Progress(cell, now);
    if (chosen) {
        p.fillRect(inner, res.colorSelectionBack);
    } else if (progress > 0.0) {
        // The part that has run is shown as the one-channel guide shows it: the running bar.
        const int split = XOf(now) - inner.left();
        res.imgRowGrey43.Draw(p, inner, 0, HA::Stretch, VA::Stretch);
        if (split > 0)
            res.imgProgressBlue43.Draw(
                p, QRect(inner.left(), inner.top(), std::min(split, inner.width()), inner.height()), 0,
                HA::Stretch, VA::Stretch);
    } else {
        p.fillRect(inner, QColor(38, 38, 38));
    }
    if (progress > 0.0)
        p.fillRect(QRect(inner.left(), inner.bottom() - 2,
                         static_cast<int>((r.width() - 2) * CGuideGridRows::Progress(cell, now)), 3),
                   res.colorHot);
    int textLeft = inner.left() + 6;
    // The icon is drawn when there is a mark or the icon is hovered; hover adds the hover frames
    // only while the event has not ended.
    if (r.width() >= kIconWidth + 8) {
        const QRect icon(r.left() + 2, r.top() + (r.height() - kIconWidth) / 2, kIconWidth, kIconWidth);
        const bool ended = CKelvoEPGRows::HasEnded(cell.end, now);
        int frame = cell.mark;
        if (hot && !ended)
            frame += CKelvoEPGRows::kHoverFrames;
        if (frame != CKelvoEPGRows::IconNone || hot)
            res.imgIconsSchedule.Draw(p, icon, frame, HA::Centre, VA::Centre);
        // The text moves right of the icon only when an icon is or may be drawn.
        if (frame != CKelvoEPGRows::IconNone || hot || cell.mark != CKelvoEPGRows::IconNone)
            textLeft = icon.right() + 3;
    }
    const QRect text(textLeft, inner.top() + 3, std::max(0, inner.right() - textLeft - 3),
                     inner.height() - 6);
    // Less than 6 pixels of text room draws no text.
    if (text.width() < 6)
        return;
    const bool ended = CKelvoEPGRows::HasEnded(cell.end, now);
    p.setPen(ended ? res.colorColumn3 : res.colorText);
    p.setFont(res.fontBold12);
    const QRect title(text.left(), text.top(), text.width(), text.height() / 2 + 1);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(m_store.Text(cell.title), Qt::ElideRight, title.width()));
    // On the running bar's blue the dim grey would not read.
    p.setPen(progress > 0.0 || chosen ? res.colorColumn1 : res.colorColumn3);
    p.setFont(res.fontNormal10);
    const QRect time(text.left(), title.bottom() + 1, text.width(), text.bottom() - title.bottom());
    p.drawText(time, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(SpanText(cell.start, cell.end), Qt::ElideRight, time.width()));
}

void CKelvoGuideGrid::PaintDetails(QPainter& p) const
{
    const CKelvoRes& res = KelvoRes();
    const QRect r = m_detailsRect;
    res.imgBandGrey26.Draw(p, QRect(r.left(), r.top(), r.width(), 2), 0, CNxImages::HAlign::Stretch,
                           CNxImages::VAlign::Stretch);
    // With nothing chosen, only the strip's top band is drawn.
    if (m_details.title.isEmpty() && m_details.channel.isEmpty())
        return;
    const QRect inner = r.adjusted(10, 6, -10, -4);
    p.setPen(res.colorText);
    p.setFont(res.fontBold14);
    // Without an event, the channel stands as the heading.
    const QString head = m_details.title.isEmpty() ? m_details.channel : m_details.title;
    const QRect headRect(inner.left(), inner.top(), inner.width(), 20);
    p.drawText(headRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(head, Qt::ElideRight, headRect.width()));
    p.setPen(res.colorColumn3);
    p.setFont(res.fontNormal12);
    const QRect sub(inner.left(), headRect.bottom() + 1, inner.width(), 18);
    p.drawText(sub, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(m_details.time + QStringLiteral("   ") + m_details.channel,
                                          Qt::ElideRight, sub.width()));
    p.setPen(res.colorColumn1);
    const QRect body(inner.left(), sub.bottom() + 1, inner.width(), inner.bottom() - sub.bottom());
    p.drawText(body, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               p.fontMetrics().elidedText(m_details.text.simplified(), Qt::ElideRight, body.width()));
}
