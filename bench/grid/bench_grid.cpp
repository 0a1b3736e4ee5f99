// The guide grid on a large box: 3,000 services with seven days of 20 events each (420,000 events)
// put straight into the guide store, 60 timers in the database. Measured: painting a full screen
// of the grid (1,600 x 1,000 pixels), and one scroll step through time (half an hour) or channels
// (one row) together with the repaint it causes. Run with QT_QPA_PLATFORM=offscreen.
#include "bench/ui/WidgetBench.h"
#include "commands/CMainFrameMessages.h"
#include "model/CGuideElement.h"
#include "model/CGuideStore.h"
#include "model/CQuarnDataModel.h"
#include "model/ServiceKey.h"
#include "protocol/CQuarnWrapper.h"
#include "protocol/CQuarnXML.h"
#include "views/grid/CKelvoGuideGrid.h"

#include <QDateTime>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <pugixml.hpp>
#include <string>

namespace {

constexpr int kServices = 3000;
constexpr int kDays = 7;
constexpr int kEventsPerDay = 20;
constexpr int kTimers = 60;

std::string Reply(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quarn:query quarn:version=\"1.3\" "
           "quarn:created=\"2014-03-05T12:00:00\">" +
           body + "</quarn:query>";
}

QString BoxText(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
}

struct LargeBox
{
    LargeBox()
    {
        midnight = QDateTime(QDate(2014, 3, 3), QTime(0, 0)).toSecsSinceEpoch();
        noon = midnight + 2 * 86400 + 12 * 3600 + 10 * 60;
        // The timers record or play events of the first 30 services, linked by event id.
        std::string xml = R"(<pin error="0"/><sat idx="3" degree="192" name="Astra"><tp idx="7">)";
        for (int s = 0; s < kServices; ++s)
            xml +=
                QStringLiteral(
                    "<svc idx=\"%1\" type=\"0\"><service num=\"%2\" lcn=\"%2\">Channel %2 HD</service></svc>")
                    .arg(s)
                    .arg(s + 1)
                    .toStdString();
        xml += "</tp></sat>";
        for (int i = 0; i < kTimers; ++i) {
            const int service = i % 30;
            const qint64 start = noon + 3600 * (i % 10);
            xml += QStringLiteral(
                       "<alarm id=\"%1\" type=\"%2\" mode=\"1\" stime=\"%3\" etime=\"%4\"><svc sat=\"3\" "
                       "type=\"0\" idx=\"%5\"/><evt id=\"%6\">E</evt></alarm>")
                       .arg(100 + i)
                       .arg(i % 2)
                       .arg(BoxText(start), BoxText(start + 3600))
                       .arg(service)
                       .arg(EventId(service, 2 * kEventsPerDay + 10 + i / 30))
                       .toStdString();
        }
        pugi::xml_document doc;
        wrapper.SetResponseBody(QByteArray::fromStdString(Reply(xml)));
        if (!wrapper.LoadReply(doc) || !db.ReloadFromDocument(doc) ||
            db.Services().size() != size_t(kServices)) {
            std::fprintf(stderr, "the services did not load\n");
            std::exit(1);
        }
        for (int s = 0; s < kServices; ++s) {
            // Events of uneven lengths (72 minutes on average) so that cells start anywhere.
            CGuideElement guide;
            guide.boxTime = noon;
            qint64 t = midnight;
            for (int e = 0; e < kDays * kEventsPerDay; ++e) {
                auto event = std::make_unique<CEventElement>();
                event->id = EventId(s, e);
                event->start = t;
                t += 60 * (30 + ((s * 7 + e * 13) % 85)); // 30 to 114 minutes
                event->end = t;
                event->name = QStringLiteral("Programme %1").arg((s + e) % 500);
                event->text = QStringLiteral("Episode %1 of a long-running series").arg(e % 40);
                guide.events.push_back(std::move(event));
            }
            store.Put(MakeServiceKey(0, s), guide);
        }
        for (int s = 0; s < kServices; ++s)
            keys.push_back(MakeServiceKey(0, s));
    }

    static int EventId(int service, int event) { return service * 1000 + event; }

    qint64 midnight = 0;
    qint64 noon = 0;
    CQuarnWrapper wrapper;
    CQuarnXML reader{wrapper};
    CQuarnDataModel db{reader};
    CGuideStore store;
    std::vector<int> keys;
};

LargeBox& Box()
{
    static LargeBox box;
    return box;
}

struct ShownGrid
{
    ShownGrid() : grid(Box().db, Box().store, messages, [] { return Box().noon; })
    {
        grid.resize(1600, 1000);
        grid.show();
        grid.SetServices(Box().keys);
        grid.ScrollToNow();
    }

    CMainFrameMessages messages;
    CKelvoGuideGrid grid;
};

void BM_PaintFullScreen(benchmark::State& state)
{
    ShownGrid shown;
    widgetbench::RepaintEachIteration(state, shown.grid);
    state.counters["rows"] = shown.grid.VisibleRows();
}

// Each iteration takes one step and paints the grid as it then stands.
void StepAndPaint(benchmark::State& state, const std::function<void(CKelvoGuideGrid&)>& step)
{
    ShownGrid shown;
    QImage target(shown.grid.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        step(shown.grid);
        shown.grid.render(&target);
        benchmark::ClobberMemory();
    }
}

void BM_StepTimeAndPaint(benchmark::State& state)
{
    int step = 0;
    // Back and forth across a few hours, so every step builds new cells.
    StepAndPaint(state, [&step](CKelvoGuideGrid& grid) {
        grid.StepTime((step++ / 8) % 2 == 0 ? CKelvoGuideGrid::kStepSeconds : -CKelvoGuideGrid::kStepSeconds);
    });
}

void BM_StepRowAndPaint(benchmark::State& state)
{
    StepAndPaint(state, [](CKelvoGuideGrid& grid) {
        grid.SetTopRow(grid.TopRow() + 1 >= kServices - grid.VisibleRows() ? 0 : grid.TopRow() + 1);
    });
}

void BM_PageRowsAndPaint(benchmark::State& state)
{
    StepAndPaint(state, [](CKelvoGuideGrid& grid) {
        const int page = grid.VisibleRows() - 1;
        grid.SetTopRow(grid.TopRow() + page >= kServices - grid.VisibleRows() ? 0 : grid.TopRow() + page);
    });
}

} // namespace

BENCHMARK(BM_PaintFullScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepTimeAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepRowAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRowsAndPaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return widgetbench::Run(argc, argv, [] { Box(); });
}
