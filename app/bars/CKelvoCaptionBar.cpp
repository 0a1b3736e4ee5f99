/*
 * Implements the shared title bar: window buttons placed at fixed distances from the right edge, a
 * hit test mapping a point to a button code, the caption area or nowhere, and signals for window
 * actions, moving and the system menu. The kButtons table drives construction, placement and hit
 * codes, each row read by button index. Three flags, m_fullScreen, m_maximized and
 * m_buttonsEnabled, change through setters that act only on a real change and then refresh button
 * visibility or the maximize face. Subclasses hook in through LayoutItems, EmitAction and
 * FullScreenChanged, and can narrow HitTest.
 */
#include "app/bars/CKelvoCaptionBar.h"

#include "res/CStringTable.h"
#include "ui/CNxImages.h"
#include "ui/CPngButton.h"
#include "ui/KelvoImageTable.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace {

// One row per window button; kButtons is indexed by the button number, so row order must follow
// the button indices.
struct ButtonSpec
{
    int rightOffset; // x = width - rightOffset
    int image;
    int hitCode;
    const char* name;
    int readerName; // what a screen reader calls the button
};

// Example: on a bar 400 pixels wide the close button's top-left is (371, 6) and the full-screen
// button's is (299, 6).
constexpr std::array<ButtonSpec, CKelvoCaptionBar::WindowButtonCount> kButtons{{
    {101, Kelvo::IDB_FULL_SCREEN, CKelvoCaptionBar::HitFullScreen, "fullScreenButton",
     CStringTable::IDS_ACC_FULL_SCREEN},
    {77, Kelvo::IDB_MINIMIZE, CKelvoCaptionBar::HitMinimize, "minimizeButton",
     CStringTable::IDS_ACC_MINIMIZE},
    {53, Kelvo::IDB_MAXIMIZE_RESTORE, CKelvoCaptionBar::HitMaximize, "maximizeButton",
     CStringTable::IDS_ACC_MAXIMIZE},
    {29, Kelvo::IDB_CLOSE, CKelvoCaptionBar::HitClose, "closeButton", CStringTable::IDS_ACC_CLOSE},
}};
constexpr int kButtonTop = 6;

} // namespace

// An index outside the button range gives QPoint(0, 0).
QPoint CKelvoCaptionBar::ButtonPosition(int button, int width)
{
    if (button < 0 || button >= WindowButtonCount) {
        return {};
    }
    return {width - kButtons[static_cast<size_t>(button)].rightOffset, kButtonTop};
}

int CKelvoCaptionBar::ButtonHitCode(int button)
{
    // An index outside the button range gives HitNowhere.
    return button >= 0 && button < WindowButtonCount ? kButtons[static_cast<size_t>(button)].hitCode
                                                     : HitNowhere;
}

CKelvoCaptionBar::CKelvoCaptionBar(QWidget* parent) : CNxControlBar(parent)
{
    // The maximize strip holds both faces (frames 0-2 maximize, 3-5 restore); each becomes a
    // three-frame strip of its own so the button's state frames stay 0-2.
    const QPixmap both(CNxImages::ResourcePath(Kelvo::IDB_MAXIMIZE_RESTORE));
    // If the image does not load, both faces stay null pixmaps.
    if (!both.isNull()) {
        // With an odd width such as 181, the maximize face is 90 pixels wide and the restore face
        // 91.
        const int half = both.width() / 2;
        m_maximizeFace = both.copy(0, 0, half, both.height());
        m_restoreFace = both.copy(half, 0, both.width() - half, both.height());
    }
    for (int i = 0; i < WindowButtonCount; ++i) {
        const ButtonSpec& spec = kButtons[static_cast<size_t>(i)];
        auto* button = new CPngButton(this);
        button->setObjectName(QLatin1String(spec.name));
        button->setAccessibleName(CStringTable::Get(spec.readerName));
        button->setFocusPolicy(Qt::NoFocus);
        if (i == MaximizeButton) {
            button->SetImageStrip(m_maximizeFace, 3);
        } else {
            button->SetImage(spec.image, 3);
        }
        button->resize(kButtonSize, kButtonSize);
        // i is captured by value, so each button reports its own index.
        connect(button, &CPngButton::clicked, this, [this, i] { EmitAction(i); });
        m_buttons[static_cast<size_t>(i)] = button;
    }
    // Places the buttons for the width at construction; resizeEvent places them again on every
    // resize.
    LayoutButtons();
}

CPngButton* CKelvoCaptionBar::Button(int button) const
{
    return button >= 0 && button < WindowButtonCount ? m_buttons[static_cast<size_t>(button)] : nullptr;
}

int CKelvoCaptionBar::HitTest(QPoint pos) const
{
    // With the buttons disabled the whole bar, caption included, reports HitNowhere, so it cannot
    // be dragged either.
    if (!m_buttonsEnabled) {
        return HitNowhere;
    }
    for (int i = 0; i < WindowButtonCount; ++i) {
        // The full-screen button is hidden in full screen, so its area counts as caption there.
        if (i == FullScreenButton && m_fullScreen) {
            continue;
        }
        if (QRect(ButtonPosition(i, width()), QSize(kButtonSize, kButtonSize)).contains(pos)) {
            return ButtonHitCode(i);
        }
    }
    // A point outside the bar gives HitNowhere.
    return rect().contains(pos) ? HitCaption : HitNowhere;
}

void CKelvoCaptionBar::SetMaximized(bool maximized)
{
    if (m_maximized != maximized) {
        m_maximized = maximized;
        UpdateMaximizeFace();
    }
}

void CKelvoCaptionBar::SetFullScreen(bool on)
{
    if (m_fullScreen != on) {
        m_fullScreen = on;
        UpdateButtonVisibility();
        // The subclass hook runs after visibility has been updated for the new state.
        FullScreenChanged(on);
    }
}

void CKelvoCaptionBar::SetButtonsEnabled(bool on)
{
    if (m_buttonsEnabled != on) {
        m_buttonsEnabled = on;
        UpdateButtonVisibility();
    }
}

void CKelvoCaptionBar::EmitAction(int button)
{
    switch (button) {
    case FullScreenButton:
        // A click on the full-screen button does nothing while already in full screen.
        if (!m_fullScreen) {
            emit fullScreenRequested();
        }
        break;
    case MinimizeButton:
        emit minimizeRequested();
        break;
    case MaximizeButton:
        emit maximizeRequested();
        break;
    case CloseButton:
        emit closeRequested();
        break;
    default:
        break;
    }
}

void CKelvoCaptionBar::LayoutButtons()
{
    for (int i = 0; i < WindowButtonCount; ++i) {
        m_buttons[static_cast<size_t>(i)]->move(ButtonPosition(i, width()));
    }
    UpdateButtonVisibility();
}

void CKelvoCaptionBar::UpdateButtonVisibility()
{
    for (int i = 0; i < WindowButtonCount; ++i) {
        // The same rules as HitTest: nothing shows while disabled, and the full-screen button is
        // hidden in full screen.
        const bool shown = m_buttonsEnabled && !(i == FullScreenButton && m_fullScreen);
        m_buttons[static_cast<size_t>(i)]->setVisible(shown);
    }
}

void CKelvoCaptionBar::UpdateMaximizeFace()
{
    CPngButton* button = m_buttons[MaximizeButton];
    // Position is saved and the size set again around the strip swap, so the button keeps its
    // place and its kButtonSize square.
    const QPoint at = button->pos();
    button->SetImageStrip(m_maximized ? m_restoreFace : m_maximizeFace, 3);
    button->resize(kButtonSize, kButtonSize);
    button->move(at);
}

void CKelvoCaptionBar::resizeEvent(QResizeEvent* event)
{
    CNxControlBar::resizeEvent(event);
    // Both the window buttons and the subclass's items are placed for the new width.
    LayoutButtons();
    LayoutItems(width());
}

void CKelvoCaptionBar::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on the caption starts a move; the global position is sent because the
    // window itself moves.
    if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint()) == HitCaption) {
        emit moveStarted(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    CNxControlBar::mousePressEvent(event);
}

void CKelvoCaptionBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint()) == HitCaption) {
        emit maximizeRequested();
        event->accept();
        return;
    }
    CNxControlBar::mouseDoubleClickEvent(event);
}

void CKelvoCaptionBar::contextMenuEvent(QContextMenuEvent* event)
{
    // A context menu on the caption asks for the system menu; anywhere else goes to the base bar.
    if (HitTest(event->pos()) == HitCaption) {
        emit systemMenuRequested(event->globalPos());
        event->accept();
        return;
    }
    CNxControlBar::contextMenuEvent(event);
}
