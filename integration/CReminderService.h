#pragma once

#include "model/CReminderElement.h"
#include "model/Lists.h"

#include <QBasicTimer>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class CQuarnDataModel;
class CScheduleElement;
class QDBusPendingCallWatcher;

// Tells the user a set number of minutes before a "play" timer of the box or a guide event they
// asked to be reminded of: a desktop notification with a "Watch" action that switches to its
// channel, or, without a notification service, a note in the window. It reads the box's timers
// and the reminders where they are kept (the settings), so nothing here outlives the run but the
// list of what was already told.
class CReminderService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CReminderService)

public:
    struct Due
    {
        int serviceKey = -1;
        qint64 start = 0;
        QString title;
        bool operator==(const Due&) const = default;
    };
    using Clock = std::function<qint64()>; // box time, seconds since 1970

    static constexpr int kCheckPeriodMs = 1000;

    CReminderService(const CQuarnDataModel& db, QList<CReminderElement>& reminders, Clock now,
                     QDBusConnection bus, QObject* parent = nullptr);
    ~CReminderService() override;

    void SetLeadMinutes(int minutes) { m_leadMinutes = minutes; }
    int LeadMinutes() const { return m_leadMinutes; }

    // The next start of a "play" timer at or after `now` (a daily or weekly timer comes again),
    // none for a recording, a deleted timer or one that is over.
    static std::optional<qint64> NextPlayStart(const CScheduleElement& schedule, qint64 now);
    // What is due to be told at `now`: everything that starts within the lead time and has not
    // started yet.
    std::vector<Due> DueAt(qint64 now) const;

    // Adds or removes the reminder of a guide event; true when it is set afterwards.
    bool Toggle(const CReminderElement& reminder);
    bool IsSet(int serviceKey, qint64 start) const;

    // Tells what has become due and forgets guide reminders that have started; the timer runs it
    // every second, tests with their own clock.
    void Check();

signals:
    // The user chose "Watch".
    void watch(int serviceKey);
    // No notification service answered: the window shows the reminder itself.
    void note(const QString& text, int serviceKey);
    // The reminders kept with the settings changed.
    void remindersChanged();

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    void Tell(const Due& due);
    QString Text(const Due& due) const;

    const CQuarnDataModel& m_db;
    QList<CReminderElement>& m_reminders;
    Clock m_clock;
    QDBusConnection m_bus;
    int m_leadMinutes = 2;
    QBasicTimer m_timer;
    // What was told already, by service and start, so that each is told once.
    QSet<std::pair<int, qint64>> m_told;
    // The notifications shown, by their id, and the channel each one switches to.
    QHash<uint, int> m_shown;
};
