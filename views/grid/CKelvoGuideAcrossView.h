#pragma once

#include "ui/CKelvoView.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class CGuideStore;
class CNxButton;
class CQuarnDataModel;

// What the three views of the guide across channels (grid, now and next, search) share: the
// database and the guide store they read, the box's clock, and the caption strip with a button
// for each of the three, the view's own one checked.
class CKelvoGuideAcrossView : public QWidget, public CKelvoView
{
    Q_OBJECT
public:
    QWidget* CaptionContent() const override { return m_captionContent; }

protected:
    // `commandId`: the command that shows this view (ID_SHOW_GRID and its siblings).
    CKelvoGuideAcrossView(const CQuarnDataModel& db, const CGuideStore& store,
                          std::function<qint64()> boxTime, int commandId, const QString& name,
                          QWidget* parent);
    Q_DISABLE_COPY_MOVE(CKelvoGuideAcrossView)

    // Lays out the strip as it is resized; the view's own controls go left of the buttons.
    virtual void PlaceCaption();
    bool eventFilter(QObject* watched, QEvent* event) override;

    const CQuarnDataModel& m_db;
    const CGuideStore& m_store;
    std::function<qint64()> m_boxTime;
    QPointer<QWidget> m_captionContent;
    std::array<CNxButton*, 3> m_switch{};
};
