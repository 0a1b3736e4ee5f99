#pragma once

#include <QBasicTimer>
#include <QString>
#include <QWidget>

// A reminder shown in the window itself when the desktop has no notification service: the event
// and its channel at the top of the frame, with "Watch" at its right. A click on it watches, and
// it goes by itself after a minute.
class CReminderNote final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CReminderNote)

public:
    static constexpr int kShownMs = 60000;
    static constexpr int kHeight = 48;

    explicit CReminderNote(QWidget* parent);

    void Show(const QString& text, int serviceKey);
    QString Text() const { return m_text; }
    int ServiceKey() const { return m_serviceKey; }

signals:
    void watch(int serviceKey);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Place();

    QString m_text;
    int m_serviceKey = -1;
    QBasicTimer m_hide;
};
