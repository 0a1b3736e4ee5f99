#pragma once

#include "views/grid/CKelvoGuideAcrossView.h"

#include <functional>

class CGuideStore;
class CKelvoComboBox;
class CKelvoGuideGrid;
class CMainFrameMessages;
class CNxButton;
class CQuarnDataModel;

// The guide grid as a view of the frame: the grid, and on the caption strip "Now", two hours
// earlier and later, a day picker and the buttons to the other guide views.
class CKelvoViewGuideGrid final : public CKelvoGuideAcrossView
{
    Q_OBJECT
public:
    static constexpr int kDays = 8; // today and the week the box's guide covers

    CKelvoViewGuideGrid(const CQuarnDataModel& db, const CGuideStore& store, CMainFrameMessages& messages,
                        std::function<qint64()> boxTime, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CKelvoViewGuideGrid)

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
    void resizeEvent(QResizeEvent* event) override;
    void PlaceCaption() override;

private:
    void FillDays();

    CKelvoGuideGrid* m_grid = nullptr;
    CNxButton* m_now = nullptr;
    CNxButton* m_earlier = nullptr;
    CNxButton* m_later = nullptr;
    CKelvoComboBox* m_day = nullptr;
    bool m_shown = false;
};
