#pragma once

#include "ui/CKelvoView.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class CGuideStore;
class CKelvoComboBox;
class CKelvoGuideGrid;
class CMainFrameMessages;
class CNxButton;
class CQuarnDataModel;

// The guide grid as a view of the frame: the grid, and on the caption strip "Now", two hours
// earlier and later, a day picker and the buttons to the other guide views.
class CKelvoViewGuideGrid final : public QWidget, public CKelvoView
{
    Q_OBJECT
public:
    static constexpr int kDays = 8; // today and the week the box's guide covers

    CKelvoViewGuideGrid(const CQuarnDataModel& db, const CGuideStore& store, CMainFrameMessages& messages,
                        std::function<qint64()> boxTime, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CKelvoViewGuideGrid)

    QWidget* CaptionContent() const override { return m_captionContent; }
    void Activate() override;

    CKelvoGuideGrid* Grid() const { return m_grid; }
    CKelvoComboBox* DayPicker() const { return m_day; }
    CNxButton* NowButton() const { return m_now; }
    CNxButton* EarlierButton() const { return m_earlier; }
    CNxButton* LaterButton() const { return m_later; }

public slots:
    void RefreshContent() override;

protected:
    void OnBeginUpdate() override;
    void OnEndUpdate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceCaption();
    void FillDays();

    std::function<qint64()> m_boxTime;
    CKelvoGuideGrid* m_grid = nullptr;
    QPointer<QWidget> m_captionContent;
    CNxButton* m_now = nullptr;
    CNxButton* m_earlier = nullptr;
    CNxButton* m_later = nullptr;
    CKelvoComboBox* m_day = nullptr;
    std::array<CNxButton*, 3> m_switch{};
    bool m_shown = false;
};
