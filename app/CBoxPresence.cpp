#include "app/CBoxPresence.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTimerEvent>
#include <algorithm>

CBoxPresence::CBoxPresence(QObject* parent)
    : QObject(parent), m_clock([] { return QDeadlineTimer::current().deadline(); })
{}

CBoxPresence::~CBoxPresence() = default;

int CBoxPresence::ProbeDelayMs(int attempt)
{
    // Doubling from one second: 1, 2, 4, 8, 16, then 30 s for as long as the box stays away.
    const int shift = std::clamp(attempt, 0, 5);
    return std::min(kFirstProbeMs << shift, kLastProbeMs);
}

void CBoxPresence::NoteExchange(int result)
{
    if (result == 0) {
        m_probeOut = false;
        if (!m_answered) {
            m_answered = true;
            QMetaObject::invokeMethod(this, &CBoxPresence::firstAnswer, Qt::QueuedConnection);
        }
        if (!m_offline)
            return;
        m_offline = false;
        m_backAt = m_clock();
        m_timer.stop();
        m_plannedMs = -1;
        emit offlineChanged(false);
        QMetaObject::invokeMethod(this, &CBoxPresence::answeredAgain, Qt::QueuedConnection);
        return;
    }
    if (!m_offline) {
        m_offline = true;
        ++m_absences;
        const bool settled = m_backAt < 0 || m_clock() - m_backAt >= kSettledMs;
        m_attempt = settled ? 0 : std::min(m_attempt, 5);
        m_probeOut = false;
        Plan(ProbeDelayMs(m_attempt));
        emit offlineChanged(true);
        return;
    }
    // Failures of the user's own requests meanwhile neither hurry nor delay the planned probe;
    // only the probe's own failure moves on to the next, longer wait.
    if (m_probeOut) {
        m_probeOut = false;
        Plan(ProbeDelayMs(m_attempt));
    }
}

void CBoxPresence::Reset()
{
    m_timer.stop();
    m_plannedMs = -1;
    m_probeOut = false;
    m_attempt = 0;
    m_answered = false;
    m_backAt = -1;
    if (m_offline) {
        m_offline = false;
        emit offlineChanged(false);
    }
}

int CBoxPresence::NextProbeInMs() const
{
    return m_timer.isActive() && !m_probeOut ? m_plannedMs : -1;
}

void CBoxPresence::Plan(int delayMs)
{
    m_plannedMs = delayMs;
    m_timer.start(delayMs, Qt::CoarseTimer, this);
}

void CBoxPresence::ProbeDue()
{
    m_timer.stop();
    if (!m_offline)
        return;
    if (m_probe && m_probe()) {
        // Its result plans the next wait; this one only stands guard in case that never comes
        // (a request dropped on the way out).
        m_probeOut = true;
        Plan(ProbeDelayMs(++m_attempt) + kProbeGuardMs);
        return;
    }
    // The lane was taken: its own result will tell, or this wait comes round again.
    Plan(ProbeDelayMs(m_attempt));
}

void CBoxPresence::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        ProbeDue();
    else
        QObject::timerEvent(event);
}
