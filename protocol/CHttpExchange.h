#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEventLoop;
class QObject;
class QTimer;

// One HTTP exchange with the box. libcurl performs it on a worker thread while the calling
// (user-interface) thread waits in a nested event loop, so windows keep repainting and timers keep
// firing, and nothing spins: the waiting thread sleeps until the worker posts its completion or the
// time limit passes. An exchange that outlives its limit is abandoned: the worker aborts it at its
// next progress tick and its late outcome is dropped.
class CHttpExchange final
{
public:
    enum Result : int
    {
        Completed = 0,
        Failed = -2,
        TimedOut = -3,
    };

    struct Reply
    {
        int result = Failed;
        int httpStatus = 0;
        std::optional<QByteArray> body; // none when the exchange brought no body
    };

    // Replies above this are refused (the connection is dropped) rather than buffered.
    static constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;

    // Sends `target` (an http URL whose request target is already in wire form) with method PUT,
    // no body and no request headers beyond Host. Must be called on a thread with an event loop
    // (a QCoreApplication must exist).
    static Reply Put(const QByteArray& url, int timeLimitMs);

    // An exchange that runs while its caller goes on. Its completion is delivered once, on the
    // thread that started it, from that thread's event loop; after Cancel, or once the time limit
    // has passed (delivered as TimedOut), the late outcome is dropped.
    class Pending;
    using Done = std::function<void(const Reply&)>;
    static std::shared_ptr<Pending> Start(const QByteArray& url, int timeLimitMs, Done done);
    // The same for a reply already known (a replaced transport): delivered on the next turn of the
    // event loop, as a real exchange would be.
    static std::shared_ptr<Pending> Deliver(Reply reply, Done done);

    // Waits for every abandoned exchange to wind down; called at exit.
    static void DrainAbandoned();

    CHttpExchange() = delete;
};

class CHttpExchange::Pending final : public std::enable_shared_from_this<Pending>
{
public:
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    bool IsRunning() const { return !m_finished; }
    // Drops the outcome; the completion is not called.
    void Cancel();
    // Waits in a nested event loop until the completion has run; bounded by the time limit.
    void Wait();

private:
    friend class CHttpExchange;
    struct Shared;
    Pending();
    void Finish(const Reply& reply);

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QObject> m_context; // lives on the starting thread; completions are posted to it
    std::unique_ptr<QTimer> m_limit;
    Done m_done;
    bool m_finished = false;
    std::vector<QEventLoop*> m_waiters;
};
