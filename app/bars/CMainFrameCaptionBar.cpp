/*
 * Builds the main frame's title bar on top of the shared caption bar: the mode buttons from
 * kModes, a Remote button anchored to the right edge, and an offline note that starts hidden.
 * HitTest takes the mode-button band out of the draggable caption, LayoutItems moves the Remote
 * button on each resize, and DrawContent paints the logo. Mode buttons are addressed by
 * user-interface mode number, which is their index in kModes and m_modes.
 */
#include "app/bars/CMainFrameCaptionBar.h"

#include "commands/KelvoCommandIds.h"
#include "res/CStringTable.h"
#include "ui/CKelvoButton.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxStatic.h"
#include "ui/KelvoImageTable.h"

#include <QPainter>

namespace {

struct ModeSpec
{
    int command;
    int text;
    int image;
    QPoint pos;
    int textLeft;
};

// Index is the user-interface mode: 0 channel, 1 schedule, 2 setting, as SetCheckedMode and
// ModeButton expect.
constexpr std::array<ModeSpec, 3> kModes{{
    {Kelvo::ID_MODE_CHANNEL, CStringTable::IDS_CHANNEL, Kelvo::IDB_MODE_CHANNEL, {18, 70}, 40},
    {Kelvo::ID_MODE_SCHEDULE, CStringTable::IDS_SCHEDULE, Kelvo::IDB_MODE_SCHEDULE, {151, 70}, 42},
    {Kelvo::ID_MODE_SETTING, CStringTable::IDS_SETTING, Kelvo::IDB_MODE_SETTING, {290, 70}, 34},
}};
constexpr int kModeTextTop = 3;

} // namespace

CMainFrameCaptionBar::CMainFrameCaptionBar(QWidget* parent) : CKelvoCaptionBar(parent)
{
    const CKelvoRes& res = KelvoRes();
    SetBackgroundImage(&res.imgMainCaptionBack);

    for (size_t i = 0; i < kModes.size(); ++i) {
        const ModeSpec& spec = kModes[i];
        auto* button = new CKelvoButton(this, spec.command);
        button->setObjectName(QStringLiteral("modeButton%1").arg(i));
        button->SetKind(CPngButton::Kind::Radio);
        // Mode images are strips of four frames.
        button->SetImage(spec.image, 4);
        button->SetText(CStringTable::Get(spec.text));
        button->SetTextAlignment(CPngButton::AlignLeft);
        // The left margin per mode sets where the text starts within its button.
        button->SetMargins(QMargins(spec.textLeft, kModeTextTop, 0, 0));
        button->SetTextColours(res.colorModeText, res.colorWhite, res.colorModeHot, res.colorModeDisabled,
                               res.colorModeHot);
        button->move(spec.pos);
        m_modes[i] = button;
    }
    // The Channel button leads the radio group; only the checked radio is a tab stop.
    m_modes[0]->setFocusPolicy(Qt::StrongFocus);
    m_modes[1]->setFocusPolicy(Qt::ClickFocus);
    m_modes[2]->setFocusPolicy(Qt::ClickFocus);

    m_remote = new CKelvoButton(this, Kelvo::ID_TOGGLE_REMOTE);
    m_remote->setObjectName(QStringLiteral("remoteButton"));
    m_remote->SetImage(Kelvo::IDB_REMOTE, 4);
    m_remote->SetText(CStringTable::Get(CStringTable::IDS_REMOTE));
    m_remote->SetTextColours(res.colorWhite, res.colorRemotePressed, res.colorWhite, res.colorModeDisabled,
                             res.colorModeHot);
    m_linkState = new CNxStatic(CStringTable::Get(CStringTable::IDS_BOX_OFFLINE), this);
    m_linkState->setObjectName(QStringLiteral("linkState"));
    m_linkState->SetTransparent(true);
    m_linkState->setFont(res.fontBold14);
    m_linkState->SetTextColour(res.colorModeHot);
    m_linkState->SizeToText();
    m_linkState->move(kLinkStatePos);
    m_linkState->hide();
    // On a bar 800 pixels wide the Remote button lands at (696, 77).
    LayoutItems(width());
    setObjectName(QStringLiteral("mainCaption"));
}

int CMainFrameCaptionBar::HitTest(QPoint pos) const
{
    const int hit = CKelvoCaptionBar::HitTest(pos);
    // Only caption hits are narrowed: a press at y 80 on empty caption gives HitNowhere, so it
    // cannot drag, while one at y 30 still drags; window-button hits stay as they are.
    return hit == HitCaption && pos.y() >= kModeAreaTop ? HitNowhere : hit;
}

void CMainFrameCaptionBar::SetCheckedMode(int uiMode)
{
    if (uiMode < 0 || uiMode >= static_cast<int>(m_modes.size())) {
        return;
    }
    CKelvoButton* button = m_modes[static_cast<size_t>(uiMode)];
    // Only ever checks a button; the guard skips one that is already checked.
    if (!button->IsChecked()) {
        button->SetChecked(true);
    }
}

int CMainFrameCaptionBar::CheckedMode() const
{
    for (size_t i = 0; i < m_modes.size(); ++i) {
        if (m_modes[i]->IsChecked()) {
            return static_cast<int>(i);
        }
    }
    // -1 when no mode button is checked.
    return -1;
}

void CMainFrameCaptionBar::ShowOffline(bool offline)
{
    m_linkState->setVisible(offline);
}

bool CMainFrameCaptionBar::IsOfflineShown() const
{
    // isHidden reports the note's own shown state, even while the bar itself is not visible, which
    // isVisible would not.
    return !m_linkState->isHidden();
}

CKelvoButton* CMainFrameCaptionBar::ModeButton(int uiMode) const
{
    return uiMode >= 0 && uiMode < static_cast<int>(m_modes.size()) ? m_modes[static_cast<size_t>(uiMode)]
                                                                    : nullptr;
}

void CMainFrameCaptionBar::DrawContent(QPainter& p)
{
    const CNxImages& logo = KelvoRes().imgLogo;
    // Frame 0 of the logo is drawn at kLogoPos, and only when the image has loaded.
    if (!logo.IsNull()) {
        logo.Draw(p, QRect(kLogoPos, logo.FrameSize()), 0, CNxImages::HAlign::Left, CNxImages::VAlign::Top);
    }
}

void CMainFrameCaptionBar::LayoutItems(int width)
{
    // The check makes a call before m_remote exists a no-op.
    if (m_remote != nullptr) {
        m_remote->move(width - kRemoteRightOffset, kRemoteTop);
    }
}
