#pragma once

#include "ui/CNxListBox.h"
#include "views/grid/CKelvoGuideAcrossView.h"
#include "views/guide/CKelvoEPGRows.h"

#include <QBasicTimer>
#include <QString>
#include <functional>
#include <vector>

class CGuideStore;
class CKelvoEdit;
class CMainFrameMessages;
class CNxButton;
class CQuarnDataModel;

// One search result as values: the store and the database may change under the list.
struct GuideSearchHit
{
    int serviceKey = -1;
    int eventId = -1;
    qint64 start = 0;
    qint64 end = 0;
    QString title;
    QString channel;
    int mark = CKelvoEPGRows::IconNone; // state icon frame of its timer
};

// The results: state icon, day and time, channel, title. A press on the icon runs the same three
// steps as the guide's (play, record, none), through the frame.
class CKelvoGuideSearchList final : public CNxListBox
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    CKelvoGuideSearchList(const CQuarnDataModel& db, const CGuideStore& store, CMainFrameMessages& messages,
                          std::function<qint64()> boxTime, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CKelvoGuideSearchList)

    void SetHits(std::vector<GuideSearchHit> hits);
    const std::vector<GuideSearchHit>& Hits() const { return m_hits; }
    // The marks read again from the database (none while it is being changed).
    void RefreshMarks(bool updating);
    // The state icon of a row in list coordinates; empty when the row is not shown.
    QRect IconRect(int row) const;
    QString AccessibleRowText(int index) const override;

protected:
    void DrawItemBackground(QPainter& p, const QRect& rect, const NxDrawItem& item) const override;
    void DrawItemContent(QPainter& p, const QRect& rect, const NxDrawItem& item) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    const CQuarnDataModel& m_db;
    const CGuideStore& m_store;
    CMainFrameMessages& m_messages;
    std::function<qint64()> m_boxTime;
    std::vector<GuideSearchHit> m_hits;
    bool m_updating = false;
    QRect m_icon;
    QRect m_time;
    QRect m_channel;
    QRect m_title;
};

// Search over every guide loaded so far, title and description, as the user types; the results in
// time order with their channel, growing while guides still arrive.
class CKelvoViewGuideSearch final : public CKelvoGuideAcrossView
{
    Q_OBJECT
public:
    static constexpr int kTypingMs = 200;
    static constexpr int kGuideBatchMs = 500;
    static constexpr int kMaxHits = 2000;
    static constexpr int kFieldHeight = 40;

    CKelvoViewGuideSearch(const CQuarnDataModel& db, const CGuideStore& store, CMainFrameMessages& messages,
                          std::function<qint64()> boxTime, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CKelvoViewGuideSearch)

    void Activate() override;

    void OnGuideChanged(int serviceKey);
    // The database's timers changed.
    void RefreshMarks();
    // Runs the search now (tests; otherwise it runs shortly after typing stops).
    void Search();

    CKelvoEdit* Field() const { return m_field; }
    CKelvoGuideSearchList* List() const { return m_list; }
    bool SearchPending() const { return m_typing.isActive() || m_batch.isActive(); }

public slots:
    void RefreshContent() override;

protected:
    void OnBeginUpdate() override;
    void OnEndUpdate() override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CKelvoEdit* m_field = nullptr;
    CKelvoGuideSearchList* m_list = nullptr;
    QBasicTimer m_typing;
    QBasicTimer m_batch;
    QString m_count;
    QRect m_countRect;
};
