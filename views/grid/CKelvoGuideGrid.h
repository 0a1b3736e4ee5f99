#pragma once

#include "ui/IKelvoReaderRows.h"
#include "views/grid/CGuideGridRows.h"

#include <QBasicTimer>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class CGuideStore;
class CMainFrameMessages;
class CNxScrollBar;
class CQuarnDataModel;

// The guide grid: a ruler of local half hours with a line at now, the channels down the left in
// the channel list's order, their events across as cells with title and time, the running one
// with its progress and every cell with its timer's state icon, and the chosen event's details at
// the bottom. It reads the guide store and the database and never asks the box: a press on a
// cell's state icon goes to the frame as a message, a double-click on a channel plays it.
class CKelvoGuideGrid final : public QWidget, public IKelvoReaderRows
{
    Q_OBJECT
public:
    static constexpr int kChannelWidth = 190;
    static constexpr int kRulerHeight = 26;
    static constexpr int kRowHeight = 44;
    static constexpr int kDetailsHeight = 74;
    static constexpr int kSecondsPerPixel = 15; // four pixels a minute, two hours in 480
    static constexpr int kIconWidth = 30;
    static constexpr qint64 kStepSeconds = 1800;
    static constexpr qint64 kPageSeconds = 7200;
    static constexpr int kTickMs = 15000;
    static constexpr int kGuideBatchMs = 150;

    enum Part
    {
        PartNone = 0,
        PartChannel,
        PartCell,
        PartIcon,
    };
    struct Hit
    {
        int row = -1;
        int cell = -1;
        int part = PartNone;
        bool operator==(const Hit&) const = default;
    };

    CKelvoGuideGrid(const CQuarnDataModel& db, const CGuideStore& store, CMainFrameMessages& messages,
                    std::function<qint64()> boxTime, QWidget* parent = nullptr);
    ~CKelvoGuideGrid() override;
    Q_DISABLE_COPY_MOVE(CKelvoGuideGrid)

    // The channel list's services in its order; the first row and the time stay where they were.
    void SetServices(std::vector<int> keys);
    // Where the window begins (absolute time); its length follows from the width.
    void SetStart(qint64 start);
    qint64 Start() const { return m_start; }
    qint64 End() const { return m_rows.To(); }
    void StepTime(qint64 seconds) { SetStart(m_start + seconds); }
    // A half hour before the current one begins, so what runs now and what follows both show.
    void ScrollToNow();
    // The same time of day, `days` local days after today (0: today).
    void ShowDay(int days);
    // Local days between today and the window's start.
    int DayShown() const;

    void SetTopRow(int row);
    int TopRow() const { return m_top; }
    // Rows that fit, a partly shown last one included.
    int VisibleRows() const;

    // While the database is being changed by a box operation its timers are not read: cells are
    // drawn without marks and presses are ignored.
    void SetUpdating(bool on);
    // The database's timers changed: the marks are read again.
    void RefreshMarks();
    // Every row read again from the store and the database.
    void Reload();
    // A guide arrived: its row is read again with others that arrive shortly after, when shown.
    void OnGuideChanged(int serviceKey);
    // How far the background loading has come; nothing is shown once it is complete.
    void SetLoadProgress(int done, int total);

    const CGuideGridRows& Rows() const { return m_rows; }
    Hit HitTest(QPoint pos) const;
    // A cell in widget coordinates; empty when it is not shown.
    QRect CellRect(int row, int cell) const;
    QRect IconRect(int row, int cell) const;
    QRect ChannelRect(int row) const;
    QRect BodyRect() const { return m_body; }
    // The x of a time in the window, in widget coordinates.
    int XOf(qint64 time) const;
    // The event whose details show (service key, event id), -1 when none.
    std::pair<int, int> Chosen() const { return {m_chosenKey, m_chosenEvent}; }
    CNxScrollBar* ScrollBar() const { return m_bar; }
    bool GuideBatchPending() const { return m_batch.isActive(); }
    // Reads the guides that arrived since the last batch now (tests).
    void FlushGuideBatch();

    // A screen reader reads a row as its channel and the events the window shows of it; the
    // current row is the chosen event's, or the top one.
    int ReaderRowCount() const override { return m_rows.Count(); }
    QString ReaderRowText(int row) const override;
    QRect ReaderRowRect(int row) const override;
    int ReaderCurrentRow() const override;

signals:
    // Rows [first, first + count) of the list are shown now.
    void visibleChanged(int first, int count);
    // The window moved to another day or time.
    void startChanged(qint64 start);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Layout();
    void Rebuild();
    void UpdateScrollBar();
    void OnScroll(int code, int position);
    void PressIcon(const Hit& hit);
    void Choose(const Hit& hit);
    void SetHot(const Hit& hit);
    void FillChosen();
    void AnnounceCurrentRow();
    const CGuideGridRows::Cell* CellAt(int row, int cell) const;

    void PaintRuler(QPainter& p, const QRect& clip) const;
    void PaintRow(QPainter& p, int row, qint64 now) const;
    void PaintCell(QPainter& p, const QRect& r, const CGuideGridRows::Cell& cell, bool chosen, bool hot,
                   qint64 now) const;
    void PaintDetails(QPainter& p) const;

    const CQuarnDataModel& m_db;
    const CGuideStore& m_store;
    CMainFrameMessages& m_messages;
    std::function<qint64()> m_boxTime;
    CGuideGridRows m_rows;
    CNxScrollBar* m_bar = nullptr;
    qint64 m_start = 0;
    int m_top = 0;
    bool m_updating = false;
    int m_loadDone = 0;
    int m_loadTotal = 0;
    // Names of the built rows, read when they are built.
    std::vector<QString> m_names;
    std::set<int> m_arrived;
    QBasicTimer m_batch;
    QBasicTimer m_tick;
    std::optional<QPoint> m_mouse;
    Hit m_hot;
    int m_chosenKey = -1;
    int m_chosenEvent = -1;
    // What the details strip shows, read when the event is chosen or its guide changes.
    struct Details
    {
        QString channel;
        QString title;
        QString time;
        QString text;
    } m_details;
    // Geometry, computed on resize.
    QRect m_ruler;
    QRect m_body;
    QRect m_detailsRect;
};
