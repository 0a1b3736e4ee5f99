/*
 * Searches the guide store as the user types and lists the matching events. Each keystroke
 * restarts a pause timer, and guide arrivals start a batch timer. When either fires, Search takes
 * the store's matches in order and builds rows, reading each channel's name once. It hands the
 * rows to the list, then reads their timer marks. The list draws each row as a timer icon, date
 * and time, channel and title, greying events that have ended. A left press on a row's icon sends
 * a schedule change for that event to the frame. During a box operation the view shows no results,
 * the list drops its marks and presses are ignored.
 */
#include "views/grid/CKelvoViewGuideSearch.h"

#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "model/CGuideStore.h"
#include "model/CQuarnDataModel.h"
#include "model/CServiceElement.h"
#include "res/CStringTable.h"
#include "ui/CKelvoEdit.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "views/grid/CGuideGridRows.h"
#include "views/guide/CKelvoEPGRows.h"

#include <QDateTime>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <unordered_map>

CKelvoGuideSearchList::CKelvoGuideSearchList(const CQuarnDataModel& db, const CGuideStore& store,
                                             CMainFrameMessages& messages, std::function<qint64()> boxTime,
                                             QWidget* parent)
    : CNxListBox(parent), m_db(db), m_store(store), m_messages(messages), m_boxTime(std::move(boxTime))
{
    // Rows stay in the order given: a drawn row's index is used directly as an index into m_hits.
    SetSorted(false);
    SetBackgroundColor(KelvoRes().colorBlack);
    SetEmptyTextColor(KelvoRes().colorEmptyText);
    SetEmptyText(CStringTable::Get(CStringTable::IDS_LIST_EMPTY));
    SetItemHeight(kRowHeight);
    Layout();
}

void CKelvoGuideSearchList::SetHits(std::vector<GuideSearchHit> hits)
{
    // The top row is kept, so results refreshed while guides arrive do not jump back to the start.
    const int top = GetTopIndex();
    m_hits = std::move(hits);
    std::vector<QString> titles;
    titles.reserve(m_hits.size());
    for (const GuideSearchHit& h : m_hits)
        titles.push_back(h.title);
    SetRows(std::move(titles));
    SetTopIndex(top);
}

void CKelvoGuideSearchList::RefreshMarks(bool updating)
{
    m_updating = updating;
    for (GuideSearchHit& h : m_hits) {
        // While updating, no timer is read and every mark becomes what IconFrameFor gives for no
        // timer.
        const CScheduleElement* timer =
            updating ? nullptr : CGuideGridRows::ScheduleOf(m_db, h.serviceKey, h.eventId, h.start, h.end);
        h.mark = CKelvoEPGRows::IconFrameFor(timer);
    }
    update();
}

void CKelvoGuideSearchList::resizeEvent(QResizeEvent* event)
{
    CNxListBox::resizeEvent(event);
    Layout();
}

void CKelvoGuideSearchList::Layout()
{
    const int w = ClientRect().width();
    // Columns: icon at x 8, time from 46 to 215, channel from 223 to 412, and the title from 420.
    // The title gets the rest less 16 pixels, never below zero; at a width of 800 that is 372.
    m_icon = QRect(8, (kRowHeight - 30) / 2, 30, 30);
    m_time = QRect(46, 0, 170, kRowHeight);
    m_channel = QRect(m_time.right() + 8, 0, 190, kRowHeight);
    m_title = QRect(m_channel.right() + 8, 0, std::max(0, w - m_channel.right() - 16), kRowHeight);
}

QRect CKelvoGuideSearchList::IconRect(int row) const
{
    const QRect r = GetItemRect(row);
    // Gives an empty rect when the row is not shown.
    return r.isEmpty() ? QRect() : m_icon.translated(r.topLeft());
}

void CKelvoGuideSearchList::DrawItemBackground(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    const CKelvoRes& res = KelvoRes();
    p.fillRect(rect, item.selected ? res.colorSelectionBack : res.colorListBack);
    // Draws a one-pixel separator on the row's last line.
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), res.colorListLine);
}

void CKelvoGuideSearchList::DrawItemContent(QPainter& p, const QRect& rect, const NxDrawItem& item) const
{
    if (item.index < 0 || item.index >= static_cast<int>(m_hits.size()))
        return;
    using HA = CNxImages::HAlign;
    using VA = CNxImages::VAlign;
    const GuideSearchHit& hit = m_hits[static_cast<size_t>(item.index)];
    const CKelvoRes& res = KelvoRes();
    const bool ended = CKelvoEPGRows::HasEnded(hit.end, m_boxTime());
    // An event that has ended gets no icon unless a timer mark still belongs to it.
    if (!ended || hit.mark != CKelvoEPGRows::IconNone)
        res.imgIconsSchedule.Draw(p, m_icon.translated(rect.topLeft()), hit.mark, HA::Centre, VA::Centre);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    p.setFont(res.fontNormal12);
    p.setPen(ended ? res.colorColumn3 : res.colorColumn1);
    const QRect time = m_time.translated(rect.topLeft());
    p.drawText(time, flags,
               p.fontMetrics().elidedText(CKelvoRes::FormatTime(res.dateFormatShort, hit.start) +
                                              QStringLiteral("  ") +
                                              CKelvoRes::FormatTime(res.timeFormat, hit.start),
                                          Qt::ElideRight, time.width()));
    const QRect channel = m_channel.translated(rect.topLeft());
    p.drawText(channel, flags, p.fontMetrics().elidedText(hit.channel, Qt::ElideRight, channel.width()));
    const QRect title = m_title.translated(rect.topLeft());
    p.setFont(res.fontBold14);
    p.setPen(ended ? res.colorColumn3 : res.colorText);
    p.drawText(title, flags, p.fontMetrics().elidedText(hit.title, Qt::ElideRight, title.width()));
}

QString CKelvoGuideSearchList::AccessibleRowText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_hits.size()))
        return QString();
    const GuideSearchHit& hit = m_hits[static_cast<size_t>(index)];
    const CKelvoRes& res = KelvoRes();
    QString text = CKelvoRes::FormatTime(res.dateFormatShort, hit.start) + QLatin1Char(' ') +
                   CKelvoRes::FormatTime(res.timeFormat, hit.start) + QStringLiteral(", ") +
                   hit.channel.simplified() + QStringLiteral(", ") + hit.title;
    // While updating, the spoken text carries no mark, matching the list's undrawn marks.
    text += CKelvoEPGRows::SpokenMark(m_updating ? CKelvoEPGRows::IconNone : hit.mark);
    return text;
}

void CKelvoGuideSearchList::mousePressEvent(QMouseEvent* event)
{
    // The base handles the press first, so the row is selected even when it is not a press on the
    // icon.
    CNxListBox::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || m_updating)
        return;
    const QPoint pos = event->position().toPoint();
    const int row = ItemFromPoint(pos);
    if (row < 0 || row >= static_cast<int>(m_hits.size()) || !IconRect(row).contains(pos))
        return;
    // The event as the store holds it now: the result row may be older than its guide.
    const GuideSearchHit hit = m_hits[static_cast<size_t>(row)];
    // The event is found again by id in the store. If it is gone, or IconPress gives nothing, no
    // message is sent.
    for (const CGuideStore::Event& e : m_store.Events(hit.serviceKey)) {
        if (e.id != hit.eventId)
            continue;
        if (const auto copy =
                CGuideGridRows::IconPress(m_db, hit.serviceKey, e, m_store.Text(e.title), m_boxTime()))
            emit m_messages.setScheduleInPlace(*copy); // may wait: nothing of this list is used after it
        return;
    }
}

CKelvoViewGuideSearch::CKelvoViewGuideSearch(const CQuarnDataModel& db, const CGuideStore& store,
                                             CMainFrameMessages& messages, std::function<qint64()> boxTime,
                                             QWidget* parent)
    : CKelvoGuideAcrossView(db, store, std::move(boxTime), Kelvo::ID_SHOW_GUIDE_SEARCH,
                            QStringLiteral("GuideSearchView"), parent)
{
    // paintEvent fills only the field band; the list child covers the rest of the view.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const CKelvoRes& res = KelvoRes();
    m_field = new CKelvoEdit(this, Kelvo::ID_GUIDE_SEARCH_TEXT);
    m_field->setObjectName(QStringLiteral("GuideSearchText"));
    m_field->SetTextColour(res.colorText);
    m_field->SetBackgroundBrush(res.colorListBack);
    m_field->setFrame(false);
    m_field->setPlaceholderText(CStringTable::Get(CStringTable::IDS_GRID_SEARCH_HINT));
    m_field->setAccessibleName(CStringTable::Get(CStringTable::IDS_GRID_SEARCH_HINT));
    // The bold font is applied only once the resources are loaded.
    if (res.IsLoaded())
        m_field->setFont(res.fontBold14);
    m_list = new CKelvoGuideSearchList(db, store, messages, m_boxTime, this);
    m_list->setObjectName(QStringLiteral("GuideSearchList"));
    m_list->setAccessibleName(CStringTable::Get(CStringTable::IDS_ACC_SEARCH_RESULTS));
    // Not a focus proxy: Tab, leaving the results, would come to the view and be handed back to
    // the field, a trap between the two. The view takes no Tab stop and passes focus on itself.
    setFocusPolicy(Qt::NoFocus);
    // Each change restarts the pause, so the search runs kTypingMs after the last keystroke.
    connect(m_field, &QLineEdit::textChanged, this, [this] { m_typing.start(kTypingMs, this); });
}

void CKelvoViewGuideSearch::focusInEvent(QFocusEvent* event)
{
    CKelvoGuideAcrossView::focusInEvent(event);
    m_field->setFocus(event->reason());
}

void CKelvoViewGuideSearch::Search()
{
    // Both timers are stopped so that a pending one does not repeat this search.
    m_typing.stop();
    m_batch.stop();
    const QString needle = m_field->text().trimmed();
    std::vector<GuideSearchHit> hits;
    // An empty field, or a box operation in progress, gives an empty list and clears the count.
    if (!needle.isEmpty() && !IsUpdating()) {
        const auto found = m_store.Search(needle);
        std::unordered_map<int, QString> names;
        for (const CGuideStore::Hit& h : found) {
            // The list is capped at kMaxHits rows, while the count text reports every match the
            // store found.
            if (static_cast<int>(hits.size()) >= kMaxHits)
                break;
            const auto events = m_store.Events(h.serviceKey);
            // A match whose index no longer falls inside the service's current events is skipped.
            if (h.index < 0 || h.index >= static_cast<int>(events.size()))
                continue;
            const CGuideStore::Event& e = events[static_cast<size_t>(h.index)];
            auto name = names.find(h.serviceKey);
            // Each service's name is looked up once per search. An unknown service gets an empty
            // channel, and a known one is its LCN padded to four digits, two spaces, then its
            // name.
            if (name == names.end()) {
                const CServiceElement* s = m_db.FindService(h.serviceKey);
                name =
                    names.emplace(h.serviceKey, s ? QString::asprintf("%04d  ", s->lcn) + s->name : QString())
                        .first;
            }
            GuideSearchHit hit;
            hit.serviceKey = h.serviceKey;
            hit.eventId = e.id;
            hit.start = e.start;
            hit.end = e.end;
            hit.title = m_store.Text(e.title);
            hit.channel = name->second;
            hits.push_back(std::move(hit));
        }
        m_count = needle.isEmpty() ? QString()
                                   : CStringTable::Get(CStringTable::IDS_GRID_RESULTS).arg(found.size());
    } else {
        m_count.clear();
    }
    m_list->SetHits(std::move(hits));
    // Marks are read only after the rows are in place, and none are read during an update.
    m_list->RefreshMarks(IsUpdating());
    // Only the count area needs repainting; the list repaints itself.
    update(m_countRect);
}

void CKelvoViewGuideSearch::OnGuideChanged(int)
{
    // Results grow while guides arrive, at most twice a second; typing has its own pause.
    if (!m_field->text().trimmed().isEmpty() && !m_batch.isActive() && !m_typing.isActive())
        m_batch.start(kGuideBatchMs, this);
}

void CKelvoViewGuideSearch::RefreshMarks()
{
    m_list->RefreshMarks(IsUpdating());
}

void CKelvoViewGuideSearch::Activate()
{
    m_field->setFocus();
}

void CKelvoViewGuideSearch::RefreshContent()
{
    Search();
}

void CKelvoViewGuideSearch::OnBeginUpdate()
{
    // Results stay visible, but their marks are dropped and icon presses are ignored until the
    // operation ends.
    m_list->RefreshMarks(true);
}

void CKelvoViewGuideSearch::OnEndUpdate()
{
    // Searching again rebuilds the rows and reads the marks from the changed database.
    Search();
}

void CKelvoViewGuideSearch::timerEvent(QTimerEvent* event)
{
    // Both timers lead to the same search, which stops them both.
    if (event->timerId() == m_typing.timerId() || event->timerId() == m_batch.timerId())
        Search();
    else
        QWidget::timerEvent(event);
}

void CKelvoViewGuideSearch::resizeEvent(QResizeEvent*)
{
    const QRect r = rect();
    const int countWidth = 200;
    // The field is inset 6 pixels top and bottom and leaves countWidth plus 30 pixels on the right
    // for the count.
    m_field->setGeometry(r.left() + 10, r.top() + 6, std::max(0, r.width() - countWidth - 30),
                         kFieldHeight - 12);
    m_countRect = QRect(r.right() - countWidth - 10, r.top(), countWidth, kFieldHeight);
    m_list->setGeometry(r.left(), r.top() + kFieldHeight, r.width(), std::max(0, r.height() - kFieldHeight));
}

void CKelvoViewGuideSearch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const CKelvoRes& res = KelvoRes();
    const QRect band(0, 0, width(), kFieldHeight);
    p.fillRect(band, res.colorBlack);
    // A 4 by 2 pixel margin around the field is painted in the list colour, so the field looks
    // padded.
    p.fillRect(m_field->geometry().adjusted(-4, -2, 4, 2), res.colorListBack);
    p.setPen(res.colorColumn3);
    p.setFont(res.fontNormal12);
    p.drawText(m_countRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(m_count, Qt::ElideLeft, m_countRect.width()));
}
