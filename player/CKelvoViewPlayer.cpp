/*
 * Hosts the main frame's video area: a native CVideoSurface child the engine draws into, visible
 * only while the engine reports a video output and no stream start is in progress. Otherwise
 * paintEvent draws the idle or radio picture and, while busy, the animated busy frames with the
 * loading text. LayoutView derives the surface, busy and text rectangles from the contents rect
 * and runs on resize and full-screen changes. The icon and number windows are separate top-level
 * windows placed in global coordinates, so the view filters its top-level window's moves and
 * resizes and repositions them in CentreIcon.
 */
#include "player/CKelvoViewPlayer.h"

#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "model/CQuarnDataModel.h"
#include "player/CKelvoIconWnd.h"
#include "player/CKelvoNumberWnd.h"
#include "player/CPlaybackState.h"
#include "player/CVideoSurface.h"
#include "res/CStringTable.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "ui/CNxStatic.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

CKelvoViewPlayer::CKelvoViewPlayer(const CQuarnDataModel& db, CMainFrameMessages& messages,
                                   CMediaPlayer& player, QWidget* parent)
    : QWidget(parent), m_db(db), m_messages(messages), m_frame(this), m_player(player)
{
    // paintEvent paints the borders and fills the whole contents rect, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frame.SetSkinBorders(false);
    m_frame.Apply();

    // Created hidden; UpdateSurface shows it only once video output is reported.
    m_surface = new CVideoSurface(this);
    m_surface->hide();

    // The engine would otherwise take the mouse and keys over its picture for itself (and, on
    // X11, select the button events of its window, so that no click on the picture reached us).
    if (m_player.IsValid()) {
        // The engine handle is used only when the player is valid.
        libvlc_video_set_mouse_input(m_player.Handle(), 0);
        libvlc_video_set_key_input(m_player.Handle(), 0);
    }
    m_player.SetVideoWindow(m_surface);
    // Engine events reach the view as queued signals, so the connections made below are in place
    // before any of them is delivered.
    m_player.AttachEvents();
    connect(&m_player, &CMediaPlayer::videoOutputChanged, this, &CKelvoViewPlayer::OnVideoOutput);
    // The engine keeps its video output past a stop without saying so; what it would show is the
    // last picture of a stream that no longer plays. The next stream reports its output again.
    connect(&m_player, &CMediaPlayer::stopped, this, [this] { OnVideoOutput(false); });
    // Every start, stop and media change repaints, so the radio or idle picture follows IsPlaying.
    connect(&m_player, &CMediaPlayer::defaultMsg, this, [this] { update(); });

    m_icon = new CKelvoIconWnd(this);
    m_number = new CKelvoNumberWnd(this);

    m_caption = new QWidget(this);
    m_caption->hide();
    m_caption->resize(width(), kCaptionHeight);
    // The filter re-centres the title and moves the button whenever the strip is resized, also
    // after the frame reparents it.
    m_caption->installEventFilter(this);
    const CKelvoRes& res = KelvoRes();
    m_title = new CNxStatic(CStringTable::Get(CStringTable::IDS_VIEW_TITLE_TV), m_caption);
    m_title->SetTransparent(true);
    m_title->setFont(res.fontBold15);
    m_title->SetTextColour(res.colorText);
    m_title->SizeToText();
    m_guide = new CNxButton(m_caption, Kelvo::ID_SHOW_GUIDE);
    m_guide->setText(CStringTable::Get(CStringTable::IDS_PROGRAM_GUIDE));
    m_guide->setFont(res.fontNormal12);
    m_guide->SetImage(Kelvo::IDB_GUIDE, Kelvo::IDB_GUIDE_HOT);
    m_guide->SetCheckedImage(Kelvo::IDB_GUIDE_CHECKED);
    m_guide->SetTextColours(res.colorText, res.colorHot, res.colorPressed);
    // Tab focus only: a click on the button does not take keyboard focus.
    m_guide->setFocusPolicy(Qt::TabFocus);
    m_guide->SizeToContent();
    // Stays hidden until UpdateGuideAvailable finds a present event.
    m_guide->hide();
    connect(m_guide, &CNxButton::clicked, this, &CKelvoViewPlayer::ShowGuide);

    m_busyImages.SetFrameSize(QSize(kBusyFrameSize, kBusyFrameSize));
    m_busyImages.Load(Kelvo::IDB_BUSY);
    m_busyText = CStringTable::Get(CStringTable::IDS_LOADING);
    // Needs the surface and m_busyText, both set above.
    LayoutView();
    setObjectName(QStringLiteral("playerView"));
    m_guide->setObjectName(QStringLiteral("PlayerGuideButton"));
}

CKelvoViewPlayer::~CKelvoViewPlayer()
{
    // The engine must let go of the surface before the child windows are destroyed.
    m_player.Stop();
    // The watched top-level window may outlive the view; the QPointer is null if it has gone.
    m_player.SetVideoWindow(nullptr);
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
    }
}

// Example, client 800x600: top is max(46 + 277, 600 - 138) = 462 and x is 377. For a 200x100
// client top is max(73, -38) = 73, so the animation never sits above the centre.
QRect CKelvoViewPlayer::BusyRectFor(QSize client)
{
    const int w = client.width();
    const int h = client.height();
    const int top = std::max(kBusyFrameSize + (h - kBusyFrameSize) / 2, h - 3 * kBusyFrameSize);
    return QRect((w - kBusyFrameSize) / 2, top, kBusyFrameSize, kBusyFrameSize);
}

// Continuing the 800x600 example with 80x15 text: left 360, top min(523, 570) = 523, rect 96x19.
QRect CKelvoViewPlayer::TextRectFor(QSize client, const QRect& busy, QSize text)
{
    // No text gives a null rectangle, which LayoutView and DrawOverlay treat as no text.
    if (text.width() <= 0) {
        return QRect();
    }
    const int left = (client.width() - text.width()) / 2;
    const int busyBottom = busy.top() + busy.height();
    const int top = std::min(busyBottom + text.height(), client.height() - 2 * text.height());
    return QRect(left, top, text.width() + 16, text.height() + 4);
}

QRect CKelvoViewPlayer::FillSource(QSize image, QSize client)
{
    if (image.isEmpty() || client.isEmpty()) {
        return QRect();
    }
    // Compare the aspect ratios without rounding: client.w / client.h against image.w / image.h.
    const qint64 cw = client.width();
    const qint64 ch = client.height();
    // Client as wide or wider in proportion: keep the image's full width and crop its height.
    // Example: image 400x300, client 800x400 gives 240000 >= 160000, h 200, source rect (0, 50,
    // 400, 200). The std::max keeps the result non-empty for extreme ratios.
    if (cw * image.height() >= static_cast<qint64>(image.width()) * ch) {
        const int h = static_cast<int>(image.width() * ch / cw);
        return QRect(0, (image.height() - h) / 2, image.width(), std::max(h, 1));
    }
    // Otherwise keep the full height and crop the width, centred.
    const int w = static_cast<int>(image.height() * cw / ch);
    return QRect((image.width() - w) / 2, 0, std::max(w, 1), image.height());
}

void CKelvoViewPlayer::LayoutView()
{
    PlaceCaptionItems();
    const QRect client = contentsRect();
    m_surface->setGeometry(client);
    const QRect busy = BusyRectFor(client.size());
    const QFontMetrics fm(KelvoRes().fontNormal12);
    const QSize text = m_busyText.isEmpty() ? QSize() : QSize(fm.horizontalAdvance(m_busyText), fm.height());
    const QRect textRect = TextRectFor(client.size(), busy, text);
    // Client-relative rectangles are moved to view coordinates by the contents rect's offset.
    m_busyRect = busy.translated(client.topLeft());
    m_textRect = textRect.isNull() ? QRect() : textRect.translated(client.topLeft());
    // The overlay windows follow each layout change.
    CentreIcon();
}

void CKelvoViewPlayer::PlaceCaptionItems()
{
    // m_caption is a QPointer and is null once the caption strip has been deleted.
    if (!m_caption) {
        return;
    }
    const QRect bar = m_caption->rect();
    m_title->move(bar.left() + (bar.width() - m_title->width()) / 2,
                  bar.top() + (bar.height() - m_title->height()) / 2);
    // The button sits 4 pixels in from the strip's right end and 1 below its top.
    m_guide->move(bar.right() + 1 - m_guide->width() - 4, 1);
}

void CKelvoViewPlayer::SetFullScreen(bool on)
{
    if (on) {
        m_frame.SetBorders(0, 0, 0);
    } else {
        m_frame.SetSkinBorders(false);
    }
    // Apply changes the contents rect, so the layout is redone after it.
    m_frame.Apply();
    LayoutView();
    update();
}

void CKelvoViewPlayer::ShowBusy(bool on)
{
    m_busy = on;
    // Each call restarts the animation at frame 0.
    m_busyFrame = 0;
    if (on) {
        m_busyTimer.start(kBusyTimerMs, this);
    } else {
        m_busyTimer.stop();
    }
    // Busy hides the surface, so the animation painted on the view can be seen.
    UpdateSurface();
    update();
}

void CKelvoViewPlayer::SetMediaType(int type)
{
    if (m_mediaType == type) {
        return;
    }
    m_mediaType = type;
    update();
}

void CKelvoViewPlayer::SetService(int serviceKey)
{
    m_service = serviceKey;
    UpdateGuideAvailable();
}

void CKelvoViewPlayer::UpdateGuideAvailable(bool evenWhileUpdating)
{
    // While IsUpdating reports true the lookup waits, unless the caller passes evenWhileUpdating
    // as RefreshContent does.
    if (IsUpdating() && !evenWhileUpdating) {
        return;
    }
    // A negative key means no service, so the button hides.
    const CServiceElement* service = m_service >= 0 ? m_db.FindService(m_service) : nullptr;
    m_guideAvailable = service != nullptr && service->presentEvent.id >= 0;
    m_guide->setVisible(m_guideAvailable);
}

void CKelvoViewPlayer::ShowGuide()
{
    // Looked up again at the press: the service may have gone with a reload since it was shown.
    if (IsUpdating() || !m_guideAvailable || m_service < 0 || m_db.FindService(m_service) == nullptr) {
        return;
    }
    emit m_messages.showGuide(m_service);
}

void CKelvoViewPlayer::Follow(const CPlaybackState& now)
{
    // The connections stay for the life of both objects; each call adds another pair.
    connect(&now, &CPlaybackState::currentServiceChanged, this, &CKelvoViewPlayer::SetService);
    connect(&now, &CPlaybackState::requestingChanged, this, &CKelvoViewPlayer::ShowBusy);
}

void CKelvoViewPlayer::RefreshContent()
{
    UpdateGuideAvailable(true);
}

void CKelvoViewPlayer::TogglePause()
{
    CMediaPlayer& player = m_player;
    int icon = 0;
    if (player.IsPlaying()) {
        if (!player.CanPause()) {
            return;
        }
        player.Pause();
        // The flashed icon shows the new state: the pause icon after pausing, the play icon after
        // resuming.
        icon = kPauseIcon;
    } else {
        if (!player.WillPlay()) {
            return;
        }
        player.Play();
        icon = kPlayIcon;
    }
    m_icon->ShowImage(QRect(mapToGlobal(QPoint(0, 0)), size()), icon);
}

void CKelvoViewPlayer::CentreIcon()
{
    // Only visible windows are moved; ShowNumber and ShowImage place them when they are shown.
    if (m_icon != nullptr && m_icon->isVisible()) {
        m_icon->CentreOn(QRect(mapToGlobal(QPoint(0, 0)), size()));
    }
    if (m_number != nullptr && m_number->isVisible()) {
        m_number->PlaceOn(QRect(mapToGlobal(QPoint(0, 0)), size()));
    }
}

void CKelvoViewPlayer::ShowNumber(const QString& digits, bool noChannel)
{
    if (digits.isEmpty()) {
        m_number->hide();
        return;
    }
    m_number->ShowNumber(QRect(mapToGlobal(QPoint(0, 0)), size()), digits, noChannel);
}

void CKelvoViewPlayer::OnVideoOutput(bool present)
{
    m_videoPresent = present;
    UpdateSurface();
    update();
}

void CKelvoViewPlayer::UpdateSurface()
{
    // The engine's window is shown only while it has a picture: otherwise the view's own pictures
    // and the busy animation are what is seen, and they could not be drawn over a native window.
    const bool shown = m_videoPresent && !m_busy;
    m_surface->SetVideoShown(shown);
    m_surface->setVisible(shown);
}

bool CKelvoViewPlayer::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
        // The icon must follow the top-level window, which moves without this view moving.
        if (window() != m_watchedWindow) {
            if (m_watchedWindow) {
                m_watchedWindow->removeEventFilter(this);
            }
            m_watchedWindow = window();
            if (m_watchedWindow != this) {
                m_watchedWindow->installEventFilter(this);
            }
        }
        break;
    case QEvent::Move:
        CentreIcon();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool CKelvoViewPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_caption && event->type() == QEvent::Resize) {
        PlaceCaptionItems();
    } else if (watched == m_watchedWindow &&
               (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        CentreIcon();
    }
    // The base result is returned, so filtered events still reach their targets.
    return QWidget::eventFilter(watched, event);
}

void CKelvoViewPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutView();
}

void CKelvoViewPlayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_frame.PaintBorders(p);
    // Clipped so the background cannot paint over the frame borders.
    p.setClipRect(contentsRect());
    DrawBackground(p);
    DrawOverlay(p);
}

void CKelvoViewPlayer::DrawBackground(QPainter& p) const
{
    const QRect client = contentsRect();
    const CKelvoRes& res = KelvoRes();
    p.fillRect(client, res.colorBlack);
    // The radio picture shows only while a radio service is actually playing; FillSource crops it
    // so the stretch keeps its proportions.
    if (m_mediaType == kMediaRadio && m_player.IsPlaying()) {
        const CNxImages& radio = res.imgPlayerRadio;
        radio.Draw(p, client, 0, CNxImages::HAlign::Stretch, CNxImages::VAlign::Stretch,
                   FillSource(radio.FrameSize(), client.size()));
        return;
    }
    res.imgPlayerIdle.Draw(p, client, 0, CNxImages::HAlign::Centre, CNxImages::VAlign::Centre);
}

void CKelvoViewPlayer::DrawOverlay(QPainter& p) const
{
    if (!m_busy) {
        return;
    }
    m_busyImages.Draw(p, m_busyRect, m_busyFrame, CNxImages::HAlign::Stretch, CNxImages::VAlign::Stretch);
    if (m_textRect.isNull()) {
        return;
    }
    // The loading text is drawn at 10 points in the Arial family.
    QFont font(CKelvoRes::ArialFamily());
    font.setPointSize(10);
    p.setFont(font);
    p.setPen(KelvoRes().colorBusyText);
    p.drawText(m_textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_busyText);
}

void CKelvoViewPlayer::timerEvent(QTimerEvent* event)
{
    // Other timers go to the base class.
    if (event->timerId() != m_busyTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Frames cycle 0..11, one every 100 ms, for a 1.2-second loop.
    m_busyFrame = (m_busyFrame + 1) % kBusyFrames;
    // Only the animation and text area are repainted.
    update(m_busyRect.united(m_textRect));
}

void CKelvoViewPlayer::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Other buttons' double clicks are ignored and go on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    TogglePause();
    emit videoDoubleClicked();
}
