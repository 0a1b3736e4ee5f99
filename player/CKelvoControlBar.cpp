/*
 * Builds the player's control bar, lays it out and keeps it in step with playback. The constructor
 * creates the child controls, and Follow wires a CPlaybackState's signals to the Set methods. Each
 * change that alters what needs room goes through LayoutBar, which applies the static
 * ComputeLayout to the current width. The behind-live time and a timed notice share one slot to
 * the left of the volume; a notice wins until timerEvent clears it. While the bar floats through
 * its CBarOverlay, LayoutBar also offers the channel-list button.
 */
#include "player/CKelvoControlBar.h"

#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "player/CKelvoInfoBox.h"
#include "player/CPlaybackState.h"
#include "res/CStringTable.h"
#include "ui/CKelvoButton.h"
#include "ui/CKelvoRes.h"
#include "ui/CKelvoSliderCtrl.h"
#include "ui/KelvoImageTable.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

namespace {

CKelvoButton* MakeButton(QWidget* parent, int commandId, int imageId, int frames)
{
    auto* button = new CKelvoButton(parent, commandId);
    button->SetImage(imageId, frames);
    return button;
}

} // namespace

CKelvoControlBar::CKelvoControlBar(const CQuarnDataModel& db, CMainFrameMessages& messages, QWidget* parent)
    : CNxControlBar(parent), m_messages(messages), m_overlay(new CBarOverlay(*this))
{
    using namespace Kelvo;
    // Leaving the floating band docks through ShowOverlay, so the layout and overlayShown follow
    // the dock as they do for any other call.
    connect(m_overlay, &CBarOverlay::cursorLeft, this, [this] { ShowOverlay(false); });
    connect(m_overlay, &CBarOverlay::docked, this, &CKelvoControlBar::docked);
    SetBackgroundImage(&KelvoRes().imgControlBarBack);

    m_next = MakeButton(this, ID_NEXT_SERVICE, IDB_NEXT_SERVICE, 4);
    m_prev = MakeButton(this, ID_PREV_SERVICE, IDB_PREV_SERVICE, 4);
    m_mute = MakeButton(this, ID_MUTE, IDB_MUTE, 3);
    m_mute->SetKind(CPngButton::Kind::CheckBox, true);
    m_volume = new CKelvoSliderCtrl(this, ID_VOLUME);
    m_volume->setAccessibleName(CStringTable::Get(CStringTable::IDS_ACC_VOLUME));
    m_volume->setOrientation(Qt::Horizontal);
    m_volume->resize(100, 28);
    m_volume->SetThumbLength(28);
    m_volume->setRange(0, 100);
    m_channelList = MakeButton(this, ID_CHANNEL_POPUP, IDB_CHANNEL_LIST, 4);
    m_mini = MakeButton(this, ID_MINI_PLAYER, IDB_MINI_PLAYER, 4);
    m_normal = MakeButton(this, ID_NORMAL_PLAYER, IDB_NORMAL_PLAYER, 4);
    // Only one of the two mode buttons is shown at a time; ShowModeButtons at the end of the
    // constructor picks it.
    m_mini->hide();
    m_normal->hide();
    m_live = new CKelvoButton(this, ID_LIVE);
    m_live->SetImage(IDB_FORM_BUTTON, 3);
    m_live->SetTransparent(true);
    m_live->SetText(CStringTable::Get(CStringTable::IDS_LIVE));
    m_live->setFont(KelvoRes().fontBold12);
    m_live->SetTextColours(KelvoRes().colorFormText, KelvoRes().colorFormAccent, KelvoRes().colorWhite,
                           KelvoRes().colorImageButtonDisabled, KelvoRes().colorFormAccent);
    m_live->setObjectName(QStringLiteral("liveButton"));
    // Stays hidden until SetBehindLive gives a non-empty text.
    m_live->hide();
    m_infoBox = new CKelvoInfoBox(db, messages, this);
    m_infoBox->resize(CKelvoInfoBox::kMinWidth, CKelvoInfoBox::kHeight);

    // The step buttons act at once when pressed and then every half second while held.
    m_next->SetRepeatDelays({0, 500});
    m_prev->SetRepeatDelays({0, 500});
    m_next->move(21, 7);
    m_prev->move(69, 7);
    // Only the info box's width changes later: LayoutBar resizes it but keeps this position.
    m_infoBox->move(120, 7);

    // The buttons carry their command ids and are bound to the frame's commands; only the slider
    // reports a value of its own.
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        // SetVolume raises this flag while it moves the slider, so a value coming from playback is
        // not sent back as a new volume request.
        if (!m_settingVolume) {
            emit m_messages.setVolume(value);
        }
    });
    ShowModeButtons();
    LayoutBar();
    setObjectName(QStringLiteral("controlBar"));
}

QWidget* CKelvoControlBar::Control(int commandId) const
{
    using namespace Kelvo;
    switch (commandId) {
    case ID_NEXT_SERVICE:
        return m_next;
    case ID_PREV_SERVICE:
        return m_prev;
    case ID_MUTE:
        return m_mute;
    case ID_VOLUME:
        return m_volume;
    case ID_CHANNEL_POPUP:
        return m_channelList;
    case ID_MINI_PLAYER:
        return m_mini;
    case ID_NORMAL_PLAYER:
        return m_normal;
    case ID_LIVE:
        return m_live;
    default:
        return nullptr;
    }
}

void CKelvoControlBar::Follow(const CPlaybackState& now)
{
    // Call once per state object: without Qt::UniqueConnection, a second call connects every
    // signal again.
    connect(&now, &CPlaybackState::pendingServiceChanged, this, &CKelvoControlBar::SetPendingService);
    connect(&now, &CPlaybackState::startedChanged, this, &CKelvoControlBar::SetPlaybackStarted);
    connect(&now, &CPlaybackState::volumeChanged, this, &CKelvoControlBar::SetVolume);
    connect(&now, &CPlaybackState::muteChanged, this, &CKelvoControlBar::SetMute);
    connect(&now, &CPlaybackState::behindLiveChanged, this, &CKelvoControlBar::SetBehindLive);
}

QString CKelvoControlBar::BehindText(qint64 ms)
{
    // Whole seconds, truncated. 3725000 ms gives 3725 s, shown as 1:02:05; 125000 ms gives 2:05,
    // with the minutes unpadded below an hour.
    const qint64 s = ms / 1000;
    const QString time = s >= 3600 ? QString::asprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60)
                                   : QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return CStringTable::Get(CStringTable::IDS_BEHIND_LIVE).arg(time);
}

void CKelvoControlBar::SetBehindLive(qint64 ms)
{
    // Zero or a negative delay means live and gives an empty text, which hides the live controls.
    const QString text = ms > 0 ? BehindText(ms) : QString();
    if (text == m_behindText)
        return;
    // Only a text appearing or vanishing changes the room the slot needs; a new time alone just
    // repaints the old slot rectangle.
    const bool relayout = text.isEmpty() != m_behindText.isEmpty();
    m_behindText = text;
    if (relayout)
        LayoutBar();
    update(m_behindRect);
}

void CKelvoControlBar::ShowNotice(const QString& text)
{
    m_notice = text;
    // Starting a running QBasicTimer restarts it, so each notice gets the full kNoticeMs from its
    // own arrival.
    m_noticeTimer.start(kNoticeMs, this);
    setToolTip(text);
    // A notice reserves the live slot even without a behind text, so the layout may change.
    LayoutBar();
    update();
}

void CKelvoControlBar::timerEvent(QTimerEvent* event)
{
    // Other timers go on to the base class.
    if (event->timerId() != m_noticeTimer.timerId()) {
        CNxControlBar::timerEvent(event);
        return;
    }
    m_noticeTimer.stop();
    m_notice.clear();
    setToolTip(QString());
    LayoutBar();
    update();
}

void CKelvoControlBar::SetPendingService(int serviceKey)
{
    m_infoBox->SetService(serviceKey);
    // A new service disables the information button until SetPlaybackStarted(true) reports that
    // pictures came.
    m_infoBox->SetInfoEnabled(false);
}

void CKelvoControlBar::SetVolume(int volume)
{
    m_settingVolume = true;
    m_volume->setValue(volume);
    m_settingVolume = false;
    m_volume->update();
}

void CKelvoControlBar::SetMute(bool muted)
{
    m_mute->SetChecked(muted);
    // The slider keeps its value but is disabled while muted.
    m_volume->setEnabled(!muted);
}

void CKelvoControlBar::SetPlaybackStarted(bool started)
{
    m_infoBox->SetInfoEnabled(started);
}

void CKelvoControlBar::SetDisplayMode(int mode)
{
    m_displayMode = mode;
    ShowModeButtons();
    LayoutBar();
}

void CKelvoControlBar::ShowModeButtons()
{
    // The button offers the other mode: the normal player shows the mini button and the mini
    // player the normal one. Both share one rectangle.
    m_mini->setVisible(m_displayMode == 0);
    m_normal->setVisible(m_displayMode == 1);
}

void CKelvoControlBar::OnBeginUpdate()
{
    m_infoBox->BeginUpdate();
}

void CKelvoControlBar::RefreshContent()
{
    m_infoBox->RefreshContent();
}

void CKelvoControlBar::OnEndUpdate()
{
    m_infoBox->EndUpdate();
}

CKelvoControlBar::Layout CKelvoControlBar::ComputeLayout(int width, bool channelListShown, bool liveShown)
{
    // Example for width 800 with the channel list and live shown: mini at x 752, channel list at
    // 712, volume at 601 and mute at 586. The live button spans 522 to 577, the behind text starts
    // at 366, and the info box gets 366 - 6 - 120 = 240 pixels.
    const int w = width;
    Layout l;
    l.mini = QRect(w - 48, 12, 34, 34);
    l.normal = l.mini;
    // Without the channel list, the volume and mute shift 40 pixels right into its slot.
    int c = w + 40;
    if (channelListShown) {
        l.channelList = QRect(w - 88, 12, 34, 34);
        c = w;
    }
    l.volume = QRect(c - 199, 18, 100, 28);
    l.mute = QRect(c - 214, 18, 15, 28);
    // Without live controls, the info box runs from x 120 to 15 pixels left of the mute button.
    int info = c - 349;
    if (liveShown) {
        // Taken from the information box, which has the most room to give.
        const int right = l.mute.left() - 8;
        l.live = QRect(right - kLiveWidth, 14, kLiveWidth, 30);
        l.behind = QRect(l.live.left() - 6 - kBehindWidth, 7, kBehindWidth, CKelvoInfoBox::kHeight);
        info = l.behind.left() - 6 - 120;
    }
    // Below the minimum width the box gets a null rectangle, and LayoutBar hides it instead of
    // squeezing it.
    if (info >= CKelvoInfoBox::kMinWidth) {
        l.infoBox = QRect(120, 7, info, CKelvoInfoBox::kHeight);
    }
    return l;
}

void CKelvoControlBar::LayoutBar()
{
    // The channel list is offered where the left bar is not visible: mini player, full screen.
    const bool liveShown = !m_behindText.isEmpty() || !m_notice.isEmpty();
    const Layout l = ComputeLayout(width(), m_displayMode == 1 || m_overlay->IsFloating(), liveShown);
    // A notice alone keeps the slot for its text, but the button stays hidden.
    m_live->setVisible(!m_behindText.isEmpty());
    if (liveShown) {
        m_live->setGeometry(l.live);
    }
    // Null when the slot is not shown; DrawContent then draws no text.
    m_behindRect = l.behind;
    m_mini->move(l.mini.topLeft());
    m_normal->move(l.normal.topLeft());
    m_channelList->setVisible(!l.channelList.isNull());
    if (!l.channelList.isNull()) {
        m_channelList->move(l.channelList.topLeft());
    }
    m_volume->move(l.volume.topLeft());
    m_mute->move(l.mute.topLeft());
    if (l.infoBox.isNull()) {
        m_infoBox->hide();
    } else {
        // Resized only: the position was set once in the constructor.
        m_infoBox->resize(l.infoBox.size());
        m_infoBox->show();
    }
}

void CKelvoControlBar::ShowOverlay(bool on)
{
    // When SetFloating returns false, neither the layout nor overlayShown changes.
    if (!m_overlay->SetFloating(on, Qt::BottomEdge, kHeight)) {
        return;
    }
    LayoutBar();
    emit overlayShown(on);
}

void CKelvoControlBar::setVisible(bool visible)
{
    // When the overlay takes the request, the base class is not called.
    if (!m_overlay->DeferVisible(visible)) {
        CNxControlBar::setVisible(visible);
    }
}

void CKelvoControlBar::resizeEvent(QResizeEvent* event)
{
    CNxControlBar::resizeEvent(event);
    LayoutBar();
}

void CKelvoControlBar::wheelEvent(QWheelEvent* event)
{
    // Docked, the turn reaches the frame by itself; floating, the bar has no parent to pass it to.
    if (m_overlay->IsFloating() && m_overlay->Home() != nullptr) {
        QCoreApplication::sendEvent(m_overlay->Home(), event);
        return;
    }
    event->ignore();
}

void CKelvoControlBar::DrawContent(QPainter& p)
{
    const CKelvoRes& res = KelvoRes();
    res.imgChannelTag.Draw(p, QRect(QPoint(4, 7), res.imgChannelTag.FrameSize()), 0, CNxImages::HAlign::Left,
                           CNxImages::VAlign::Top);
    // While it lasts, a notice takes the slot instead of the behind text.
    const QString& text = m_notice.isEmpty() ? m_behindText : m_notice;
    if (!text.isEmpty() && !m_behindRect.isEmpty()) {
        // A notice may be longer than the room: it shows whole in the tooltip.
        const QRect r =
            m_behindText.isEmpty() ? m_behindRect.adjusted(0, 0, kLiveWidth + 6, 0) : m_behindRect;
        p.setFont(res.fontNormal12);
        // Notices are drawn in the hot colour, the behind-live time in the normal text colour.
        p.setPen(m_notice.isEmpty() ? res.colorText : res.colorHot);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, text);
    }
}
