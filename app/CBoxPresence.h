#pragma once

#include <QBasicTimer>
#include <QObject>
#include <functional>

// Whether the box answers. Every exchange with it reports its transport result here; the first
// that fails (refused, unreachable, time limit) takes the box offline, and from then on a cheap
// request probes it, at first after a second and then at growing intervals up to half a minute,
// so that a box that stays away costs next to nothing. The first exchange that completes again,
// the probe's or a user's, brings it back and announces it once.
class CBoxPresence final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CBoxPresence)

public:
    static constexpr int kFirstProbeMs = 1000;
    static constexpr int kLastProbeMs = 30000;
    // Beyond the wait, how long a probe that never reports is given (its time limit).
    static constexpr int kProbeGuardMs = 6000;
    // A box that goes away again this soon after it came back (it answers the probe but not the
    // reload that follows) goes on from the wait it had reached instead of starting over.
    static constexpr qint64 kSettledMs = 60000;

    // The wait before the probe of a given attempt (0 the first after the box went away).
    static int ProbeDelayMs(int attempt);

    // Starts a cheap request whose result reaches NoteExchange; false when it cannot start now
    // (the lane is taken), and the same wait is tried again.
    using Probe = std::function<bool()>;

    explicit CBoxPresence(QObject* parent = nullptr);
    ~CBoxPresence() override;

    void SetProbe(Probe probe) { m_probe = std::move(probe); }
    // Milliseconds of a steady clock; tests put a clock of their own in its place.
    void SetClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // The transport result of an exchange: 0 the box answered, -2 or -3 it did not.
    void NoteExchange(int result);
    // Another box (or none): forget what was known of the old one.
    void Reset();

    bool IsOffline() const { return m_offline; }
    // The box has answered at least once since the start (or since another box was set).
    bool HasAnswered() const { return m_answered; }
    // Counts the absences: a number of its own for each time the box went away.
    int Absence() const { return m_absences; }
    // The wait until the next probe; -1 when none is planned (online, or a probe is out).
    int NextProbeInMs() const;
    // The probe whose wait has passed; the timer calls it, tests call it in its place.
    void ProbeDue();

signals:
    void offlineChanged(bool offline);
    // The box answers again after it was offline; posted, so that whoever reloads does not run
    // inside the exchange that noticed it.
    void answeredAgain();
    // The first answer of this box; posted as answeredAgain is.
    void firstAnswer();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void Plan(int delayMs);

    Probe m_probe;
    std::function<qint64()> m_clock;
    QBasicTimer m_timer;
    bool m_offline = false;
    bool m_answered = false;
    bool m_probeOut = false;
    int m_attempt = 0;
    int m_plannedMs = -1;
    int m_absences = 0;
    qint64 m_backAt = -1; // when the box last came back
};
