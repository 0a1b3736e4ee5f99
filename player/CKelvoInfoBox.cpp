/*
 * Shows the chosen service's number, name, flags and present event, with a button that asks the
 * frame for the channel information. SetService and RefreshContent go through Reload, which copies
 * the needed fields out of the database into a Content value and recomputes the rectangle Layout.
 * paintEvent then draws only from those copies. Reload is skipped while the view is updating
 * unless RefreshContent forces it.
 */
#include "player/CKelvoInfoBox.h"

#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "model/CQuarnDataModel.h"
#include "res/CStringTable.h"
#include "ui/CKelvoButton.h"
#include "ui/CKelvoRes.h"
#include "ui/KelvoImageTable.h"

#include <QDateTime>
#include <QPainter>

namespace {

void DrawLine(QPainter& p, const QRect& rect, const QString& text, Qt::Alignment h)
{
    // A narrow box gives rectangles of zero or negative width, which are skipped.
    if (rect.width() <= 0) {
        return;
    }
    // Text too long for the rectangle is cut with an ellipsis at its right end.
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    p.drawText(rect, h | Qt::AlignBottom | Qt::TextSingleLine, shown);
}

} // namespace

CKelvoInfoBox::CKelvoInfoBox(const CQuarnDataModel& db, CMainFrameMessages& messages, QWidget* parent)
    : CKelvoBaseWnd(parent), m_db(db), m_messages(messages)
{
    // Not opaque: the skin's box is translucent with rounded corners, so the bar has to be painted
    // beneath it; otherwise whatever the window showed there before (a bar that is hidden now)
    // stays in the back buffer and shows through.
    m_info = new CKelvoButton(this, Kelvo::ID_CHANNEL_INFO);
    m_info->setAccessibleName(CStringTable::Get(CStringTable::IDS_CMD_CHANNEL_INFO));
    m_info->SetImage(Kelvo::IDB_CHANNEL_INFO, 3);
    // Stays disabled until the control bar reports that playback started.
    m_info->setEnabled(false);
    connect(m_info, &CKelvoButton::clicked, this, &CKelvoInfoBox::ShowInfo);
    resize(kMinWidth, kHeight);
}

void CKelvoInfoBox::SetService(int serviceKey)
{
    m_service = serviceKey;
    Reload();
}

void CKelvoInfoBox::SetInfoEnabled(bool enabled)
{
    m_info->setEnabled(enabled);
}

void CKelvoInfoBox::ShowInfo()
{
    // A click does nothing without a service or while the button is disabled.
    if (m_service >= 0 && m_info->isEnabled()) {
        emit m_messages.showChannelInfo(m_service);
    }
}

void CKelvoInfoBox::RefreshContent()
{
    // Forced past the updating check, this call picks up the new database.
    Reload(true);
}

void CKelvoInfoBox::Reload(bool evenWhileUpdating)
{
    // While the database is being replaced the last copy stays on screen.
    if (IsUpdating() && !evenWhileUpdating) {
        return;
    }
    // Content holds copies, so the box keeps nothing that points into the database.
    m_content = ContentFor(m_db, m_service);
    m_layout = ComputeLayout(size(), m_content.scrambled);
    update();
}

CKelvoInfoBox::Content CKelvoInfoBox::ContentFor(const CQuarnDataModel& db, int serviceKey)
{
    Content c;
    // A negative key or an unknown service leaves found false, and paintEvent then shows only the
    // no-information text.
    const CServiceElement* s = serviceKey >= 0 ? db.FindService(serviceKey) : nullptr;
    if (s == nullptr) {
        return c;
    }
    c.found = true;
    c.lcn = s->lcn;
    c.name = s->name;
    c.scrambled = s->scrambled;
    c.blocked = s->blocked;
    c.streamingPossible = s->streamingPossible;
    c.live = s->live;
    // An event id below zero means the service has no present event.
    c.hasEvent = s->presentEvent.id >= 0;
    c.eventName = s->presentEvent.name;
    c.start = s->presentEvent.start;
    c.end = s->presentEvent.end;
    return c;
}

CKelvoInfoBox::Layout CKelvoInfoBox::ComputeLayout(QSize size, bool scrambled)
{
    const int w = size.width();
    const int h = size.height();
    // Rectangles are given as left, top, right, bottom with exclusive right and bottom edges.
    const auto r = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr - 1, b - 1)); };
    Layout l;
    // 22 by 20 near the right edge, centred vertically and then 2 pixels lower: a height of 44
    // puts it at y 14.
    l.infoButton = QRect(w - 27, (h - 20) / 2 + 2, 22, 20);
    // For example, r(18, 4, 60, 25) is the rectangle at x 18, y 4, 42 wide and 21 high.
    l.number = r(18, 4, 60, 25);
    l.scrambled = r(60, 8, 74, 22);
    // When scrambled, the name starts at 77, clear of the icon at 60 to 74.
    l.name = r(scrambled ? 77 : 60, 4, w - 52, 25);
    l.blocked = r(w - 49, 6, w - 33, 22);
    l.eventTime = r(18, 25, 98, h - 4);
    l.eventName = r(101, 25, w - 81, h - 4);
    l.duration = r(w - 78, 25, w - 30, h - 4);
    l.noEvent = r(60, 25, w - 81, h - 4);
    return l;
}

int CKelvoInfoBox::DurationMinutes(qint64 start, qint64 end)
{
    const qint64 seconds = end - start;
    // A broken guide entry would otherwise show a negative length.
    if (seconds < 0) {
        return -1;
    }
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60;
    const qint64 d = seconds / 86400;
    // Gives the minutes left after whole days: 5400 s gives 90, 2700 s gives 45, 90000 s (25 h)
    // gives 60 and 86400 s gives 0.
    return static_cast<int>(h - 24 * d <= 0 ? m - 60 * h : m - 1440 * d);
}

QString CKelvoInfoBox::TimeText(qint64 start, qint64 end)
{
    // Local times of day, hours and minutes only, so an event past midnight reads like 23:30 ~
    // 00:30.
    const QTime s = QDateTime::fromSecsSinceEpoch(start).time();
    const QTime e = QDateTime::fromSecsSinceEpoch(end).time();
    return QString::asprintf("%02d:%02d ~ %02d:%02d", s.hour(), s.minute(), e.hour(), e.minute());
}

QString CKelvoInfoBox::DurationText(qint64 start, qint64 end)
{
    const int minutes = DurationMinutes(start, end);
    // A negative length gives an empty text, so nothing shows in the duration slot.
    return minutes < 0 ? QString() : CStringTable::Get(CStringTable::IDS_MINUTES).arg(minutes);
}

void CKelvoInfoBox::resizeEvent(QResizeEvent* event)
{
    CKelvoBaseWnd::resizeEvent(event);
    // The layout depends on the size, so it is recomputed here, and the info button, which is only
    // moved here, follows it.
    m_layout = ComputeLayout(size(), m_content.scrambled);
    m_info->move(m_layout.infoButton.topLeft());
}

void CKelvoInfoBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const CKelvoRes& res = KelvoRes();
    res.imgInfoBoxBack.Draw3Slice(p, rect(), CNxImages::VAlign::Stretch);
    const Content& c = m_content;
    const QString noInformation = CStringTable::Get(CStringTable::IDS_NO_INFORMATION);
    if (!c.found) {
        p.setFont(res.fontBold15);
        p.setPen(res.colorColumn2);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, noInformation);
        return;
    }
    if (c.scrambled) {
        res.imgIconScrambled.Draw(p, m_layout.scrambled, 0, CNxImages::HAlign::Left, CNxImages::VAlign::Top);
    }
    if (c.blocked) {
        res.imgIconLock.Draw(p, m_layout.blocked, 0, CNxImages::HAlign::Left, CNxImages::VAlign::Top);
    }
    p.setFont(res.fontBold15);
    // Number and name turn to the column-2 colour when the service cannot be streamed.
    p.setPen(c.streamingPossible ? res.colorText : res.colorColumn2);
    // Zero-padded to four digits, so 7 shows as 0007.
    DrawLine(p, m_layout.number, QString::asprintf("%04d", c.lcn), Qt::AlignLeft);
    DrawLine(p, m_layout.name, c.name, Qt::AlignLeft);

    p.setFont(res.fontNormal12);
    // Event lines use column 2 when the service cannot be streamed, otherwise column 1 for live
    // services and column 3 for the rest.
    p.setPen(!c.streamingPossible ? res.colorColumn2 : (c.live ? res.colorColumn1 : res.colorColumn3));
    if (!c.hasEvent) {
        DrawLine(p, m_layout.noEvent, noInformation, Qt::AlignLeft);
        return;
    }
    DrawLine(p, m_layout.eventName, c.eventName, Qt::AlignLeft);
    DrawLine(p, m_layout.eventTime, TimeText(c.start, c.end), Qt::AlignLeft);
    DrawLine(p, m_layout.duration, DurationText(c.start, c.end), Qt::AlignRight);
}
