#pragma once

// Guides put straight into a guide store, the way the loader puts them once they arrive.

#include "model/CGuideElement.h"
#include "model/CGuideStore.h"

#include <QString>
#include <memory>
#include <tuple>
#include <vector>

namespace gridtest {

struct Ev
{
    int id;
    qint64 start;
    qint64 end;
    const char* title = "";
    const char* text = "";
};

inline void Put(CGuideStore& store, int key, const std::vector<Ev>& events, qint64 boxTime = 0)
{
    CGuideElement guide;
    guide.boxTime = boxTime;
    for (const Ev& e : events) {
        auto event = std::make_unique<CEventElement>();
        event->id = e.id;
        event->start = e.start;
        event->end = e.end;
        event->name = QString::fromUtf8(e.title);
        event->text = QString::fromUtf8(e.text);
        guide.events.push_back(std::move(event));
    }
    store.Put(key, guide);
}

} // namespace gridtest
