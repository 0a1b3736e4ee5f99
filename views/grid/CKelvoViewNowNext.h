#pragma once

#include "ui/CNxListBox.h"
#include "views/grid/CKelvoGuideAcrossView.h"

#include <QBasicTimer>
#include <QString>
#include <functional>
#include <vector>

class CGuideStore;
class CMainFrameMessages;
class CNxButton;
class CQuarnDataModel;

// One row of now and next, kept as values: the store replaces a service's events as its guide
// arrives, and the database is replaced by a reload.
struct NowNextRow
{
    int serviceKey = -1;
    QString channel;
    bool hasGuide = false;
    QString nowTitle;
    qint64 nowStart = 0;
    qint64 nowEnd = 0;
    QString nextTitle;
    qint64 nextStart = 0;
    qint64 nextEnd = 0;
};

// Every channel of the list with the event it shows now (with its progress) and the next one; a
// click on a row watches the channel.
class CKelvoNowNextList final : public CNxListBox
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 46;
    static constexpr int kChannelWidth = 200;

    CKelvoNowNextList(CMainFrameMessages& messages, std::function<qint64()> boxTime,
                      QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CKelvoNowNextList)

    void SetRowsOf(std::vector<NowNextRow> rows);
    const std::vector<NowNextRow>& Rows() const { return m_rows; }
    // Where the now and the next column begin, in row coordinates.
    QRect NowRect() const { return m_nowRect; }
    QRect NextRect() const { return m_nextRect; }
    QString AccessibleRowText(int index) const override;

protected:
    void DrawItemContent(QPainter& p, const QRect& rect, const NxDrawItem& item) const override;
    void DrawItemBackground(QPainter& p, const QRect& rect, const NxDrawItem& item) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    CMainFrameMessages& m_messages;
    std::function<qint64()> m_boxTime;
    std::vector<NowNextRow> m_rows;
    int m_pressedRow = -1;
    QRect m_channelRect;
    QRect m_nowRect;
    QRect m_nextRect;
};

class CKelvoViewNowNext final : public CKelvoGuideAcrossView
{
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 30000;
    static constexpr int kGuideBatchMs = 300;

    CKelvoViewNowNext(const CQuarnDataModel& db, const CGuideStore& store, CMainFrameMessages& messages,
                      std::function<qint64()> boxTime, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CKelvoViewNowNext)

    void Activate() override;
    void Deactivate() override;

    // The channel list's services in its order.
    void SetServices(std::vector<int> keys);
    // A guide arrived: the rows are read again shortly, together with others that arrive.
    void OnGuideChanged(int serviceKey);
    CKelvoNowNextList* List() const { return m_list; }

public slots:
    void RefreshContent() override;

protected:
    void OnBeginUpdate() override;
    void OnEndUpdate() override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Fill();

    std::vector<int> m_keys;
    CKelvoNowNextList* m_list = nullptr;
    QBasicTimer m_refresh;
    QBasicTimer m_batch;
};
