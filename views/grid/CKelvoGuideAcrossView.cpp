#include "views/grid/CKelvoGuideAcrossView.h"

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
    KelvoGuideCaption::PlaceButtons(*m_captionContent, m_switch);
}

bool CKelvoGuideAcrossView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_captionContent && event->type() == QEvent::Resize)
        PlaceCaption();
    return QWidget::eventFilter(watched, event);
}
