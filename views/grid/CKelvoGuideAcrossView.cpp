#include "views/grid/CKelvoGuideAcrossView.h"

#include "ui/CNxButton.h"
#include "views/grid/KelvoGuideCaption.h"

#include <QDateTime>
#include <QEvent>

CKelvoGuideAcrossView::CKelvoGuideAcrossView(const CQuarnDataModel& db, const CGuideStore& store,
                                             std::function<qint64()> boxTime, int commandId,
                                             const QString& name, QWidget* parent)
    : QWidget(parent), m_db(db), m_store(store),
      m_boxTime(boxTime ? std::move(boxTime) : [] { return QDateTime::currentSecsSinceEpoch(); })
{
    setObjectName(name);
    m_captionContent = KelvoGuideCaption::Make(this, commandId, m_switch);
    m_captionContent->setObjectName(name + QStringLiteral("Caption"));
    m_captionContent->installEventFilter(this);
}

void CKelvoGuideAcrossView::PlaceCaption()
{
    // The view's own controls stand left of the switch between the three views and are made
    // after it; last among the strip's children, the switch comes last for Tab as well.
    for (CNxButton* b : m_switch)
        b->raise();
    KelvoGuideCaption::PlaceButtons(*m_captionContent, m_switch);
}

bool CKelvoGuideAcrossView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_captionContent && event->type() == QEvent::Resize)
        PlaceCaption();
    return QWidget::eventFilter(watched, event);
}
