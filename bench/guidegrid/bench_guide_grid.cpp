// The guides of a large box against the demo box (3,000 services x 7 days, 30 ms per request):
//   first screen    SetBox + SetServices + SetVisible(0, 20) + Start until those 20 guides are in
//                   the store, with an empty cache and again from the cache of the first run;
//   background      until every guide is in, with the longest stall of the event loop meanwhile
//                   (a 5 ms timer's worst lateness: what the window would feel);
//   memory          heap in use (mallinfo2: in-use arena bytes plus mmapped blocks, where large
//                   vectors go) and resident size (after malloc_trim) that a store
//                   filled from the cache holds, per event;
//   search          each keystroke of a few words typed into the search, over every event.
// bench_guide_grid [services] [delay-ms]
#include "DemoBoxProcess.h"
#include "model/CGuideStore.h"
#include "model/CQuarnDataModel.h"
#include "protocol/CGuideLoader.h"
#include "protocol/CQuarnWrapper.h"
#include "protocol/CQuarnXML.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The worst lateness of a 5 ms timer, and how much of it this thread spent working: on a busy
// machine the rest is other processes' turn.
struct Stall
{
    double ms = 0;
    double ownMs = 0;
};

double RunUntil(const std::function<bool()>& done, int limitMs, Stall* worstStall = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    qint64 last = clock.nsecsElapsed();
    double lastCpu = ThreadCpuMs();
    Stall worst;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = ThreadCpuMs();
        if ((now - last) / 1e6 - 5.0 > worst.ms)
            worst = {(now - last) / 1e6 - 5.0, cpu - lastCpu};
        last = now;
        lastCpu = cpu;
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    poll.start(5);
    if (!done())
        loop.exec();
    if (worstStall)
        *worstStall = worst;
    return clock.nsecsElapsed() / 1e6;
}

bool AllHeld(const CGuideStore& store, const std::vector<int>& keys, std::size_t count)
{
    for (std::size_t i = 0; i < count && i < keys.size(); ++i) {
        if (!store.Has(keys[i]))
            return false;
    }
    return true;
}

long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int services = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int delay = argc > 2 ? std::atoi(argv[2]) : 30;
    DemoBoxProcess box({"--no-ffmpeg", "--no-upnp", "--services", std::to_string(services), "--request-delay",
                        std::to_string(delay)},
                       30000);
    if (!box.ok()) {
        std::fprintf(stderr, "%s\n", box.error().c_str());
        return 1;
    }
    QTemporaryDir cacheDir;
    CQuarnWrapper wrapper;
    wrapper.address = QString::fromStdString(box.host());
    wrapper.port = box.port();
    CQuarnXML reader(wrapper);
    CQuarnDataModel db(reader);
    if (!db.UpdateService()) {
        std::fprintf(stderr, "no service list\n");
        return 1;
    }
    std::vector<int> keys;
    for (const auto& s : db.Services())
        keys.push_back(s->key);
    const QString boxId = wrapper.address + ':' + QString::number(wrapper.port);
    std::printf("%zu services, %d ms per request\n", keys.size(), delay);

    // SetBox + SetServices + SetVisible(0, 20) + Start until those 20 guides are in the store.
    const auto firstScreen = [&](CGuideStore& store, CGuideLoader& loader, const char* label, int limitMs) {
        loader.SetCacheRoot(cacheDir.path());
        loader.Cache().SetLimitBytes(1ll << 30);
        QElapsedTimer clock;
        clock.start();
        loader.SetBox(boxId);
        loader.SetServices(keys);
        loader.SetVisible(0, 20);
        loader.Start();
        RunUntil([&] { return AllHeld(store, keys, 20); }, 60000);
        std::printf("first screen, %-11s %8.1f ms   (limit %d)\n", label, clock.nsecsElapsed() / 1e6,
                    limitMs);
        return clock;
    };

    qint64 events = 0;
    {
        CGuideStore store;
        CGuideLoader loader(wrapper, reader, store);
        const QElapsedTimer clock = firstScreen(store, loader, "cold:", 1000);
        Stall stall;
        RunUntil([&] { return loader.Done() == loader.Total(); }, 30 * 60 * 1000, &stall);
        std::printf(
            "all guides, background:    %8.1f s    (%d of %d; longest event-loop stall %.1f ms, %.1f ms of "
            "it this thread's own work)\n",
            clock.nsecsElapsed() / 1e9, loader.Done(), loader.Total(), stall.ms, stall.ownMs);
        events = store.EventCount();
        std::printf("events:                    %8lld      (%.1f a day per service)\n",
                    static_cast<long long>(events), double(events) / double(keys.size()) / 7.0);
        std::printf("cache on disk:             %8.1f MB\n", loader.Cache().SizeBytes() / 1e6);
    }

    malloc_trim(0);
    const auto heapInUse = [] {
        const auto m = mallinfo2();
        return double(m.uordblks + m.hblkhd);
    };
    const double heapBefore = heapInUse();
    const long residentBefore = ResidentBytes();
    {
        CGuideStore store;
        CGuideLoader loader(wrapper, reader, store);
        const QElapsedTimer clock = firstScreen(store, loader, "from cache:", 100);
        loader.Stop();
        RunUntil([&] { return loader.Done() == loader.Total(); }, 60000);
        std::printf("whole cache read:          %8.1f ms\n", clock.nsecsElapsed() / 1e6);
        // Let the one refresh request in flight end, then measure what the store holds.
        RunUntil([&] { return loader.InFlight() < 0; }, 10000);
        malloc_trim(0);
        const double heap = heapInUse() - heapBefore;
        const double resident = double(ResidentBytes() - residentBefore);
        const double n = double(store.EventCount());
        std::printf(
            "memory per event:          %8.1f B heap, %.1f B resident (limit 300; %lld events, %lld texts)\n",
            heap / n, resident / n, static_cast<long long>(store.EventCount()),
            static_cast<long long>(store.TextCount()));

        QElapsedTimer first;
        first.start();
        const auto firstHits = store.Search(QStringLiteral("h")).size();
        std::printf("first search after loading:%8.2f ms   (%zu hits)\n", first.nsecsElapsed() / 1e6,
                    firstHits);
        // Typed five times over, so that one moment of a busy machine does not make the figure.
        std::vector<double> times;
        for (int round = 0; round < 5; ++round) {
            for (const QString& word :
                 {QStringLiteral("harbour patrol"), QStringLiteral("episode 12"),
                  QString::fromUtf16(u"новости"), QStringLiteral("weather"), QStringLiteral("zzz")}) {
                for (qsizetype length = 1; length <= word.size(); ++length) {
                    QElapsedTimer t;
                    t.start();
                    const auto hits = store.Search(word.left(length));
                    times.push_back(t.nsecsElapsed() / 1e6);
                    if (round == 0 && length == word.size())
                        std::printf("  \"%s\": %zu hits\n", qPrintable(word), hits.size());
                }
            }
        }
        std::sort(times.begin(), times.end());
        std::printf(
            "search keystroke:          %8.2f ms median, %.2f ms at 95%%, %.2f ms worst of %zu (limit 10)\n",
            times[times.size() / 2], times[times.size() * 95 / 100], times.back(), times.size());
    }
    return 0;
}
