#pragma once

#include "protocol/CGuideCache.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CGuideStore;
class CQuarnWrapper;
class IBoxLink;

// Fetches the guides of many services into the guide store without holding the user interface:
// the box answers one request at a time and knows a guide only per service, so the loader asks for
// one guide at a time in the background (no busy state, no wait cursor), the rows on screen first,
// then their neighbours, then the rest. A user's own box operation waits at most for the one guide
// request in flight.
//
// Guides are kept in the cache between runs and read from it first. A guide counts as fresh when
// it was fetched in this run and its reply is less than kStaleSeconds of box time old; one read
// from the cache is shown at once and fetched again in the same order as the missing ones.
class CGuideLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CGuideLoader)

public:
    // Programmes rarely move within a few hours; a guide older than this is asked again.
    static constexpr qint64 kStaleSeconds = 3 * 3600;

    CGuideLoader(CQuarnWrapper& wrapper, const IBoxLink& reader, CGuideStore& store,
                 QObject* parent = nullptr);
    ~CGuideLoader() override;

    // The box the guides belong to (address and port). Another box's guides are dropped and this
    // box's cached guides are read.
    void SetBox(const QString& boxId);
    // Every service whose guide is wanted, in the order the list shows them.
    void SetServices(std::vector<int> keys);
    // Positions [first, first + count) of that order are on screen now.
    void SetVisible(int first, int count);
    // Starts or stops asking; Stop leaves the request in flight to end by itself.
    void Start();
    void Stop();

    int Total() const;
    int Done() const;

    bool IsRunning() const { return m_running; }
    // The service whose guide is being asked for, or -1.
    int InFlight() const { return m_inFlight; }
    CGuideCache& Cache() { return m_cache; }
    // Replaces the cache (tests point it at a folder of their own).
    void SetCacheRoot(const QString& root);

signals:
    void progress(int done, int total);

private:
    void Pump();
    void SchedulePump(int delayMs);
    std::optional<int> NextWanted() const;
    bool Wanted(int key, qint64 boxNow) const;
    void OnReply(int key, int result, const std::optional<QByteArray>& body);
    void Failed(int key, bool transport);
    void ReadCache(int key);
    void ReadCacheOnScreen();
    void ReadCacheStep();
    qint64 BoxNow() const;
    void Forget();

    CQuarnWrapper& m_wrapper;
    const IBoxLink& m_reader;
    CGuideStore& m_store;
    CGuideCache m_cache;
    QString m_boxId;
    std::vector<int> m_services;
    int m_firstVisible = 0;
    int m_visibleCount = 0;
    bool m_running = false;

    int m_inFlight = -1;
    std::unordered_set<int> m_fetched;         // keys fetched from the box in this run
    std::unordered_map<int, int> m_badReplies; // keys whose replies could not be read
    std::unordered_set<int> m_cacheTried;      // keys whose cache file was looked for
    std::size_t m_cacheCursor = 0;             // next position the cache is read for
    QTimer m_pumpTimer;
    QTimer m_cacheTimer;
    QElapsedTimer m_clock;
    qint64 m_backoffUntilMs = 0;
    int m_backoffMs = 0;
};
