/*
 * Shows a reminder note inside the frame's window. Show stores the text and service key, places
 * the note near the frame's top, shows it above its siblings and starts a hide timer; restarting
 * that timer on a second Show gives the new note the full minute. A left click or the timer's
 * expiry hides the note, and only the click emits watch with the stored key.
 */
#include "app/CReminderNote.h"

#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

namespace {

constexpr int kWidth = 420;
constexpr int kMargin = 12;
constexpr int kWatchWidth = 90;

} // namespace

CReminderNote::CReminderNote(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reminderNote"));
    setCursor(Qt::PointingHandCursor);
    hide();
}

void CReminderNote::Show(const QString& text, int serviceKey)
{
    m_text = text;
    m_serviceKey = serviceKey;
    Place();
    show();
    raise();
    update();
    m_hide.start(kShownMs, this);
}

void CReminderNote::Place()
{
    const QWidget* frame = parentWidget();
    // Never wider than the frame minus a margin on each side. A 300-pixel frame gives min(420,
    // 276) = 276 and x = 12; a 1000-pixel frame gives 420 and x = 290. The top always sits three
    // margins (36 pixels) down.
    const int width = std::min(kWidth, frame->width() - 2 * kMargin);
    setGeometry((frame->width() - width) / 2, kMargin * 3, width, kHeight);
}

void CReminderNote::paintEvent(QPaintEvent*)
{
    const CKelvoRes& res = CKelvoRes::Instance();
    QPainter p(this);
    p.fillRect(rect(), res.colorListBack);
    p.setPen(res.colorListLine);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The text ends where the right-hand strip that holds "Watch" begins.
    const QRect textRect = rect().adjusted(kMargin, 2, -kWatchWidth, -2);
    p.setPen(res.colorText);
    p.setFont(res.fontNormal12);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_text);
    p.setFont(res.fontBold14);
    p.drawText(QRect(width() - kWatchWidth, 0, kWatchWidth - kMargin, height()),
               Qt::AlignVCenter | Qt::AlignRight, CStringTable::Get(CStringTable::IDS_REMINDER_WATCH));
}

void CReminderNote::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_hide.stop();
    hide();
    emit watch(m_serviceKey);
}

void CReminderNote::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_hide.timerId())
        return QWidget::timerEvent(event);
    m_hide.stop();
    hide();
}
