/*
 * Builds the now-and-next view. For each service key, in the order the channel list gives, Fill
 * reads the channel name from the database and the running and following events from the guide
 * store into value rows. It hands those rows to the list, which draws each one as the channel, the
 * running event with a progress bar and its times, and the next event. The view refills on a
 * refresh timer while active, on a short batch timer after guides arrive, and when a database
 * update ends. No refill happens while an update is in progress. A left click pressed and released
 * on the same row asks the frame to play that channel.
 */
#include "views/grid/CKelvoViewNowNext.h"

#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "model/CGuideStore.h"
#include "model/CQuarnDataModel.h"
#include "model/CServiceElement.h"
#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "views/grid/CGuideGridRows.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {

// Both ends use the time format from the resources, joined by a spaced hyphen.
QString Span(qint64 start, qint64 end)
{
    const QString& format = KelvoRes().timeFormat;
    return CKelvoRes::FormatTime(format, start) + QStringLiteral(" - ") + CKelvoRes::FormatTime(format, end);
}

} // namespace

CKelvoNowNextList::CKelvoNowNextList(CMainFrameMessages& messages, std::function<qint64()> boxTime,
                                     QWidget* parent)
    : CNxListBox(parent), m_messages(messages), m_boxTime(std::move(boxTime))
{
    // Rows keep the order they are given in, which is the channel list's order, rather than being
    // sorted by name.
    SetSorted(false);
    SetNotify(true);
    SetBackgroundColor(KelvoRes().colorBlack);
    SetEmptyTextColor(KelvoRes().colorText);
    SetEmptyText(CStringTable::Get(CStringTable::IDS_LIST_EMPTY));
    SetItemHeight(kRowHeight);
    Layout();
}

void CKelvoNowNextList::SetRowsOf(std::vector<NowNextRow> rows)
{
    // The top row is remembered so that a periodic refill does not scroll the list back to its
    // start.
    const int top = GetTopIndex();
    m_rows = std::move(rows);
    // A press begun on the old rows must not play whichever channel now sits at that index.
    m_pressedRow = -1;
    std::vector<QString> names;
    names.reserve(m_rows.size());
    for (const NowNextRow& r : m_rows)
        names.push_back(r.channel);
    // The base list only receives the names. Drawing, accessible text and clicks read m_rows by
    // the same index, so both must have the same size and order.
    SetRows(std::move(names));
    SetTopIndex(top);
}

void CKelvoNowNextList::resizeEvent(QResizeEvent* event)
{
    CNxListBox::resizeEvent(event);
    Layout();
}

void CKelvoNowNextList::Layout()
{
    const int w = ClientRect().width();
    // For example, at a width of 800: rest is 800 - 200 - 12 = 588, so the now column starts at
    // 204 and is 323 wide (right edge 526). The next column starts at 538 and is 800 - 526 - 20 =
    // 254 wide. The max calls keep the widths from going negative in a narrow list.
    const int rest = std::max(0, w - kChannelWidth - 12);
    m_channelRect = QRect(10, 0, kChannelWidth - 10, kRowHeight);
    m_nowRect = QRect(kChannelWidth + 4, 0, rest * 55 / 100, kRowHeight);
    m_nextRect = QRect(m_nowRect.right() + 12, 0, std::max(0, w - m_nowRect.right() - 20), kRowHeight);
}

void CKelvoNowNextList::DrawItemBackground(QPainter& p, const QRect& rect, const NxDrawItem&) const
{
    const CKelvoRes& res = KelvoRes();
    p.fillRect(rect, res.colorListBack);
    // A one-pixel separator on the row's bottom line.
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), res.colorListLine);
}

void CKelvoNowNextList::DrawItemContent(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    // A draw request for an index without a row paints only the background.
    if (item.index < 0 || item.index >= static_cast<int>(m_rows.size()))
        return;
    const NowNextRow& row = m_rows[static_cast<size_t>(item.index)];
    const CKelvoRes& res = KelvoRes();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const QRect channel = m_channelRect.translated(rect.topLeft());
    p.setFont(res.fontBold14);
    p.setPen(item.selected ? res.colorHot : res.colorText);
    p.drawText(channel, flags, p.fontMetrics().elidedText(row.channel, Qt::ElideRight, channel.width()));

    // Both columns are inset 5 pixels at the top and bottom. In a 46-pixel row this leaves 36: an
    // 18-pixel title band, a 3-pixel gap, and a 15-pixel line for the bar and times, with the
    // 6-pixel bar centred in that line.
    const QRect now = m_nowRect.translated(rect.topLeft()).adjusted(0, 5, 0, -5);
    const QRect next = m_nextRect.translated(rect.topLeft()).adjusted(0, 5, 0, -5);
    const QRect nowTitle(now.left(), now.top(), now.width(), 18);
    const QRect nowLine(now.left(), nowTitle.bottom() + 3, now.width(), now.bottom() - nowTitle.bottom() - 3);
    // An event is shown when it has a title or a positive span. Otherwise a service whose guide is
    // loaded gets the IDS_GRID_NO_GUIDE text, and one whose guide has not arrived gets an
    // ellipsis.
    if (!row.nowTitle.isEmpty() || row.nowEnd > row.nowStart) {
        p.setFont(res.fontBold12);
        p.setPen(res.colorText);
        p.drawText(nowTitle, flags,
                   p.fontMetrics().elidedText(row.nowTitle, Qt::ElideRight, nowTitle.width()));
        // The bar of how far it has come, then its times.
        const QRect bar(nowLine.left(), nowLine.top() + (nowLine.height() - 6) / 2, 90, 6);
        p.fillRect(bar, res.colorListLine);
        const qint64 t = m_boxTime();
        // The bar is filled by the elapsed fraction, clamped to 0..1. For example, with start
        // 1000, end 2800 and box time 1900, the fraction is 0.5 and 45 of the 90 pixels are
        // filled. A zero-length span gives 0 and avoids dividing by zero.
        const double done = row.nowEnd > row.nowStart
                                ? std::clamp(static_cast<double>(t - row.nowStart) /
                                                 static_cast<double>(row.nowEnd - row.nowStart),
                                             0.0, 1.0)
                                : 0.0;
        p.fillRect(QRect(bar.left(), bar.top(), static_cast<int>(bar.width() * done), bar.height()),
                   res.colorHot);
        p.setFont(res.fontNormal10);
        p.setPen(res.colorColumn3);
        const QRect times(bar.right() + 8, nowLine.top(), std::max(0, nowLine.right() - bar.right() - 8),
                          nowLine.height());
        p.drawText(times, flags,
                   p.fontMetrics().elidedText(Span(row.nowStart, row.nowEnd), Qt::ElideRight, times.width()));
    } else {
        p.setFont(res.fontNormal12);
        p.setPen(res.colorEmptyText);
        p.drawText(now, flags,
                   row.hasGuide ? CStringTable::Get(CStringTable::IDS_GRID_NO_GUIDE) : QStringLiteral("..."));
    }
    // The next event has no placeholder: without a title or span, its column stays empty.
    if (!row.nextTitle.isEmpty() || row.nextEnd > row.nextStart) {
        const QRect nextTitle(next.left(), next.top(), next.width(), 18);
        const QRect nextLine(next.left(), nextTitle.bottom() + 3, next.width(),
                             next.bottom() - nextTitle.bottom() - 3);
        p.setFont(res.fontNormal12);
        p.setPen(res.colorColumn1);
        p.drawText(nextTitle, flags,
                   p.fontMetrics().elidedText(row.nextTitle, Qt::ElideRight, nextTitle.width()));
        p.setFont(res.fontNormal10);
        p.setPen(res.colorColumn3);
        p.drawText(nextLine, flags,
                   p.fontMetrics().elidedText(CStringTable::Get(CStringTable::IDS_GRID_NEXT) +
                                                  QStringLiteral("  ") + Span(row.nextStart, row.nextEnd),
                                              Qt::ElideRight, nextLine.width()));
    }
}

QString CKelvoNowNextList::AccessibleRowText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return QString();
    const NowNextRow& row = m_rows[static_cast<size_t>(index)];
    // The spoken text collapses whitespace in the channel name, then adds the now part and the
    // next part as they are drawn. A service still waiting for its guide adds nothing for now.
    QString text = row.channel.simplified();
    if (!row.nowTitle.isEmpty() || row.nowEnd > row.nowStart)
        text += QStringLiteral(", ") + Span(row.nowStart, row.nowEnd) + QLatin1Char(' ') + row.nowTitle;
    else if (row.hasGuide)
        text += QStringLiteral(", ") + CStringTable::Get(CStringTable::IDS_GRID_NO_GUIDE);
    if (!row.nextTitle.isEmpty() || row.nextEnd > row.nextStart)
        text += QStringLiteral(", ") + CStringTable::Get(CStringTable::IDS_GRID_NEXT) + QLatin1Char(' ') +
                Span(row.nextStart, row.nextEnd) + QLatin1Char(' ') + row.nextTitle;
    return text;
}

void CKelvoNowNextList::mousePressEvent(QMouseEvent* event)
{
    CNxListBox::mousePressEvent(event);
    // Only a left press arms a click; any other button clears it.
    m_pressedRow = event->button() == Qt::LeftButton ? ItemFromPoint(event->position().toPoint()) : -1;
}

void CKelvoNowNextList::mouseReleaseEvent(QMouseEvent* event)
{
    // The pressed row is taken and cleared before the base handler runs, so it never outlives this
    // one release.
    const int row = m_pressedRow;
    m_pressedRow = -1;
    CNxListBox::mouseReleaseEvent(event);
    // One click watches: pressed and let go on the same row.
    if (event->button() != Qt::LeftButton || row < 0 || row != ItemFromPoint(event->position().toPoint()) ||
        row >= static_cast<int>(m_rows.size()))
        return;
    // The frame receives the row's service key, not its index.
    emit m_messages.playService(m_rows[static_cast<size_t>(row)].serviceKey);
}

CKelvoViewNowNext::CKelvoViewNowNext(const CQuarnDataModel& db, const CGuideStore& store,
                                     CMainFrameMessages& messages, std::function<qint64()> boxTime,
                                     QWidget* parent)
    : CKelvoGuideAcrossView(db, store, std::move(boxTime), Kelvo::ID_SHOW_NOW_NEXT,
                            QStringLiteral("NowNextView"), parent)
{
    // The list gets its own copy of the view's clock function, so its progress bars use the same
    // box time as Fill.
    m_list = new CKelvoNowNextList(messages, m_boxTime, this);
    m_list->setObjectName(QStringLiteral("NowNextList"));
    m_list->setAccessibleName(CStringTable::Get(CStringTable::IDS_CMD_NOW_NEXT));
    // Focus given to the view goes to the list, so key navigation works straight away.
    setFocusProxy(m_list);
}

void CKelvoViewNowNext::SetServices(std::vector<int> keys)
{
    m_keys = std::move(keys);
    // During an update, OnEndUpdate does the refill instead.
    if (!IsUpdating())
        Fill();
}

void CKelvoViewNowNext::Fill()
{
    const qint64 now = m_boxTime();
    std::vector<NowNextRow> rows;
    rows.reserve(m_keys.size());
    for (const int key : m_keys) {
        NowNextRow row;
        row.serviceKey = key;
        if (const CServiceElement* s = m_db.FindService(key))
            row.channel = QString::asprintf("%04d  ", s->lcn) + s->name;
        row.hasGuide = m_store.Has(key);
        const auto events = m_store.Events(key);
        // The returned values are indices into events, with -1 meaning no such event.
        const auto [running, next] = CGuideGridRows::NowAndNext(events, now);
        if (running >= 0) {
            const auto& e = events[static_cast<size_t>(running)];
            row.nowTitle = m_store.Text(e.title);
            row.nowStart = e.start;
            // An unknown end is where the next one starts.
            row.nowEnd =
                e.end > e.start ? e.end : (next >= 0 ? events[static_cast<size_t>(next)].start : e.start);
        }
        if (next >= 0) {
            const auto& e = events[static_cast<size_t>(next)];
            row.nextTitle = m_store.Text(e.title);
            row.nextStart = e.start;
            row.nextEnd = e.end;
        }
        rows.push_back(std::move(row));
    }
    m_list->SetRowsOf(std::move(rows));
}

void CKelvoViewNowNext::OnGuideChanged(int)
{
    // Arrivals are coalesced: only the first one in a burst starts the batch timer, so every guide
    // arriving within kGuideBatchMs leads to a single refill.
    if (!m_batch.isActive())
        m_batch.start(kGuideBatchMs, this);
}

void CKelvoViewNowNext::Activate()
{
    Fill();
    // The periodic refill moves the now and next events forward as box time passes. Starting an
    // active QBasicTimer restarts it.
    m_refresh.start(kRefreshMs, this);
    m_list->setFocus();
}

void CKelvoViewNowNext::Deactivate()
{
    // A pending guide batch is not stopped here.
    m_refresh.stop();
}

void CKelvoViewNowNext::RefreshContent()
{
    Fill();
}

void CKelvoViewNowNext::OnBeginUpdate()
{
    // Painting is suspended until OnEndUpdate has refilled the rows.
    m_list->setUpdatesEnabled(false);
}

void CKelvoViewNowNext::OnEndUpdate()
{
    Fill();
    m_list->setUpdatesEnabled(true);
}

void CKelvoViewNowNext::timerEvent(QTimerEvent* event)
{
    // Stopping the batch timer on its first tick makes it one-shot; the refresh timer keeps
    // running. Timers of any other id go to QWidget.
    if (event->timerId() == m_batch.timerId())
        m_batch.stop();
    else if (event->timerId() != m_refresh.timerId())
        return QWidget::timerEvent(event);
    // Names come from the database, which is not read while a box operation changes it.
    if (!IsUpdating())
        Fill();
}

void CKelvoViewNowNext::resizeEvent(QResizeEvent*)
{
    // The list covers the whole view.
    m_list->setGeometry(rect());
}
