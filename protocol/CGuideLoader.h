#pragma once

#include <QObject>
#include <QString>
#include <vector>

class CGuideStore;
class CQuarnWrapper;
class IBoxLink;

// Fetches the guides of many services into the guide store without holding the user interface:
// the box answers one request at a time and knows a guide only per service, so the loader asks for
// one guide at a time in the background (no busy state, no wait cursor), the rows on screen first,
// then their neighbours, then the rest. A user's own box operation waits at most for the one guide
// request in flight.
class CGuideLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CGuideLoader)

public:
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

signals:
    void progress(int done, int total);

private:
    CQuarnWrapper& m_wrapper;
    const IBoxLink& m_reader;
    CGuideStore& m_store;
    QString m_boxId;
    std::vector<int> m_services;
    int m_firstVisible = 0;
    int m_visibleCount = 0;
    bool m_running = false;
};
