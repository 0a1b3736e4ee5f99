/*
 * Builds the mini player's title bar: a centred title and a CBarOverlay that lets the bar float
 * over the picture in full screen. The overlay's cursorLeft signal ends floating, and its docked
 * signal is passed on. While the bar floats, HitTest stops caption drags and the window buttons
 * first ask to leave full screen. setVisible goes through the overlay, so a show that arrives
 * while docking is pending waits for it.
 */
#include "app/bars/CMiniFrameCaptionBar.h"

#include "res/CStringTable.h"
#include "ui/CBarOverlay.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxStatic.h"

CMiniFrameCaptionBar::CMiniFrameCaptionBar(QWidget* parent)
    : CKelvoCaptionBar(parent), m_overlay(new CBarOverlay(*this))
{
    connect(m_overlay, &CBarOverlay::cursorLeft, this, [this] { ShowOverlay(false); });
    connect(m_overlay, &CBarOverlay::docked, this, &CMiniFrameCaptionBar::docked);
    SetBackgroundImage(&KelvoRes().imgBarDark38);
    m_title = new CNxStatic(CStringTable::Get(CStringTable::IDS_ON_AIR), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->SetTransparent(true);
    m_title->setFont(KelvoRes().fontBold15);
    m_title->SetTextColour(KelvoRes().colorText);
    m_title->SizeToText();
    LayoutItems(width());
    setObjectName(QStringLiteral("miniCaption"));
}

void CMiniFrameCaptionBar::ShowOffline(bool offline)
{
    // The text width changes with the text, so the title is resized and centred again.
    m_title->SetText(CStringTable::Get(offline ? CStringTable::IDS_BOX_OFFLINE : CStringTable::IDS_ON_AIR));
    m_title->SetTextColour(offline ? KelvoRes().colorModeHot : KelvoRes().colorText);
    m_title->SizeToText();
    LayoutItems(width());
}

int CMiniFrameCaptionBar::HitTest(QPoint pos) const
{
    const int hit = CKelvoCaptionBar::HitTest(pos);
    return hit == HitCaption && m_overlay->IsFloating() ? HitNowhere : hit;
}

void CMiniFrameCaptionBar::LayoutItems(int width)
{
    if (m_title != nullptr) {
        // Centred: with a bar 300 by 38 and a title 80 by 18, the title goes to (110, 10).
        m_title->move((width - m_title->width()) / 2, (height() - m_title->height()) / 2);
    }
}

void CMiniFrameCaptionBar::EmitAction(int button)
{
    if (m_overlay->IsFloating()) {
        ShowOverlay(false);
        // Close still ends floating but does not ask to leave full screen.
        if (button != CloseButton) {
            emit fullScreenRequested();
        }
    }
    // The base action is still emitted after leaving full screen.
    CKelvoCaptionBar::EmitAction(button);
}

void CMiniFrameCaptionBar::FullScreenChanged(bool on)
{
    if (!on) {
        ShowOverlay(false);
    }
}

bool CMiniFrameCaptionBar::IsOverlayShown() const
{
    return m_overlay->IsFloating();
}

bool CMiniFrameCaptionBar::IsDockPending() const
{
    return m_overlay->IsDockPending();
}

QRect CMiniFrameCaptionBar::OverlayRect() const
{
    return m_overlay->Rect();
}

void CMiniFrameCaptionBar::ShowOverlay(bool on)
{
    // Floats against the top edge, using the bar's current height.
    m_overlay->SetFloating(on, Qt::TopEdge, height());
}

void CMiniFrameCaptionBar::setVisible(bool visible)
{
    // When the overlay takes over the request, the base setVisible is not called.
    if (!m_overlay->DeferVisible(visible)) {
        CKelvoCaptionBar::setVisible(visible);
    }
}
