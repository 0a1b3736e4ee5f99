/*
 * Hosts the series list inside a skinned frame. The list fills the contents rectangle, and this
 * widget paints only the frame's borders. FillMembers passes the database's conflicting timer ids
 * on to the list. OnBeginUpdate and OnEndUpdate suspend and resume the list's painting around
 * outside updates.
 */
#include "views/schedule/CKelvoViewSchedule.h"

#include "model/TimerConflicts.h"
#include "res/CStringTable.h"
#include "views/schedule/CKelvoSeriesListBox.h"
#include "views/schedule/CScheduleCaption.h"

#include <QPainter>

CKelvoViewSchedule::CKelvoViewSchedule(const CQuarnDataModel& db, CMainFrameMessages& messages,
                                       QWidget* parent)
    : QWidget(parent), m_db(db), m_frame(this)
{
    // paintEvent paints only the borders and the list covers the rest, so Qt does not need to
    // clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frame.SetSkinBorders(true);
    m_frame.Apply();
    m_list = new CKelvoSeriesListBox(messages, this);
    m_list->setAccessibleName(CStringTable::Get(CStringTable::IDS_ACC_SERIES_LIST));
    // The frame gives the caption to its view caption bar; until then it waits here, hidden.
    m_caption = new CScheduleCaption(CStringTable::Get(CStringTable::IDS_SCHEDULE_SETTING), false, this);
    m_caption->hide();
    Layout();
    setObjectName(QStringLiteral("scheduleView"));
}

void CKelvoViewSchedule::FillMembers(const CScheduleElement& seriesEntry)
{
    m_list->FillMembers(seriesEntry, TimerConflicts::ConflictingIds(m_db));
}

void CKelvoViewSchedule::ClearMembers()
{
    m_list->ClearMembers();
}

void CKelvoViewSchedule::OnBeginUpdate()
{
    m_list->setUpdatesEnabled(false);
}

void CKelvoViewSchedule::OnEndUpdate()
{
    m_list->setUpdatesEnabled(true);
    // The update repaints whatever changed while painting was off.
    m_list->update();
}

QWidget* CKelvoViewSchedule::CaptionContent() const
{
    return m_caption.data();
}

void CKelvoViewSchedule::Layout()
{
    // The list tracks the contents rectangle, which lies inside the frame's borders.
    m_list->setGeometry(contentsRect());
}

void CKelvoViewSchedule::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CKelvoViewSchedule::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_frame.PaintBorders(p);
}
