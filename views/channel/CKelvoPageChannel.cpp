/*
 * The channel page owns a CChannelRows that holds the media type, sort mode, group, search text
 * and the resulting service keys. The widgets only edit that state and then ask for a refill. Each
 * change follows the same order: update m_rows, call FillGroups where the group list depends on
 * the change, then FillList, which hands new keys to the list box and emits rowsChanged only when
 * the rows report a change. OnBeginUpdate and OnEndUpdate bracket database changes by freezing
 * repaints and putting the list in updating mode, and RefreshContent rebuilds after a reload.
 * Layout derives every child's geometry and the painted header, border and search-box rectangles
 * from the page size.
 */
#include "views/channel/CKelvoPageChannel.h"

#include "commands/CMainFrameMessages.h"
#include "commands/KelvoCommandIds.h"
#include "model/CQuarnDataModel.h"
#include "player/CPlaybackState.h"
#include "res/CStringTable.h"
#include "ui/CKelvoButton.h"
#include "ui/CKelvoComboBox.h"
#include "ui/CKelvoEdit.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "ui/KelvoImageTable.h"
#include "views/channel/CKelvoChannelListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {
// The height of the sort box. The group box takes the same height, and the search box and list are
// placed below it.
constexpr int kSortHeight = 21;

// Both media buttons are radio-kind buttons in group 1. Their checked state is still set
// explicitly by CheckMediaButtons.
CKelvoButton* MediaButton(QWidget* parent, int id, int stringId, int imageId)
{
    auto* b = new CKelvoButton(parent, id);
    b->SetKind(CPngButton::Kind::Radio);
    b->SetGroup(1);
    // Left and Right step channels in the player; a focused radio pair would take them to flip
    // between TV and Radio as well.
    b->setFocusPolicy(Qt::NoFocus);
    b->SetImage(imageId, 3);
    b->SetText(CStringTable::Get(stringId));
    const CKelvoRes& res = KelvoRes();
    b->SetTextColours(res.colorWhite, res.colorWhite, res.colorMediaHot, res.colorImageButtonDisabled,
                      res.colorMediaPressedHot);
    return b;
}
} // namespace

CKelvoPageChannel::CKelvoPageChannel(const CQuarnDataModel& db, CMainFrameMessages& messages, QWidget* parent)
    : CKelvoBaseWnd(parent), m_db(db), m_messages(messages), m_rows(db)
{
    setObjectName(QStringLiteral("PageChannel"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // CreateChildren must run first, because the lines below dereference the children it creates.
    CreateChildren();
    m_search->setObjectName(QStringLiteral("channelSearch"));
    m_tv->setObjectName(QStringLiteral("channelTv"));
    m_radio->setObjectName(QStringLiteral("channelRadio"));
    m_refresh->setObjectName(QStringLiteral("channelRefresh"));
    m_dock->setObjectName(QStringLiteral("channelDock"));
    m_grid->setObjectName(QStringLiteral("channelGuideGrid"));
    m_sort->setAccessibleName(CStringTable::Get(CStringTable::IDS_ACC_SORT));
    m_group->setAccessibleName(CStringTable::Get(CStringTable::IDS_ACC_GROUP));
    m_search->setAccessibleName(CStringTable::Get(CStringTable::IDS_ACC_SEARCH));
    m_list->setAccessibleName(CStringTable::Get(CStringTable::IDS_ACC_CHANNEL_LIST));
}

bool CKelvoPageChannel::CreateChildren()
{
    // Once the list exists, a second call creates nothing again.
    if (m_list) {
        return true;
    }
    using namespace Kelvo;
    m_tv = MediaButton(this, ID_CHANNEL_TV, CStringTable::IDS_TV, IDB_TV);
    m_radio = MediaButton(this, ID_CHANNEL_RADIO, CStringTable::IDS_RADIO, IDB_RADIO);
    // The buttons sit at fixed spots in the header, 70 pixels apart.
    m_tv->move(4, 1);
    m_radio->move(74, 1);

    m_refresh = new CKelvoButton(this, ID_CHANNEL_REFRESH);
    m_refresh->SetImage(IDB_REFRESH, 3);
    m_refresh->SetText(CStringTable::Get(CStringTable::IDS_REFRESH));
    m_refresh->SetTextAlignment(CPngButton::AlignRight);
    m_refresh->SetMargins(QMargins(0, 0, 25, 0));

    // The guide across the channels of this list.
    m_grid = new CNxButton(this, ID_SHOW_GRID);
    m_grid->SetImage(IDB_GUIDE, IDB_GUIDE_HOT);
    m_grid->SetTransparent(true);
    m_grid->SetFlatBorderless(true);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setToolTip(CStringTable::Get(CStringTable::IDS_CMD_GUIDE_GRID));
    m_grid->SizeToContent();

    m_dock = new CKelvoButton(this, ID_CHANNEL_DOCK);
    m_dock->SetImage(IDB_CLOSE, 3);
    m_dock->hide();

    m_sort = new CKelvoComboBox(this, ID_CHANNEL_SORT);
    m_sort->addItem(CStringTable::Get(CStringTable::IDS_SORT_ALPHABETIC));
    m_sort->addItem(CStringTable::Get(CStringTable::IDS_SORT_NUMERIC));
    m_sort->addItem(CStringTable::Get(CStringTable::IDS_SORT_GROUP));
    // The item order must match the sort mode values, since this index is compared with and passed
    // straight to CChannelRows' sort mode.
    m_sort->setCurrentIndex(m_rows.SortMode());

    m_group = new CKelvoComboBox(this, ID_CHANNEL_GROUP);
    // The group box starts disabled; FillGroups enables it only in group sort mode.
    m_group->setEnabled(false);
    for (CKelvoComboBox* box : {m_sort, m_group}) {
        // Each box keeps its own selected background and text colour, but gets the list's
        // background colour.
        box->SetColours(box->SelectedBackground(), KelvoRes().colorListBack, box->TextColour());
    }

    m_search = new CKelvoEdit(this, ID_CHANNEL_SEARCH);
    m_search->SetTextColour(KelvoRes().colorText);
    m_search->SetBackgroundBrush(KelvoRes().colorListBack);
    m_search->setFrame(false);
    if (KelvoRes().IsLoaded()) {
        m_search->setFont(KelvoRes().fontBold14);
    }
    m_search->setText(m_rows.SearchText());
    // The filter catches Escape in the search edit; see eventFilter.
    m_search->installEventFilter(this);

    m_list = new CKelvoChannelListBox(m_db, m_rows, m_messages, this);
    m_list->setObjectName(QStringLiteral("ChannelList"));
    // Runs after m_tv and m_radio exist and m_rows holds its media type.
    CheckMediaButtons();

    connect(m_tv, &CPngButton::clicked, this, [this] { OnMediaButton(0); });
    connect(m_radio, &CPngButton::clicked, this, [this] { OnMediaButton(1); });
    connect(m_sort, &QComboBox::activated, this, &CKelvoPageChannel::OnSortActivated);
    connect(m_group, &QComboBox::activated, this, &CKelvoPageChannel::OnGroupActivated);
    connect(m_search, &QLineEdit::textChanged, this, &CKelvoPageChannel::OnSearchChanged);
    connect(m_list, &CNxListBox::itemDoubleClicked, this, &CKelvoPageChannel::OnDoubleClick);
    // Layout returns early while m_list is null, so this is its first real run.
    Layout();
    return true;
}

void CKelvoPageChannel::SetMediaType(int type)
{
    // Any value other than 0 or 1 falls back to TV; for example, 5 becomes 0.
    if (type != 0 && type != 1) {
        type = 0;
    }
    // For the same type, only the buttons are re-checked and nothing is refilled.
    if (type == m_rows.MediaType()) {
        CheckMediaButtons();
        return;
    }
    m_rows.SetMediaType(type);
    CheckMediaButtons();
    // The group index is reset because the group list is rebuilt for the new media type.
    FillGroups(true);
    FillList();
}

void CKelvoPageChannel::CheckMediaButtons()
{
    m_tv->SetChecked(m_rows.MediaType() == 0);
    m_radio->SetChecked(m_rows.MediaType() == 1);
}

void CKelvoPageChannel::Follow(const CPlaybackState& now)
{
    // The new key is set first, so that ShowStreamedRow repaints the old row and scrolls to the
    // new one with the current value.
    connect(&now, &CPlaybackState::streamingServiceChanged, this, [this](int previous, int current) {
        SetStreamingService(current);
        ShowStreamedRow(previous);
    });
}

void CKelvoPageChannel::SetStreamingService(int key)
{
    m_list->SetStreamingService(key);
}

void CKelvoPageChannel::ShowStreamedRow(int previousKey)
{
    m_list->ShowStreamedRow(previousKey);
}

void CKelvoPageChannel::SetFloating(bool floating)
{
    m_floating = floating;
    // While floating, the guide buttons stop working and the dock button appears.
    m_list->SetGuideButtonsEnabled(!floating);
    m_dock->setVisible(floating);
    if (floating && isHidden()) {
        show();
    }
    // The page always fills its parent, docked or floating.
    if (parentWidget()) {
        setGeometry(parentWidget()->rect());
    }
    Layout();
}

void CKelvoPageChannel::OnBeginUpdate()
{
    // Repaints stop and the list enters updating mode, so it reads no service records while the
    // database may change.
    m_group->setUpdatesEnabled(false);
    m_list->setUpdatesEnabled(false);
    m_list->SetUpdating(true);
}

void CKelvoPageChannel::OnEndUpdate()
{
    // Updating mode ends before repaints resume, so the forced update() draws rows that look their
    // services up again.
    m_list->SetUpdating(false);
    m_group->setUpdatesEnabled(true);
    m_list->setUpdatesEnabled(true);
    m_group->update();
    m_list->update();
}

void CKelvoPageChannel::RefreshContent()
{
    FillGroups(false);
    FillList();
    // -1 means there is no old row to repaint; only the streamed row is scrolled into view.
    m_list->ShowStreamedRow(-1);
}

void CKelvoPageChannel::FillGroups(bool resetIndex)
{
    // The previous state is restored at the end, so a call inside the OnBeginUpdate bracket leaves
    // the box frozen.
    const bool updates = m_group->updatesEnabled();
    m_group->setUpdatesEnabled(false);
    m_rows.FillGroups(resetIndex);
    // Blocks the box's signals until the function returns, so clearing and refilling it do not
    // report index changes.
    const QSignalBlocker quiet(m_group);
    m_group->clear();
    const auto& entries = m_rows.GroupEntries();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        m_group->addItem(m_rows.GroupName(i), entries[static_cast<size_t>(i)]);
    }
    const bool groupMode = m_rows.SortMode() == CChannelRows::Group;
    // Outside group mode no entry is selected (-1) and the box is disabled.
    m_group->setCurrentIndex(groupMode ? m_rows.GroupIndex() : -1);
    m_group->setEnabled(groupMode);
    m_group->setUpdatesEnabled(updates);
    m_group->update();
}

void CKelvoPageChannel::FillList()
{
    // Only a reported change resets the list's selection and scroll position and emits
    // rowsChanged.
    if (m_rows.FillList()) {
        m_list->RowsRefilled();
        emit rowsChanged();
    }
}

void CKelvoPageChannel::OnMediaButton(int type)
{
    // mediaTypeChanged is emitted only for a real change made by the user. SetMediaType called
    // from outside never emits it.
    const int before = m_rows.MediaType();
    SetMediaType(type);
    if (m_rows.MediaType() != before) {
        emit mediaTypeChanged(m_rows.MediaType());
    }
}

void CKelvoPageChannel::OnSortActivated(int index)
{
    // CChannelRows::Group is the highest mode, so an index past it, a negative index or the
    // current mode is ignored.
    if (index < 0 || index > CChannelRows::Group || index == m_rows.SortMode()) {
        return;
    }
    m_rows.SetSortMode(index);
    // The group index is kept, but the group box is re-enabled or disabled to match the new mode.
    FillGroups(false);
    FillList();
    m_list->setFocus();
}

void CKelvoPageChannel::OnGroupActivated(int index)
{
    if (index < 0) {
        return;
    }
    m_rows.SetGroupIndex(index);
    FillList();
    m_list->setFocus();
}

void CKelvoPageChannel::OnSearchChanged(const QString& text)
{
    // Each edit refilters the rows at once, including the clear done by Escape.
    m_rows.SetSearchText(text);
    FillList();
}

void CKelvoPageChannel::OnDoubleClick()
{
    // During a box operation no record is looked up, so a double-click does nothing.
    if (m_list->IsUpdating()) {
        return;
    }
    // If the selected row's key names no service, FindService returns null and nothing happens.
    const int key = m_list->KeyAt(m_list->GetCurSel());
    const CServiceElement* service = m_db.FindService(key);
    if (!service) {
        return;
    }
    if (!service->streamingPossible) {
        // A service that cannot be streamed: bring those that can to the top (or back).
        m_rows.ToggleStreamableFirst();
        FillList();
        return;
    }
    // A streamable service is handed to the frame to play.
    emit m_messages.playService(key);
}

bool CKelvoPageChannel::eventFilter(QObject* watched, QEvent* event)
{
    // Escape clears the search; through textChanged this refills the list. The key is consumed, so
    // Escape goes no further.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_search->clear();
        return true;
    }
    return CKelvoBaseWnd::eventFilter(watched, event);
}

void CKelvoPageChannel::mousePressEvent(QMouseEvent* event)
{
    CKelvoBaseWnd::mousePressEvent(event);
    // Only a left-button press on the floating page starts a move.
    if (!m_floating || event->button() != Qt::LeftButton) {
        return;
    }
    // The popup has no caption of its own: it is dragged by the page's background.
    if (QWindow* handle = window()->windowHandle()) {
        // The system moves the whole popup window for as long as the button is held.
        handle->startSystemMove();
    }
    m_list->setFocus();
}

void CKelvoPageChannel::resizeEvent(QResizeEvent* event)
{
    CKelvoBaseWnd::resizeEvent(event);
    Layout();
}

void CKelvoPageChannel::Layout()
{
    if (!m_list) {
        return;
    }
    const int w = width();
    const int h = height();
    m_dock->move(w - 32, 6);
    // When floating, Refresh moves 32 pixels further left (131 − 99), which frees the strip where
    // the dock button sits at w − 32.
    m_refresh->move(m_floating ? w - 131 : w - 99, 0);
    // The grid button sits 8 pixels left of Refresh and is centred vertically in the 38-pixel
    // header.
    m_grid->move(m_refresh->x() - m_grid->width() - 8, (kHeaderHeight - m_grid->height()) / 2);
    m_header = QRect(0, 0, w, kHeaderHeight);
    m_bottom = QRect(0, h - kBottomHeight, w, kBottomHeight);
    m_leftBorder = QRect(0, kHeaderHeight, kBorderWidth, qMax(0, h - kBottomHeight - kHeaderHeight));
    m_rightBorder = m_leftBorder.translated(w - kBorderWidth, 0);
    m_sort->setGeometry(5, kHeaderHeight, 137, kSortHeight);
    // With the 21-pixel sort box, m = 38 + 21 = 59: the bottom of the sort and group boxes.
    const int m = kHeaderHeight + m_sort->height();
    // The group box runs from x 143 to 5 pixels short of the right edge, as tall as the sort box.
    m_group->setGeometry(143, kHeaderHeight, qMax(0, w - 5 - 143), m - kHeaderHeight);
    // The search box is 28 pixels tall, starting 1 pixel below m. The list then starts at m + 30;
    // with h = 400 it gets 400 − 9 − 89 = 302 pixels.
    m_searchBox = QRect(5, m + 1, qMax(0, w - 10), 28);
    // The edit sits right of the magnifier glass, inside the box's dark face.
    m_search->setGeometry(m_searchBox.adjusted(40, 4, -4, -4));
    m_list->setGeometry(5, m + 30, qMax(0, w - 10), qMax(0, h - kBottomHeight - (m + 30)));
}

void CKelvoPageChannel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background is painted before the frame, so the border and search-box images are drawn on
    // top of it.
    PaintBackground(p);
    PaintFrame(p);
}

void CKelvoPageChannel::PaintBackground(QPainter& p) const
{
    // The full fill is required because the page is marked WA_OpaquePaintEvent, so Qt does not
    // clear it first.
    p.fillRect(rect(), KelvoRes().colorListBack);
    KelvoRes().imgBarDark38.Draw3Slice(p, m_header, CNxImages::VAlign::Top);
    KelvoRes().imgFrameBottom.Draw3Slice(p, m_bottom, CNxImages::VAlign::Top);
}

void CKelvoPageChannel::PaintFrame(QPainter& p) const
{
    using A = CNxImages;
    // The side borders stretch over the height between header and bottom, which Layout clamps at
    // zero.
    KelvoRes().imgFrameLeft.Draw(p, m_leftBorder, 0, A::HAlign::Stretch, A::VAlign::Stretch);
    KelvoRes().imgFrameRight.Draw(p, m_rightBorder, 0, A::HAlign::Stretch, A::VAlign::Stretch);
    KelvoRes().imgSearchBox.Draw3Slice(p, m_searchBox, A::VAlign::Top);
}
