/*
 * Finds what is about to start and tells the user once for each service and start time. Every
 * second the timer calls Check, which asks DueAt for the box's play timers (via NextPlayStart) and
 * the guide reminders that start within the lead time, skips those already in m_told, and hands
 * the rest to Tell. Tell sends a desktop notification and records its id in m_shown, so its Watch
 * action can emit watch with the channel. Without a bus, or when the call fails, Tell emits note
 * instead. Toggle, IsSet and Check all work on the same reminder list, held by reference.
 */
#include "integration/CReminderService.h"

#include "model/CQuarnDataModel.h"
#include "model/CScheduleElement.h"
#include "model/CServiceElement.h"
#include "model/ServiceKey.h"
#include "res/CStringTable.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QStringList>
#include <QTimerEvent>
#include <QVariantMap>
#include <algorithm>

namespace {

// These are the schedule type and mode values that NextPlayStart compares against.
constexpr int kPlay = 0;
constexpr int kOnce = 1;
constexpr int kDaily = 2;
constexpr int kWeekly = 3;

QString Notifications()
{
    return QStringLiteral("org.freedesktop.Notifications");
}

QString NotificationsPath()
{
    return QStringLiteral("/org/freedesktop/Notifications");
}

QString WatchAction()
{
    return QStringLiteral("watch");
}

} // namespace

CReminderService::CReminderService(const CQuarnDataModel& db, QList<CReminderElement>& reminders, Clock now,
                                   QDBusConnection bus, QObject* parent)
    : QObject(parent), m_db(db), m_reminders(reminders), m_clock(std::move(now)), m_bus(std::move(bus))
{
    // The notification signals are subscribed to only with a live bus. Without one, Tell goes
    // straight to note.
    if (m_bus.isConnected()) {
        m_bus.connect(Notifications(), NotificationsPath(), Notifications(), QStringLiteral("ActionInvoked"),
                      this, SLOT(OnActionInvoked(uint, QString)));
        m_bus.connect(Notifications(), NotificationsPath(), Notifications(),
                      QStringLiteral("NotificationClosed"), this, SLOT(OnClosed(uint, uint)));
    }
    // The first check comes one period after construction. Its ticks arrive through timerEvent.
    m_timer.start(kCheckPeriodMs, this);
}

CReminderService::~CReminderService() = default;

std::optional<qint64> CReminderService::NextPlayStart(const CScheduleElement& schedule, qint64 now)
{
    // Only play timers are reminded of. A start of zero or less yields nothing.
    if (schedule.type != kPlay || schedule.start <= 0)
        return std::nullopt;
    if (schedule.mode == kOnce)
        return schedule.start > now ? std::optional(schedule.start) : std::nullopt;
    // The period is in days. Any mode other than once, daily or weekly yields nothing.
    const int period = schedule.mode == kDaily ? 1 : schedule.mode == kWeekly ? 7 : 0;
    if (period == 0)
        return std::nullopt;
    // By calendar days, so that the hour holds across a change of the clocks.
    const QDateTime first = QDateTime::fromSecsSinceEpoch(schedule.start);
    // Daily, with now 2.5 days after the first start: the fixed-length estimate gives 2 periods,
    // and first plus 2 days is not after now. The loop then tries 3 days, which is, and returns
    // it. The extra tries absorb an hour lost or gained by a clock change.
    qint64 periods = schedule.start > now ? 0 : (now - schedule.start) / (86400LL * period);
    for (int guard = 0; guard < 3; ++guard, ++periods) {
        const qint64 next = first.addDays(periods * period).toSecsSinceEpoch();
        if (next > now)
            return next;
    }
    return std::nullopt;
}

std::vector<CReminderService::Due> CReminderService::DueAt(qint64 now) const
{
    // A negative lead counts as zero. Minutes become seconds, so 2 gives 120.
    const qint64 lead = static_cast<qint64>(std::max(0, m_leadMinutes)) * 60;
    // With now 1000 and lead 120, a start of 1100 is due (980 ≤ 1000). A start of 1000 is not,
    // because it has already begun.
    const auto soon = [now, lead](qint64 start) { return start > now && start - lead <= now; };
    std::vector<Due> due;
    for (const auto& schedule : m_db.Schedules()) {
        const std::vector<CScheduleElement::Member>& members = schedule->members;
        const auto consider = [&](const CScheduleElement& s) {
            const auto start = NextPlayStart(s, now);
            if (!start || !soon(*start))
                return;
            // The event name is preferred, and the service name fills in when it is empty.
            const QString title = !s.eventName.isEmpty() ? s.eventName : s.serviceName;
            due.push_back({MakeServiceKey(s.svcType, s.svcIdx), *start, title});
        };
        // A schedule with members is judged by its members only, and one without is judged by
        // itself.
        if (members.empty())
            consider(*schedule);
        for (const auto& member : members)
            consider(*member);
    }
    // Guide reminders keep their start time directly and do not repeat.
    for (const CReminderElement& r : m_reminders) {
        if (soon(r.start))
            due.push_back({r.serviceKey, r.start, r.title});
    }
    return due;
}

bool CReminderService::Toggle(const CReminderElement& reminder)
{
    const auto same = [&reminder](const CReminderElement& r) {
        return r.serviceKey == reminder.serviceKey && r.start == reminder.start;
    };
    // Every entry with the same service and start is removed. Only when none was found is the new
    // one added, and the signal is emitted either way.
    const qsizetype removed = m_reminders.removeIf(same);
    if (removed == 0)
        m_reminders.append(reminder);
    emit remindersChanged();
    return removed == 0;
}

bool CReminderService::IsSet(int serviceKey, qint64 start) const
{
    return std::ranges::any_of(m_reminders, [&](const CReminderElement& r) {
        return r.serviceKey == serviceKey && r.start == start;
    });
}

void CReminderService::Check()
{
    const qint64 now = m_clock();
    for (const Due& due : DueAt(now)) {
        // The key includes the start, so each new start of a daily timer is told again. Entries
        // stay in m_told for the whole run.
        if (m_told.contains({due.serviceKey, due.start}))
            continue;
        m_told.insert({due.serviceKey, due.start});
        Tell(due);
    }
    // Once an event has started its reminder has done its work, and the settings need not keep it.
    if (m_reminders.removeIf([now](const CReminderElement& r) { return r.start <= now; }) > 0)
        emit remindersChanged();
}

void CReminderService::timerEvent(QTimerEvent* event)
{
    // Ticks of other timers go to the base class.
    if (event->timerId() != m_timer.timerId())
        return QObject::timerEvent(event);
    Check();
}

QString CReminderService::Text(const Due& due) const
{
    const CServiceElement* service = m_db.FindService(due.serviceKey);
    // A service missing from the database leaves the channel part empty rather than failing.
    const QString channel = service ? service->name : QString();
    const QString time = QDateTime::fromSecsSinceEpoch(due.start).toString(QStringLiteral("HH:mm"));
    // The string table's body text has its first two place markers filled with the channel, then
    // the start as HH:mm in local time.
    return CStringTable::Get(CStringTable::IDS_REMINDER_BODY).arg(channel, time);
}

void CReminderService::Tell(const Due& due)
{
    const QString body = Text(due);
    // Without a bus the window is told at once.
    if (!m_bus.isConnected()) {
        emit note(due.title + QLatin1Char('\n') + body, due.serviceKey);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Notifications(), NotificationsPath(), Notifications(),
                                                       QStringLiteral("Notify"));
    // Notify takes, in order: app name, id 0 for a new notification, icon, summary, body, actions
    // as key and label pairs, hints, and -1 for the server's default timeout.
    call << QStringLiteral("Kelvo+") << uint(0) << QStringLiteral("kelvo") << due.title << body
         << QStringList{WatchAction(), CStringTable::Get(CStringTable::IDS_REMINDER_WATCH)}
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("kelvo")}} << -1;
    // The watcher is a child of this object and deletes itself once the reply is handled.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, due, body](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply(*w);
        // A failed call still reaches the user as a note. On success the returned id is remembered
        // so that its Watch action can find the channel.
        if (reply.isError())
            emit note(due.title + QLatin1Char('\n') + body, due.serviceKey);
        else
            m_shown.insert(reply.value(), due.serviceKey);
    });
}

void CReminderService::OnActionInvoked(uint id, const QString& action)
{
    const auto it = m_shown.constFind(id);
    // The signal arrives for every notification on the bus. Only ids this service recorded, with
    // the watch action, are acted on.
    if (it == m_shown.constEnd() || action != WatchAction())
        return;
    const int key = it.value();
    // The entry is removed first, so a repeated action on the same notification does nothing.
    m_shown.erase(it);
    emit watch(key);
}

void CReminderService::OnClosed(uint id, uint)
{
    // A closed notification can no longer be acted on, so its entry is dropped whatever the
    // reason, and m_shown does not grow.
    m_shown.remove(id);
}
