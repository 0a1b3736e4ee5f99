/*
 * Builds the guide grid view: a CKelvoGuideGrid that fills the view, and caption controls for Now,
 * two hours earlier, a day picker and two hours later. The buttons and the picker drive the grid's
 * time window. The grid's startChanged signal moves the picker back to the day the grid shows, so
 * the two always agree. Box operations switch the grid into updating mode on begin, then switch it
 * back and reload it on end.
 */
#include "views/grid/CKelvoViewGuideGrid.h"

#include "commands/KelvoCommandIds.h"
#include "res/CStringTable.h"
#include "ui/CKelvoComboBox.h"
#include "ui/CKelvoRes.h"
#include "ui/CNxButton.h"
#include "views/grid/CKelvoGuideGrid.h"
#include "views/grid/KelvoGuideCaption.h"

#include <QDateTime>
#include <QSignalBlocker>

CKelvoViewGuideGrid::CKelvoViewGuideGrid(const CQuarnDataModel& db, const CGuideStore& store,
                                         CMainFrameMessages& messages, std::function<qint64()> boxTime,
                                         QWidget* parent)
    : CKelvoGuideAcrossView(db, store, std::move(boxTime), Kelvo::ID_SHOW_GRID,
                            QStringLiteral("GuideGridView"), parent)
{
    m_grid = new CKelvoGuideGrid(db, store, messages, m_boxTime, this);
    m_grid->setAccessibleName(CStringTable::Get(CStringTable::IDS_CMD_GUIDE_GRID));
    // Focus given to the view goes straight to the grid.
    setFocusProxy(m_grid);

    using KelvoGuideCaption::TextButton;
    m_now = TextButton(m_captionContent, Kelvo::ID_GRID_NOW, CStringTable::Get(CStringTable::IDS_GRID_NOW));
    m_earlier = TextButton(m_captionContent, Kelvo::ID_GRID_EARLIER, QStringLiteral("\u25C0 2h"));
    // Made in the order they stand, which is the order Tab takes.
    m_day = new CKelvoComboBox(m_captionContent, Kelvo::ID_GRID_DAY);
    m_day->setObjectName(QStringLiteral("GridDay"));
    m_later = TextButton(m_captionContent, Kelvo::ID_GRID_LATER, QStringLiteral("2h \u25B6"));
    m_day->SetColours(m_day->SelectedBackground(), KelvoRes().colorListBack, m_day->TextColour());
    // The picker takes focus only by Tab, so a click on it leaves keyboard focus where it was.
    m_day->setFocusPolicy(Qt::TabFocus);
    m_earlier->setAccessibleName(CStringTable::Get(CStringTable::IDS_ACC_EARLIER));
    m_later->setAccessibleName(CStringTable::Get(CStringTable::IDS_ACC_LATER));
    m_day->setAccessibleName(CStringTable::Get(CStringTable::IDS_ACC_DAY));
    FillDays();

    connect(m_now, &CNxButton::clicked, m_grid, &CKelvoGuideGrid::ScrollToNow);
    connect(m_earlier, &CNxButton::clicked, m_grid,
            [this] { m_grid->StepTime(-CKelvoGuideGrid::kPageSeconds); });
    connect(m_later, &CNxButton::clicked, m_grid,
            [this] { m_grid->StepTime(CKelvoGuideGrid::kPageSeconds); });
    // FillDays puts today first, so the picked index is the number of days from today that ShowDay
    // expects.
    connect(m_day, &QComboBox::activated, m_grid, [this](int index) { m_grid->ShowDay(index); });
    connect(m_grid, &CKelvoGuideGrid::startChanged, this, [this] {
        // The picker's own signals stay silent while it follows the grid, so it sends nothing
        // back.
        const QSignalBlocker quiet(m_day);
        const int day = m_grid->DayShown();
        // A day outside the list shows no selection. For example, a window nine days ahead gives
        // day 9, which is not below the count of 8, so the index becomes -1.
        m_day->setCurrentIndex(day >= 0 && day < m_day->count() ? day : -1);
    });
    PlaceCaption();
}

void CKelvoViewGuideGrid::FillDays()
{
    const QSignalBlocker quiet(m_day);
    m_day->clear();
    // Today is taken from the box's clock, not the local machine's.
    const QDate today = QDateTime::fromSecsSinceEpoch(m_boxTime()).date();
    for (int i = 0; i < kDays; ++i) {
        const QDate date = today.addDays(i);
        // Each date is formatted at noon, a time every local date has even when a daylight-saving
        // change skips midnight.
        m_day->addItem(CKelvoRes::FormatTime(KelvoRes().dateFormatShort,
                                             QDateTime(date, QTime(12, 0)).toSecsSinceEpoch()));
    }
    // Clearing the list dropped the selection, so it is read again from the grid.
    const int day = m_grid->DayShown();
    m_day->setCurrentIndex(day >= 0 && day < kDays ? day : -1);
}

void CKelvoViewGuideGrid::Activate()
{
    // The days are named from today: the view may first be shown on another day than it was made.
    FillDays();
    // The first time from now; afterwards where the user left it.
    if (!m_shown)
        m_grid->ScrollToNow();
    m_shown = true;
    m_grid->setFocus();
}

void CKelvoViewGuideGrid::RefreshContent()
{
    m_grid->Reload();
}

void CKelvoViewGuideGrid::OnBeginUpdate()
{
    m_grid->SetUpdating(true);
}

void CKelvoViewGuideGrid::OnEndUpdate()
{
    m_grid->SetUpdating(false);
    // The database may have changed during the operation, so the rows and marks are read again
    // once reading is allowed.
    m_grid->Reload();
}

void CKelvoViewGuideGrid::resizeEvent(QResizeEvent*)
{
    m_grid->setGeometry(rect());
}

void CKelvoViewGuideGrid::PlaceCaption()
{
    if (!m_now)
        return; // the base lays out before the controls are made
    const int h = m_captionContent->height();
    int x = 8;
    // Now and Earlier stand left to right with 8-pixel gaps, each centred vertically in the
    // caption.
    for (QWidget* w : {static_cast<QWidget*>(m_now), static_cast<QWidget*>(m_earlier)}) {
        w->move(x, (h - w->height()) / 2);
        x += w->width() + 8;
    }
    // The picker has a fixed 130×22 size; with a caption 40 pixels high it sits at y 9.
    m_day->setGeometry(x, (h - 22) / 2, 130, 22);
    x += 130 + 8;
    m_later->move(x, (h - m_later->height()) / 2);
    CKelvoGuideAcrossView::PlaceCaption();
}
