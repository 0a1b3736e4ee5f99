/*
 * Runs each HTTP PUT on its own worker thread with libcurl and hands the result back to Qt in one
 * of two ways. Put runs a local event loop until the worker posts completion or its time limit
 * fires. Start returns a Pending whose callback runs on the thread that owns its context object,
 * whichever of reply, timer or Cancel comes first. The waiting side and the worker share an
 * Exchange through shared_ptr; the waiting side gives up by clearing notify and setting abandoned,
 * which the curl callbacks check to cut the transfer short. A process-wide registry joins finished
 * workers on each start, and joins every worker at DrainAbandoned and at exit.
 */
#include "protocol/CHttpExchange.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct CurlDeleter
{
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlHeaders = std::unique_ptr<curl_slist, SlistDeleter>;

// curl_global_init must run once before any handle is made; call_once allows the first caller on
// any thread to do it.
void EnsureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Shared between the waiting thread and the worker; the last one to let go frees it.
struct Exchange
{
    std::mutex mutex;
    // Tells the starting thread that the exchange has ended; posts only, never blocks. Guarded by
    // mutex; empty once nobody waits any more.
    std::function<void()> notify;
    bool done = false;          // guarded by mutex
    CHttpExchange::Reply reply; // written by the worker before `done`
    // Atomic because the curl callbacks read it on the worker without the mutex; once it is set,
    // the next callback makes curl stop.
    std::atomic<bool> abandoned{false};
    // Touched only by the worker, so it needs no guard; Perform moves it into the reply.
    QByteArray buffer;
    bool tooLarge = false;
};

// Returning less than was handed makes curl abort with a write error, which Perform reports as
// Failed. The comparison is made against the room left, so it cannot overflow; with 100 bytes of
// room, a 150-byte chunk is refused whole.
size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* ex = static_cast<Exchange*>(user);
    const size_t n = size * count;
    if (ex->abandoned.load(std::memory_order_relaxed))
        return 0;
    if (static_cast<qsizetype>(n) > CHttpExchange::kMaxBodyBytes - ex->buffer.size()) {
        ex->tooLarge = true;
        return 0; // curl drops the connection
    }
    ex->buffer.append(data, static_cast<qsizetype>(n));
    return n;
}

// A nonzero return aborts the transfer. curl calls this even while no data arrives, so an
// abandoned exchange ends without waiting for body bytes.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Exchange*>(user)->abandoned.load(std::memory_order_relaxed) ? 1 : 0;
}

// Runs on the worker. The reply is built locally and published under the mutex together with done,
// so a waiter that sees done also sees the reply. A failed curl_easy_init publishes a
// default-constructed reply.
void Perform(const std::shared_ptr<Exchange>& ex, const QByteArray& url, int timeLimitMs)
{
    CHttpExchange::Reply reply;
    CurlHandle curl(curl_easy_init());
    if (curl) {
        // An explicit empty "Accept:" removes curl's default header: the box gets the request line
        // and Host only, as it has always been sent.
        CurlHeaders headers(curl_slist_append(nullptr, "Accept:"));
        CURL* h = curl.get();
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        // Only the verb changes; no upload is set, so no body is sent.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        // Dot segments in the URL are sent unchanged instead of being resolved.
        curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
        // Keeps curl from using signals for its timeouts, which do not work from a thread that is
        // not the main one.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_PROXY, ""); // the box is on the local network
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, ex.get());
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, ex.get());
        // A backstop only: the waiter gives up at the limit; this keeps an abandoned worker from
        // living on should the progress tick not come.
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimitMs) + 2000L);
        // Stops early when the reply announces a length over the limit; OnBody covers replies that
        // do not announce one.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(CHttpExchange::kMaxBodyBytes));

        const CURLcode rc = curl_easy_perform(h);
        // Any status the box sends, 404 or 500 included, counts as Completed; the caller reads
        // httpStatus.
        if (rc == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
            reply.result = CHttpExchange::Completed;
            reply.httpStatus = static_cast<int>(status);
            // A reply without a body leaves the text empty, as an empty byte array would.
            if (!ex->buffer.isEmpty())
                reply.body = std::move(ex->buffer);
        } else {
            reply.result = CHttpExchange::Failed;
        }
    }

    // Put and Pending clear notify under this same lock, so once they have cleared it, it is never
    // called again.
    std::lock_guard lock(ex->mutex);
    ex->reply = std::move(reply);
    ex->done = true;
    if (ex->notify)
        ex->notify();
}

// Each entry pairs a thread with its Exchange, and the shared_ptr keeps the record alive while the
// thread runs, even after the waiter has gone.
class Workers final
{
public:
    static Workers& Instance()
    {
        static Workers w;
        return w;
    }

    void Start(std::shared_ptr<Exchange> ex, QByteArray url, int timeLimitMs)
    {
        std::lock_guard lock(m_mutex);
        Reap();
        m_threads.push_back(
            {ex, std::thread([ex, url = std::move(url), timeLimitMs] { Perform(ex, url, timeLimitMs); })});
    }

    // The list is swapped out under the lock, so joining, which may last until curl's backstop,
    // does not hold it and Start can keep adding. Each worker is marked abandoned first, so its
    // transfer ends at the next callback.
    void DrainAll()
    {
        std::vector<Entry> all;
        {
            std::lock_guard lock(m_mutex);
            all.swap(m_threads);
        }
        for (Entry& e : all) {
            e.exchange->abandoned = true;
            e.thread.join();
        }
    }

    ~Workers() { DrainAll(); }

private:
    struct Entry
    {
        std::shared_ptr<Exchange> exchange;
        std::thread thread;
    };

    // Joins workers whose exchange has ended; cheap, since a finished worker is about to return.
    void Reap()
    {
        std::erase_if(m_threads, [](Entry& e) {
            bool done;
            {
                std::lock_guard lock(e.exchange->mutex);
                done = e.exchange->done;
            }
            if (done)
                e.thread.join();
            return done;
        });
    }

    std::mutex m_mutex;
    std::vector<Entry> m_threads;
};

} // namespace

// The caller is blocked, but events and timers of this thread keep running inside the nested loop.
// A worker that finished before notify was set is answered at once. On timeout, the exchange is
// abandoned and the result is TimedOut with 408; its worker ends by itself, and a later Reap joins
// it.
CHttpExchange::Reply CHttpExchange::Put(const QByteArray& url, int timeLimitMs)
{
    EnsureCurlInitialised();
    auto ex = std::make_shared<Exchange>();
    Workers::Instance().Start(ex, url, timeLimitMs);

    QEventLoop loop;
    {
        std::lock_guard lock(ex->mutex);
        if (ex->done)
            return ex->reply;
        // This captures the local loop, so it is cleared under the lock after exec, before Put
        // returns.
        ex->notify = [&loop] { QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection); };
    }
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    limit.start(std::max(0, timeLimitMs));
    loop.exec();

    std::lock_guard lock(ex->mutex);
    ex->notify = nullptr; // a completion from now on finds nobody to wake
    if (ex->done)
        return ex->reply;
    ex->abandoned = true;
    Reply timedOut;
    timedOut.result = TimedOut;
    timedOut.httpStatus = 408;
    return timedOut;
}

struct CHttpExchange::Pending::Shared
{
    std::shared_ptr<Exchange> exchange; // none for a reply that was known at the start
};

CHttpExchange::Pending::Pending()
    : m_shared(std::make_shared<Shared>()), m_context(std::make_unique<QObject>())
{}

// Clearing notify under the lock stops the worker from posting to the context that is destroyed
// with this object; an unfinished exchange is abandoned so its worker stops.
CHttpExchange::Pending::~Pending()
{
    if (const auto& ex = m_shared->exchange) {
        std::lock_guard lock(ex->mutex);
        ex->notify = nullptr; // the context goes away with this object
        if (!ex->done)
            ex->abandoned = true;
    }
}

// notify and the timer hold the Pending only weakly, so dropping the returned pointer drops
// delivery. notify is set before the worker starts, so a fast completion cannot slip past it.
std::shared_ptr<CHttpExchange::Pending> CHttpExchange::Start(const QByteArray& url, int timeLimitMs,
                                                             Done done)
{
    EnsureCurlInitialised();
    std::shared_ptr<Pending> pending(new Pending());
    pending->m_done = std::move(done);
    auto ex = std::make_shared<Exchange>();
    pending->m_shared->exchange = ex;

    const std::weak_ptr<Pending> weak = pending;
    QObject* context = pending->m_context.get();
    {
        std::lock_guard lock(ex->mutex);
        // Called on the worker; it only posts to the context's thread, which copies the reply
        // under the lock. The weak Exchange pointer avoids a cycle, since the Exchange owns this
        // function.
        ex->notify = [context, weak, ex = std::weak_ptr<Exchange>(ex)] {
            QMetaObject::invokeMethod(
                context,
                [weak, ex] {
                    const auto self = weak.lock();
                    const auto exchange = ex.lock();
                    if (!self || !exchange)
                        return;
                    Reply reply;
                    {
                        std::lock_guard inner(exchange->mutex);
                        reply = exchange->reply;
                    }
                    self->Finish(reply);
                },
                Qt::QueuedConnection);
        };
    }
    pending->m_limit = std::make_unique<QTimer>();
    pending->m_limit->setSingleShot(true);
    pending->m_limit->setTimerType(Qt::PreciseTimer);
    QObject::connect(pending->m_limit.get(), &QTimer::timeout, context, [weak] {
        if (const auto self = weak.lock()) {
            Reply timedOut;
            timedOut.result = TimedOut;
            timedOut.httpStatus = 408;
            self->Finish(timedOut);
        }
    });
    pending->m_limit->start(std::max(0, timeLimitMs));
    Workers::Instance().Start(ex, url, timeLimitMs);
    return pending;
}

// Even a known reply goes through the event loop, so done never runs before the caller holds the
// returned Pending. exchange stays empty, so Finish and the destructor skip the worker handling.
std::shared_ptr<CHttpExchange::Pending> CHttpExchange::Deliver(Reply reply, Done done)
{
    std::shared_ptr<Pending> pending(new Pending());
    pending->m_done = std::move(done);
    const std::weak_ptr<Pending> weak = pending;
    QMetaObject::invokeMethod(
        pending->m_context.get(),
        [weak, reply = std::move(reply)] {
            if (const auto self = weak.lock())
                self->Finish(reply);
        },
        Qt::QueuedConnection);
    return pending;
}

void CHttpExchange::Pending::Finish(const Reply& reply)
{
    if (m_finished)
        return;
    // The completion may let go of the last owner.
    const auto self = shared_from_this();
    // Set before the callback, so a timer, reply or Cancel reached from inside done returns at
    // once and done runs only once.
    m_finished = true;
    if (m_limit)
        m_limit->stop();
    if (const auto& ex = m_shared->exchange) {
        std::lock_guard lock(ex->mutex);
        ex->notify = nullptr;
        if (!ex->done)
            ex->abandoned = true;
    }
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(reply);
    // Waiters are woken after done has run, so Wait returns with the callback finished.
    for (QEventLoop* loop : m_waiters)
        loop->quit();
}

// m_done is cleared first, so the caller's callback does not run; waiters are still woken, with a
// Failed reply.
void CHttpExchange::Pending::Cancel()
{
    if (m_finished)
        return;
    const auto self = shared_from_this();
    m_done = nullptr;
    Reply cancelled;
    cancelled.result = Failed;
    Finish(cancelled);
}

void CHttpExchange::Pending::Wait()
{
    if (m_finished)
        return;
    // Keeps this object alive through the nested loop, even if its last owner lets go during an
    // event handled there. Nested Waits each register their own loop, and Finish quits every one.
    const auto self = shared_from_this();
    QEventLoop loop;
    m_waiters.push_back(&loop);
    loop.exec();
    std::erase(m_waiters, &loop);
}

// Blocks until every worker has been joined. Each one still running is abandoned first, so a Put
// or Pending still waiting gets the Failed reply that curl's abort produces.
void CHttpExchange::DrainAbandoned()
{
    Workers::Instance().DrainAll();
}
