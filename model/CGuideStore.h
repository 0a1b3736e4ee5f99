#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <span>
#include <unordered_map>
#include <vector>

struct CGuideElement;

// The guides of every service learnt so far, for the views that look across channels (grid, now
// and next, search). Separate from the one-service guide record of the database: that one is
// replaced by every guide request and emptied by a reload, this one grows as guides arrive and
// keeps them across reloads. A box that lists thousands of services holds hundreds of thousands of
// events here, so an event is a small value and its texts are kept once in a shared pool.
class CGuideStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CGuideStore)

public:
    using TextId = quint32;
    struct Event
    {
        int id = -1;
        qint64 start = 0;
        qint64 end = 0;
        TextId title = 0;
        TextId text = 0;
    };

    explicit CGuideStore(QObject* parent = nullptr);
    ~CGuideStore() override;

    // Puts the events of `guide` in place of those of `serviceKey`, in start order, stamped with
    // the reply's box time. Emits guideChanged.
    void Put(int serviceKey, const CGuideElement& guide);
    void Remove(int serviceKey);
    void Clear();

    bool Has(int serviceKey) const;
    // Box time of the reply the service's guide came from; 0 when none is held.
    qint64 BoxTime(int serviceKey) const;
    // The service's events in start order; empty when none is held.
    std::span<const Event> Events(int serviceKey) const;
    // Index of the event on air at `when`, or else of the first that starts after it; -1 none.
    int EventAt(int serviceKey, qint64 when) const;
    QString Text(TextId id) const;

    int ServiceCount() const;
    qsizetype EventCount() const;

    struct Hit
    {
        int serviceKey = -1;
        int index = -1; // into Events(serviceKey)
    };
    // Events whose title or description contains `needle` (case-insensitive), among `services`
    // (all held services when empty), in start order.
    std::vector<Hit> Search(const QString& needle, std::span<const int> services = {}) const;

signals:
    void guideChanged(int serviceKey);
    void cleared();

private:
    TextId Intern(const QString& text);

    std::vector<QString> m_texts; // id 0 is the empty text
    std::unordered_map<QString, TextId> m_textIds;
    struct Guide
    {
        qint64 boxTime = 0;
        std::vector<Event> events;
    };
    std::unordered_map<int, Guide> m_guides;
};
