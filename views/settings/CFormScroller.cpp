/*
 * Keeps a scroll offset for a form that places its own controls, and changes it from the skin bar,
 * the wheel and keyboard focus. Each real change calls the relayout callback, which is expected to
 * call SetContentHeight again and place the controls shifted by Scroll. The offset is clamped
 * between 0 and Overflow: the content height plus a foot margin, less the client height.
 */
#include "views/settings/CFormScroller.h"

#include "ui/CNxScrollBar.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <utility>

CFormScroller::CFormScroller(QWidget& form, std::function<void()> relayout)
    : QObject(&form), m_form(form), m_relayout(std::move(relayout)),
      m_bar(new CNxScrollBar(Qt::Vertical, &form))
{
    m_bar->hide();
    connect(m_bar, &CNxScrollBar::scrolled, this, &CFormScroller::OnScroll);
    // The signal fires for focus changes anywhere in the application; only widgets inside this
    // form are acted on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_form.isAncestorOf(now))
            ShowFocused(now);
    });
}

void CFormScroller::SetContentHeight(int height)
{
    m_content = height;
    const int overflow = Overflow();
    // Re-clamped because a shorter content can leave the old offset past the end.
    m_scroll = std::clamp(m_scroll, 0, overflow);
    const QRect client = m_form.contentsRect();
    const int thickness = m_bar->Thickness();
    m_bar->setGeometry(client.right() + 1 - thickness, client.top(), thickness, client.height());
    // Client 400 and overflow 100 give a range of 0 to 499 with a page of 400, so the thumb's top
    // runs from 0 to 100.
    m_bar->SetScrollInfo(0, client.height() + overflow - 1, client.height(), m_scroll);
    m_bar->setVisible(overflow > 0);
}

int CFormScroller::Overflow() const
{
    constexpr int kFootMargin = 12;
    return std::max(0, m_content + kFootMargin - m_form.contentsRect().height());
}

void CFormScroller::ScrollTo(int y)
{
    const int scroll = std::clamp(y, 0, Overflow());
    // At either end the clamp leaves the offset unchanged, and no relayout is started.
    if (scroll == m_scroll)
        return;
    m_scroll = scroll;
    m_relayout();
}

void CFormScroller::OnScroll(int code, int position)
{
    constexpr int kLine = 24;
    // A page is the client height less one line, but never less than one line.
    const int page = std::max(kLine, m_form.contentsRect().height() - kLine);
    switch (code) {
    case CNxScrollBar::LineUp:
        ScrollTo(m_scroll - kLine);
        break;
    case CNxScrollBar::LineDown:
        ScrollTo(m_scroll + kLine);
        break;
    case CNxScrollBar::PageUp:
        ScrollTo(m_scroll - page);
        break;
    case CNxScrollBar::PageDown:
        ScrollTo(m_scroll + page);
        break;
    case CNxScrollBar::ThumbPosition:
    case CNxScrollBar::ThumbTrack:
        ScrollTo(position);
        break;
    case CNxScrollBar::Top:
        ScrollTo(0);
        break;
    case CNxScrollBar::Bottom:
        ScrollTo(Overflow());
        break;
    default:
        break;
    }
}

void CFormScroller::ShowFocused(const QWidget* focused)
{
    // The control that took the keyboard comes into sight, with a little of what is around it.
    constexpr int kMargin = 8;
    const QRect client = m_form.contentsRect();
    const QRect r(focused->mapTo(&m_form, QPoint(0, 0)), focused->size());
    if (r.bottom() + kMargin > client.bottom())
        ScrollTo(m_scroll + r.bottom() + kMargin - client.bottom());
    else if (r.top() - kMargin < client.top())
        ScrollTo(m_scroll - (client.top() - r.top() + kMargin));
}

bool CFormScroller::Wheel(QWheelEvent* event)
{
    if (Overflow() == 0)
        return false;
    // Each wheel notch of 120 moves 48 pixels; a partial notch under 120 moves nothing by integer
    // division.
    ScrollTo(m_scroll - event->angleDelta().y() / 120 * 48);
    event->accept();
    return true;
}
