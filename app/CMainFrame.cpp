/*
 * Builds the frameless main window: caption, side and bottom bars, two left pages, and the views
 * registered by index. It wires the box controller, playback controller, guide store and loader,
 * and the message hub to them. LoadFrame must follow construction and keeps an order: children
 * first, because the connection, overlay and remote steps use them. Every mode change follows one
 * path: a UiState snapshot goes to CUiModeTable, and Apply then sets bar visibility, docks the
 * bars, switches the view and refreshes command states. While a box operation runs, the window is
 * disabled and a close request waits until the update ends.
 */
#include "app/CMainFrame.h"

#include "app/CBoxController.h"
#include "app/CBoxPresence.h"
#include "app/CChannelPopup.h"
#include "app/CKelvoCommandTable.h"
#include "app/CKelvoMessageBox.h"
#include "app/CPlaybackController.h"
#include "app/CScheduleFlow.h"
#include "app/CViewRegistry.h"
#include "app/bars/CKelvoLeftBar.h"
#include "app/bars/CKelvoWindowHandler.h"
#include "app/bars/CMainFrameCaptionBar.h"
#include "app/bars/CMiniFrameCaptionBar.h"
#include "app/bars/CViewCaptionBar.h"
#include "app/bars/KelvoDockLayout.h"
#include "app/settings/CKelvoAppState.h"
#include "app/settings/CKelvoConnection.h"
#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "model/CGuideStore.h"
#include "model/CQuarnDataModel.h"
#include "player/CKelvoControlBar.h"
#include "player/CKelvoOverlayManager.h"
#include "player/CKelvoSATInfoBar.h"
#include "player/CKelvoTrackMenu.h"
#include "player/CKelvoViewPlayer.h"
#include "player/CMediaPlayer.h"
#include "player/CPlaybackState.h"
#include "protocol/CGuideLoader.h"
#include "rcu/CKelvoRCUWindow.h"
#include "rcu/KelvoRCU.h"
#include "res/CStringTable.h"
#include "views/channel/CKelvoDlgChannelInfo.h"
#include "views/channel/CKelvoPageChannel.h"
#include "views/grid/CKelvoGuideGrid.h"
#include "views/grid/CKelvoViewGuideGrid.h"
#include "views/grid/CKelvoViewGuideSearch.h"
#include "views/grid/CKelvoViewNowNext.h"
#include "views/guide/CKelvoViewEPG.h"
#include "views/schedule/CKelvoPageSchedule.h"
#include "views/schedule/CKelvoViewSchedule.h"
#include "views/schedule/CKelvoViewScheduleEdit.h"
#include "views/settings/CKelvoViewSetting.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

using namespace Kelvo;

CMainFrame::CMainFrame(IKelvoApplication& app)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_app(app), m_state(app.State()),
      m_box(app.Box()), m_playback(app.Playback())
{
    // The application owns the frame through a unique_ptr, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    m_messages = new CMainFrameMessages(this);
    // Created here rather than in LoadFrame because ConnectMessages and the mode changes already
    // use the command table.
    m_commands = new CKelvoCommandTable(this);
}

CMainFrame::~CMainFrame()
{
    // Stopping the player before its window goes; the box is told to stop only when it streams.
    m_app.MediaPlayer().Stop();
    // A negative streamingService means nothing streams, so the box is not asked to stop.
    if (m_state.streamingService >= 0)
        m_box.QuickStopStreaming();
}

bool CMainFrame::LoadFrame()
{
    // ConnectMessages relies on the schedule flow and bars made in CreateChildren. CreateOverlays
    // and CreateRemote need m_window, which is made just after these four calls.
    CreateChildren();
    ConnectMessages();
    ConnectController();
    ConnectGuideAcross();

    m_window = new CKelvoWindowHandler(this);
    m_window->CreateGlowWindows(8, false);
    CreateOverlays();
    CreateRemote();
    m_playback.ApplyStoredAudio();
    // Only the frame and the channel popup's window route keys through the table. A null window is
    // not the popup's even if Window() returns null.
    m_commands->SetOwnWindows([this](const QWidget* window) {
        return window == this || (window && window == m_channelPopup->Window());
    });

    SetDisplayMode(m_state.displayMode == 1);
    // Without a configured box, the start-up trigger replaces the stored mode's layout.
    if (!m_state.boxConfigured)
        ApplyTrigger(UiTrigger::StartUnconfigured);
    // Runs last so that every focusable child exists when the tab chain is built.
    ApplyReadingOrder();
    return true;
}

void CMainFrame::ApplyReadingOrder()
{
    // Tab follows the window as it reads: the caption, the left page, the view with its caption,
    // then the control bar. Creation order would put the control bar before the channel list.
    const auto within = [](const QWidget* w, const QWidget* area) { return area && area->isAncestorOf(w); };
    const QWidget* before[] = {m_mainCaption, m_miniCaption, m_leftBar, m_viewCaption};
    const QWidget* after[] = {m_controlBar, m_satBar};
    std::vector<QWidget*> order;
    const QList<QWidget*> all = findChildren<QWidget*>();
    // take appends, in findChildren order, each widget that belongs to this window and takes focus
    // by any means, if it passes the test.
    const auto take = [&](const std::function<bool(const QWidget*)>& in) {
        for (QWidget* w : all) {
            // Click-focus widgets too: a radio group moves its tab stop to whichever is checked.
            if (w->window() == this && w->focusPolicy() != Qt::NoFocus && in(w))
                order.push_back(w);
        }
    };
    // Three passes: the areas before the view in listed order, then every widget outside all six
    // areas (the views), then the bars after it.
    for (const QWidget* area : before)
        take([&](const QWidget* w) { return within(w, area); });
    take([&](const QWidget* w) {
        return std::none_of(std::begin(before), std::end(before),
                            [&](const QWidget* a) { return within(w, a); }) &&
               std::none_of(std::begin(after), std::end(after),
                            [&](const QWidget* a) { return within(w, a); });
    });
    for (const QWidget* area : after)
        take([&](const QWidget* w) { return within(w, area); });
    // n widgets are chained with n-1 setTabOrder calls. With zero or one widget, nothing changes.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void CMainFrame::CreateRemote()
{
    m_remote = CreateRCU(this);
    // When the remote is not a CKelvoRCUWindow, it stays in m_remote for ToggleRemote but gets no
    // attach wiring and is not given to the window handler.
    auto* rcu = qobject_cast<CKelvoRCUWindow*>(m_remote.data());
    if (!rcu)
        return;
    connect(rcu, &CKelvoRCUWindow::attached, m_window, &CKelvoWindowHandler::SetRemoteAttached);
    // Snapping the frame against the remote attaches it as its own button would.
    connect(m_window, &CKelvoWindowHandler::remoteAttachedChanged, rcu, &CKelvoRCUWindow::SetAttached);
    m_window->SetRemoteWindow(m_remote);
}

void CMainFrame::CreateChildren()
{
    const CQuarnDataModel& db = m_app.Database();
    m_mainCaption = new CMainFrameCaptionBar(this);
    m_miniCaption = new CMiniFrameCaptionBar(this);
    m_leftBar = new CKelvoLeftBar(this);
    m_satBar = new CKelvoSATInfoBar(db, this);
    m_controlBar = new CKelvoControlBar(db, *m_messages, this);
    m_viewCaption = new CViewCaptionBar(this);
    // The list hidden wholesale by SetFullScreen.
    m_bars = {m_mainCaption, m_miniCaption, m_leftBar, m_satBar, m_controlBar, m_viewCaption};
    m_miniCaption->hide();

    // Reads the box clock at each call, so the pages and views always see the box's present time.
    auto boxTime = [this] { return m_box.BoxTime(); };
    m_channelPage = new CKelvoPageChannel(db, *m_messages, m_leftBar);
    m_schedulePage = new CKelvoPageSchedule(db, *m_messages, boxTime, m_leftBar);
    m_leftBar->AddPage(m_channelPage);
    m_leftBar->AddPage(m_schedulePage);

    m_viewRegistry = new CViewRegistry(*m_viewCaption, this);
    CViewRegistry& views = *m_viewRegistry;
    // Add returns the typed view. The View* indices are the ones SwitchView and CurrentView use.
    m_player = views.Add(ViewPlayer, new CKelvoViewPlayer(db, *m_messages, m_app.MediaPlayer(), this));
    m_setting = views.Add(ViewSetting, new CKelvoViewSetting(*m_messages, this));
    m_setting->SetDiscoveryScope(m_app.Discovery());
    m_schedule = views.Add(ViewSchedule, new CKelvoViewSchedule(db, *m_messages, this));
    m_scheduleEdit = views.Add(ViewScheduleEdit, new CKelvoViewScheduleEdit(db, *m_messages, boxTime, this));
    m_guide = views.Add(ViewGuide, new CKelvoViewEPG(db, *m_messages, boxTime, this));
    const CGuideStore& guides = m_app.GuideStore();
    m_grid = views.Add(ViewGuideGrid, new CKelvoViewGuideGrid(db, guides, *m_messages, boxTime, this));
    m_nowNext = views.Add(ViewNowNext, new CKelvoViewNowNext(db, guides, *m_messages, boxTime, this));
    m_search = views.Add(ViewGuideSearch, new CKelvoViewGuideSearch(db, guides, *m_messages, boxTime, this));
    for (CKelvoView* part :
         std::initializer_list<CKelvoView*>{m_channelPage, m_schedulePage, m_controlBar, m_satBar})
        views.AddPart(part);
    // The schedule flow gets the guide view, the schedule view and edit form, the schedule page,
    // and two callbacks into this frame: one to apply a trigger and one to set a mode.
    m_schedules = new CScheduleFlow({*m_guide, *m_schedule, *m_scheduleEdit, *m_schedulePage},
                                    {[this](UiTrigger t) { return ApplyTrigger(t); },
                                     [this](int mode, int view) { SetUiMode(mode, view); }},
                                    m_box, m_state, this);
    // Built after the channel page and left bar, which it takes by reference.
    m_channelPopup = std::make_unique<CChannelPopup>(*m_channelPage, *m_leftBar, *this);

    m_player->SetMediaType(m_state.mediaType);
    m_channelPage->SetMediaType(m_state.mediaType);
    connect(m_viewRegistry, &CViewRegistry::currentChanged, this, &CMainFrame::OnViewChanged);
    SwitchView(ViewPlayer);
}

void CMainFrame::ConnectGuideAcross()
{
    CGuideStore& store = m_app.GuideStore();
    CGuideLoader& loader = m_app.GuideLoader();
    CKelvoGuideGrid* grid = m_grid->Grid();
    connect(&store, &CGuideStore::guideChanged, grid, &CKelvoGuideGrid::OnGuideChanged);
    connect(&store, &CGuideStore::guideChanged, m_nowNext, &CKelvoViewNowNext::OnGuideChanged);
    connect(&store, &CGuideStore::guideChanged, m_search, &CKelvoViewGuideSearch::OnGuideChanged);
    connect(&store, &CGuideStore::cleared, m_grid, &CKelvoViewGuideGrid::RefreshContent);
    connect(&store, &CGuideStore::cleared, m_nowNext, &CKelvoViewNowNext::RefreshContent);
    connect(&store, &CGuideStore::cleared, m_search, &CKelvoViewGuideSearch::RefreshContent);
    // Any change to the box's schedules re-marks the grid and the search results.
    connect(&m_box, &CBoxController::schedulesChanged, grid, &CKelvoGuideGrid::RefreshMarks);
    connect(&m_box, &CBoxController::schedulesChanged, m_search, &CKelvoViewGuideSearch::RefreshMarks);
    // The loader asks for the rows on screen first, and again as the user scrolls.
    connect(grid, &CKelvoGuideGrid::visibleChanged, &loader, &CGuideLoader::SetVisible);
    connect(&loader, &CGuideLoader::progress, grid, &CKelvoGuideGrid::SetLoadProgress);
    // Runs now and again on every rowsChanged, so the grid, now/next and loader always share the
    // channel page's key list.
    connect(m_channelPage, &CKelvoPageChannel::rowsChanged, this, &CMainFrame::FollowChannelList);
    FollowChannelList();
}

void CMainFrame::FollowChannelList()
{
    const std::vector<int>& keys = m_channelPage->Rows().Keys();
    m_grid->Grid()->SetServices(keys);
    m_nowNext->SetServices(keys);
    m_app.GuideLoader().SetServices(keys);
    const CKelvoGuideGrid& grid = *m_grid->Grid();
    // After new keys arrive, the loader gets the grid's current top row and visible count, so the
    // rows on screen load first.
    m_app.GuideLoader().SetVisible(grid.TopRow(), grid.VisibleRows());
}

void CMainFrame::ShowGuideAcross(int view)
{
    // Any other view index is ignored.
    if (view != ViewGuideGrid && view != ViewNowNext && view != ViewGuideSearch)
        return;
    SetUiMode(ModeChannel, view);
    // After the mode change, whose reload may have waited: the loader starts from the list as it
    // is now.
    if (CurrentView() == view)
        m_app.GuideLoader().Start();
}

void CMainFrame::CreateOverlays()
{
    // In full screen the bars float over the picture as windows of their own: a child widget
    // painted over the engine's native window would not show.
    m_overlays = new CKelvoOverlayManager(m_player, this);
    // The control bar floats at the bottom edge, the mini caption at the top.
    m_overlays->SetOverlay(CKelvoOverlayManager::Edge::Bottom,
                           [this](bool on) { m_controlBar->ShowOverlay(on); });
    m_overlays->SetOverlay(CKelvoOverlayManager::Edge::Top,
                           [this](bool on) { m_miniCaption->ShowOverlay(on); });
    m_overlays->SetPlayingQuery([this] { return m_app.MediaPlayer().IsPlaying(); });
    connect(&m_playback, &CPlaybackController::pictureStarted, m_overlays,
            &CKelvoOverlayManager::RestartCursorTimer);
    // A floating bar that docks again makes the frame lay out once more, so it gets its strip
    // back.
    connect(m_controlBar, &CKelvoControlBar::docked, this, &CMainFrame::Layout);
    connect(m_miniCaption, &CMiniFrameCaptionBar::docked, this, &CMainFrame::Layout);
}

void CMainFrame::ConnectMessages()
{
    CMainFrameMessages& m = *m_messages;
    connect(&m, &CMainFrameMessages::playService, &m_playback, &CPlaybackController::SelectService);
    // The schedule flow attaches its own handlers to the same message hub.
    m_schedules->Connect(m);
    connect(&m, &CMainFrameMessages::setVolume, &m_playback, &CPlaybackController::SetVolume);
    connect(&m, &CMainFrameMessages::showChannelInfo, this, &CMainFrame::OnShowChannelInfo);

    const CPlaybackState& now = m_playback.Now();
    m_controlBar->Follow(now);
    m_satBar->Follow(now);
    m_player->Follow(now);
    m_channelPage->Follow(now);
    // A mute change makes the command rows re-read their enabled and checked states.
    connect(&now, &CPlaybackState::muteChanged, m_commands, &CKelvoCommandTable::UpdateStates);
    connect(&m_playback, &CPlaybackController::showPlayerView, this,
            [this] { ApplyTrigger(UiTrigger::PlayService); });
    connect(&m_playback, &CPlaybackController::numberChanged, m_player, &CKelvoViewPlayer::ShowNumber);
    connect(&m_playback, &CPlaybackController::notice, m_controlBar,
            [this](int id) { m_controlBar->ShowNotice(CStringTable::Get(id)); });
    // The media type is kept in app state so it persists, and it is passed on to the player view.
    connect(m_channelPage, &CKelvoPageChannel::mediaTypeChanged, this, [this](int type) {
        m_state.mediaType = type;
        m_player->SetMediaType(type);
    });
    // The caption's full-screen buttons go through the command table, so they run the same handler
    // as the key.
    connect(m_mainCaption, &CMainFrameCaptionBar::fullScreenRequested, this,
            [this] { m_commands->Trigger(ID_FULL_SCREEN); });
    connect(m_miniCaption, &CMiniFrameCaptionBar::fullScreenRequested, this,
            [this] { m_commands->Trigger(ID_FULL_SCREEN); });
}

void CMainFrame::ConnectController()
{
    connect(&m_box, &CBoxController::updateBegins, m_viewRegistry, &CViewRegistry::BeginUpdate);
    // A close deferred by closeEvent is queued once an update ends with the box idle.
    // singleShot(0) runs it after the current call stack has unwound.
    connect(&m_box, &CBoxController::updateEnds, this, [this] {
        m_viewRegistry->EndUpdate();
        if (m_closePending && !m_box.IsBusy())
            QTimer::singleShot(0, this, &QWidget::close);
    });
    // After a reload, the schedule flow updates before the views refresh their content.
    connect(&m_box, &CBoxController::reloaded, this, [this] {
        m_schedules->OnReloaded();
        m_viewRegistry->RefreshContent();
    });
    connect(&m_box, &CBoxController::busyChanged, this, &CMainFrame::OnBusyChanged);
    connect(&m_box, &CBoxController::failure, this, &CMainFrame::ShowFailure);
    connect(&m_app.Presence(), &CBoxPresence::offlineChanged, m_mainCaption,
            &CMainFrameCaptionBar::ShowOffline);
    connect(&m_app.Presence(), &CBoxPresence::offlineChanged, m_miniCaption,
            &CMiniFrameCaptionBar::ShowOffline);
}

void CMainFrame::ShowFailure(const QString& caption, const QString& text)
{
    CKelvoMessageBox::Show(this, caption, text);
}

void CMainFrame::OnBusyChanged(bool busy)
{
    // The remote window is a top-level window of its own and stays usable: keys go out even
    // while a reload waits.
    // Disabling the window takes the keyboard focus away; it comes back where it was, or to the
    // view when the operation hid that control.
    if (busy)
        m_focusBeforeBusy = focusWidget();
    setEnabled(!busy);
    if (busy) {
        // Each busy=true pushes a wait cursor, which the next busy=false pops.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    QWidget* back = m_focusBeforeBusy;
    m_focusBeforeBusy = nullptr;
    // If the remembered widget is hidden or disabled, focus goes to the current view instead.
    if (back == nullptr || !back->isVisible() || !back->isEnabled())
        back = m_viewRegistry->CurrentWidget();
    if (back != nullptr && focusWidget() != back)
        back->setFocus(Qt::OtherFocusReason);
}

Kelvo::CUiState CMainFrame::UiState() const
{
    // A snapshot of the state that CUiModeTable reads to compute the next layout.
    CUiState s;
    s.uiMode = m_state.uiMode;
    s.displayMode = m_state.displayMode;
    s.currentView = CurrentView();
    s.boxConfigured = m_state.boxConfigured;
    s.fullScreen = m_state.fullScreen;
    s.scheduleSelectionOpensEdit = m_schedulePage->SelectionOpensEditForm();
    return s;
}

void CMainFrame::Apply(const CUiLayout& layout)
{
    m_state.uiMode = layout.uiMode;
    m_state.displayMode = layout.displayMode;
    if (layout.dockPopup)
        m_channelPopup->Dock();
    // When keepBars is set, bar visibility and the control bar's display mode stay untouched.
    if (!layout.keepBars) {
        m_mainCaption->setVisible(layout.mainCaption);
        m_miniCaption->setVisible(layout.miniCaption);
        m_viewCaption->setVisible(layout.viewCaption);
        m_leftBar->ShowPage(layout.leftPage == LeftPage::Schedule ? static_cast<QWidget*>(m_schedulePage)
                                                                  : static_cast<QWidget*>(m_channelPage));
        m_leftBar->setVisible(layout.leftBar);
        m_satBar->setVisible(layout.satBar);
        m_controlBar->setVisible(layout.controlBar);
        m_controlBar->SetDisplayMode(layout.displayMode);
    }
    // The minimum size and docking come before the view switch, and command states are refreshed
    // after it, so the enabled states match the new view.
    UpdateMinimumSize();
    Layout();
    SwitchView(layout.view);
    m_commands->UpdateStates();
    // Last: the reload waits in a nested loop, and what paints meanwhile is the new mode.
    if (layout.refresh)
        RefreshFromBox();
}

CUiLayout CMainFrame::ApplyTrigger(UiTrigger trigger)
{
    if (trigger == UiTrigger::DisplayNormal) {
        // Leaving the mini player gives the window at least the normal mode's size.
        const QSize min = kMinimumNormal;
        // Each dimension is raised separately: only a side below kMinimumNormal grows, and the
        // other keeps its size.
        if (width() < min.width() || height() < min.height())
            resize(std::max(width(), min.width()), std::max(height(), min.height()));
    }
    // The layout is computed from the state before Apply changes it.
    const CUiLayout layout = CUiModeTable::Apply(UiState(), trigger);
    Apply(layout);
    return layout;
}

void CMainFrame::SetUiMode(int mode, int index)
{
    Apply(CUiModeTable::SetUiMode(UiState(), mode, index));
}

void CMainFrame::OnViewChanged(int index)
{
    Layout();
    // Playback learns whether the player view is shown. Leaving that view cancels any step in
    // progress.
    m_playback.SetPlayerViewShown(index == ViewPlayer);
    if (index != ViewPlayer)
        m_playback.CancelStep();
    // The settings form is refilled from the current connection and state on each visit, so edits
    // left unsaved on an earlier visit are dropped.
    if (index == ViewSetting) {
        m_setting->LoadFromSettings(m_app.Connection().Value());
        m_setting->SetQuickStart(m_app.Connection().QuickStart());
        m_setting->SetKeepScreenOn(m_state.keepScreenOn);
        m_setting->SetLanguages(m_state.audioLanguages, m_state.subtitleLanguage);
        m_setting->SetLanguage(m_state.language);
        m_setting->SetBoxMac(m_state.boxMac);
    }
    m_commands->UpdateStates();
}

void CMainFrame::Layout()
{
    // A bar floating over the picture (full screen, the mini player's hover) takes no strip.
    using KelvoDockLayout::Edge;
    // A bar shown as an overlay is passed as null, so Dock gives it no strip.
    QWidget* miniCaption = m_miniCaption->IsOverlayShown() ? nullptr : m_miniCaption;
    QWidget* controlBar = m_controlBar->IsOverlayShown() ? nullptr : m_controlBar;
    // The strips are carved from the area inside the black border, and the current view gets what
    // is left.
    const QRect rest = KelvoDockLayout::Dock(contentsRect(), {{m_mainCaption, Edge::Top},
                                                              {miniCaption, Edge::Top},
                                                              {m_leftBar, Edge::Left},
                                                              {m_satBar, Edge::Bottom},
                                                              {controlBar, Edge::Bottom},
                                                              {m_viewCaption, Edge::Top}});
    if (QWidget* view = m_viewRegistry->CurrentWidget())
        view->setGeometry(rest);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CMainFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Only the ring between rect() and contentsRect() is painted. The inside is left to the
    // children.
    const QRegion border = QRegion(rect()) - QRegion(contentsRect());
    for (const QRect& r : border)
        p.drawRect(r);
}

void CMainFrame::wheelEvent(QWheelEvent* event)
{
    // Away from the player view, the wheel goes to the base class.
    if (CurrentView() != ViewPlayer)
        return QWidget::wheelEvent(event);
    // Each wheel event moves the volume by exactly one step, whatever its size: a delta of -240
    // lowers it by 1, and a delta of 0 raises it by 1.
    m_playback.SetVolume(m_state.volume + (event->angleDelta().y() < 0 ? -1 : 1));
    event->accept();
}

void CMainFrame::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Tab that came round to the frame goes on to the page's next control; handing it back to
    // the view would trap Tab there.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        // Tab or Backtab that reaches the frame moves on, in the same direction, to the next child
        // in the chain.
        focusNextPrevChild(event->reason() == Qt::TabFocusReason);
        return;
    }
    // Any other focus reason gives the focus to the current view.
    if (QWidget* view = m_viewRegistry->CurrentWidget())
        view->setFocus();
}

bool CMainFrame::IsWindowMaximized() const
{
    return m_window->IsMaximized();
}

bool CMainFrame::RefreshFromBox()
{
    // The reload includes the schedule flow's guide service.
    return m_box.Reload(m_schedules->GuideService());
}

void CMainFrame::ShowChannelPopup(bool show)
{
    if (show)
        m_channelPopup->Show();
    else
        m_channelPopup->Dock();
}

bool CMainFrame::IsChannelPopupShown() const
{
    return m_channelPopup->IsShown();
}

void CMainFrame::ToggleChannelPopup()
{
    // A floating popup docks. Otherwise it floats only in display mode 1 or in full screen; in any
    // other case nothing happens.
    if (m_channelPopup->IsFloating())
        ShowChannelPopup(false);
    else if (m_state.displayMode == 1 || m_state.fullScreen)
        ShowChannelPopup(true);
}

void CMainFrame::ToggleTrackMenu()
{
    // A second request closes the open menu. The menu deletes itself on close, so the visibility
    // check skips one that is closing.
    if (auto* open = findChild<CKelvoTrackMenu*>(); open != nullptr && open->isVisible()) {
        open->close();
        return;
    }
    auto* menu = new CKelvoTrackMenu(m_playback.Now(), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &CKelvoTrackMenu::audioChosen, &m_playback, &CPlaybackController::ChooseAudioTrack);
    connect(menu, &CKelvoTrackMenu::subtitleChosen, &m_playback, &CPlaybackController::ChooseSubtitleTrack);
    const QWidget* button = m_controlBar->Control(Kelvo::ID_TRACKS);
    // The menu is anchored at the Tracks button's top-left when that button is visible, and at the
    // frame's centre otherwise.
    const QPoint anchor = button != nullptr && button->isVisible() ? button->mapToGlobal(QPoint(0, 0))
                                                                   : mapToGlobal(rect().center());
    menu->PopupAbove(anchor);
}

void CMainFrame::ToggleRemote()
{
    if (!m_remote)
        return;
    if (m_remote->isVisible()) {
        m_remote->hide();
    } else {
        // Placed just right of the frame's outer edge, level with its top. Either way, focus
        // returns to the frame afterwards.
        m_remote->move(frameGeometry().right() + 1, frameGeometry().top());
        m_remote->show();
    }
    activateWindow();
    setFocus();
}

void CMainFrame::RefreshChannels()
{
    if (m_state.boxConfigured)
        RefreshFromBox();
    else
        ShowFailure(CStringTable::Get(CStringTable::IDS_STB_SETTING),
                    CStringTable::Get(CStringTable::IDS_NEED_STB_IP));
}

void CMainFrame::SaveSettings()
{
    // Acts only while the settings view is current.
    if (CurrentView() != ViewSetting)
        return;
    // Refused before anything changes: the stream plays on and the form keeps what was typed.
    if (const auto problem = m_setting->CheckInput()) {
        ShowFailure(CStringTable::Get(problem->captionId), CStringTable::Get(problem->textId));
        return;
    }
    // A running stream is stopped before the box is forgotten and the new connection applied.
    if (m_state.streamingService >= 0)
        m_playback.StopService();
    m_box.ForgetBox();
    m_app.Connection().Apply(m_setting->SaveToSettings(), m_setting->QuickStart());
    m_state.keepScreenOn = m_setting->KeepScreenOn();
    m_state.audioLanguages = m_setting->AudioLanguages();
    m_state.subtitleLanguage = m_setting->SubtitleLanguage();
    m_playback.ApplyLanguages();
    m_state.language = m_setting->Language();
    // An empty result keeps the stored MAC.
    if (const auto mac = m_setting->BoxMac())
        m_state.boxMac = *mac;
    // Saying "saved" when the file could not be written would lose the user's box at the next start
    // without a word.
    const bool saved = m_app.SaveSettings();
    // The outcome, saved or not, is reported through the same message box used for failures.
    ShowFailure(
        CStringTable::Get(CStringTable::IDS_SETTING_CAPTION),
        CStringTable::Get(saved ? CStringTable::IDS_SETTING_SAVED : CStringTable::IDS_SETTING_NOT_SAVED));
}

void CMainFrame::OnShowChannelInfo(int serviceKey)
{
    // Modal: exec blocks until the dialog closes.
    CKelvoDlgChannelInfo dlg(m_app.Database(), serviceKey, m_app.MediaPlayer(), this);
    dlg.exec();
}

void CMainFrame::SetFullScreen(bool on)
{
    m_state.fullScreen = on;
    if (on) {
        // Full screen forces the player view and hides all six bars. The layout then runs before
        // the window and overlays switch.
        SwitchView(ViewPlayer);
        for (QWidget* bar : m_bars)
            bar->hide();
        m_player->SetFullScreen(true);
        Layout();
        m_window->SetFullScreen(true);
        m_overlays->SetFullScreen(true);
        return;
    }
    // The floating bars dock before they are shown again as bars of the frame.
    m_overlays->SetFullScreen(false);
    m_player->SetFullScreen(false);
    m_window->SetFullScreen(false);
    (m_state.displayMode == 1 ? static_cast<QWidget*>(m_miniCaption) : m_mainCaption)->show();
    m_viewCaption->show();
    // SetDisplayMode then restores the remaining bars for the stored mode.
    SetDisplayMode(m_state.displayMode == 1);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_box.IsBusy()) {
        // The box operation under way waits in a nested loop further up the stack; closing now
        // would destroy what it returns to.
        m_closePending = true;
        // Ignored for now: updateEnds closes the window once the box is idle.
        event->ignore();
        return;
    }
    m_state.maximized = isMaximized();
    // The normal geometry is stored, so a window closed while maximized keeps its restored size
    // for the next start.
    m_state.SetWindowRect(m_window->NormalGeometry());
    m_app.SaveSettings();
    if (m_remote)
        m_remote->close();
    event->accept();
}
