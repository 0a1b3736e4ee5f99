// The background guide loader against the demo box on loopback, whose request log shows what was
// asked and when each reply left: rows on screen first, then a screen either side, then the rest;
// a scroll reorders what still waits; never two requests in flight; a user's operation waits for
// the one guide request in flight and nothing new is asked while it runs; a box that fails is
// asked again only after a growing pause; the next start shows the cached guides at once.
#include "DemoBoxProcess.h"
#include "RawHttp.h"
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
#include <functional>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the event loop until `done` or `ms` have passed.
bool RunUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void RunFor(int ms)
{
    RunUntil([] { return false; }, ms);
}

struct LogLine
{
    bool reply = false; // "# replied <target>"
    std::string target;
};

// The box's log, request lines and reply notes in order; other notes left out.
std::vector<LogLine> ReadLog(int port)
{
    std::vector<LogLine> lines;
    std::istringstream in(rawRequest(port, "GET", "/demobox/log").body);
    for (std::string line; std::getline(in, line);) {
        const auto put = line.find(" PUT ");
        const auto replied = line.find(" # replied ");
        if (put != std::string::npos)
            lines.push_back({false, line.substr(put + 5)});
        else if (replied != std::string::npos)
            lines.push_back({true, line.substr(replied + 11)});
    }
    return lines;
}

std::string GuideTarget(int key)
{
    return "/qnql?q=epg_info&svc_type=" + std::to_string(key >> 12) +
           "&svc_idx=" + std::to_string(key & 0xFFF);
}

// The guide requests in the order they were sent.
std::vector<std::string> GuideRequests(const std::vector<LogLine>& log)
{
    std::vector<std::string> out;
    for (const auto& l : log) {
        if (!l.reply && l.target.find("epg_info") != std::string::npos)
            out.push_back(l.target);
    }
    return out;
}

// Every request's reply left before the next request came: one in flight at a time.
testing::AssertionResult OneInFlight(const std::vector<LogLine>& log)
{
    int open = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        open += log[i].reply ? -1 : 1;
        if (open > 1)
            return testing::AssertionFailure() << "two in flight at log line " << i << ": " << log[i].target;
    }
    return testing::AssertionSuccess();
}

class GuideLoaderTest : public ::testing::Test
{
protected:
    void Connect(const std::vector<std::string>& extra)
    {
        std::vector<std::string> args{"--no-ffmpeg", "--no-upnp", "--services", "120"};
        args.insert(args.end(), extra.begin(), extra.end());
        box = std::make_unique<DemoBoxProcess>(args);
        ASSERT_TRUE(box->ok()) << box->error();
        wrapper.address = QString::fromStdString(box->host());
        wrapper.port = box->port();
        ASSERT_TRUE(db.UpdateService());
        for (const auto& s : db.Services())
            keys.push_back(s->key);
        ASSERT_GE(keys.size(), 110u);
        ASSERT_TRUE(cacheDir.isValid());
        rawRequest(box->port(), "GET", "/demobox/log?clear=1");
    }
    QString BoxId() const { return wrapper.address + ':' + QString::number(wrapper.port); }
    // A loader for `boxId` (this box when empty) and every service, positions [first, first +
    // count) on screen; started unless told otherwise.
    std::unique_ptr<CGuideLoader> MakeLoader(CGuideStore& store, int first, int count, bool start = true,
                                             const QString& boxId = QString())
    {
        auto loader = std::make_unique<CGuideLoader>(wrapper, reader, store);
        loader->SetCacheRoot(cacheDir.path());
        loader->SetBox(boxId.isEmpty() ? BoxId() : boxId);
        loader->SetServices(keys);
        loader->SetVisible(first, count);
        if (start)
            loader->Start();
        return loader;
    }

    std::unique_ptr<DemoBoxProcess> box;
    CQuarnWrapper wrapper;
    CQuarnXML reader{wrapper};
    CQuarnDataModel db{reader};
    std::vector<int> keys;
    QTemporaryDir cacheDir;
};

TEST_F(GuideLoaderTest, ScreenFirstThenNeighboursThenTheRestAndAScrollReorders)
{
    Connect({"--request-delay", "15"});
    CGuideStore store;
    auto loader = MakeLoader(store, 50, 4);
    ASSERT_TRUE(RunUntil([&] { return store.ServiceCount() >= 12; }, 10000));

    // Positions 50-53 on screen, then 54, 49, 55, 48, ... a screen either side, then from the top.
    std::vector<std::string> expected;
    for (const int pos : {50, 51, 52, 53, 54, 49, 55, 48, 56, 47, 57, 46, 0, 1})
        expected.push_back(GuideTarget(keys[static_cast<std::size_t>(pos)]));
    const auto sent = GuideRequests(ReadLog(box->port()));
    ASSERT_GE(sent.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(sent[i], expected[i]) << i;

    // A scroll: after the one in flight, the new screen comes first.
    const std::size_t before = GuideRequests(ReadLog(box->port())).size();
    loader->SetVisible(100, 3);
    ASSERT_TRUE(
        RunUntil([&] { return store.Has(keys[100]) && store.Has(keys[101]) && store.Has(keys[102]); }, 5000));
    const auto log = ReadLog(box->port());
    const auto after = GuideRequests(log);
    ASSERT_GE(after.size(), before + 3);
    std::vector<std::string> next(after.begin() + static_cast<std::ptrdiff_t>(before), after.end());
    // The request that was in flight at the scroll may come first, then the screen.
    const std::size_t skip = next.front() == GuideTarget(keys[100]) ? 0 : 1;
    ASSERT_GE(next.size(), skip + 3);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(next[skip + i], GuideTarget(keys[100 + i])) << i;
    EXPECT_TRUE(OneInFlight(log));

    // Everything arrives; a guide held and fresh is not asked again.
    ASSERT_TRUE(RunUntil([&] { return loader->Done() == loader->Total(); }, 20000));
    RunFor(200);
    const auto all = GuideRequests(ReadLog(box->port()));
    EXPECT_EQ(all.size(), keys.size());
    EXPECT_TRUE(OneInFlight(ReadLog(box->port())));
    EXPECT_GE(store.EventCount(), static_cast<qsizetype>(keys.size()) * 7 * 20);
}

TEST_F(GuideLoaderTest, AUserOperationWaitsForTheOneRequestInFlightAndNothingNewStartsMeanwhile)
{
    Connect({"--request-delay", "150"});
    CGuideStore store;
    auto loader = MakeLoader(store, 0, 10);
    ASSERT_TRUE(RunUntil([&] { return store.ServiceCount() >= 2 && loader->InFlight() >= 0; }, 5000));

    // The user's own request while a guide request is in flight: the user waits for that one and
    // then for the box's answer to its own, no more.
    QElapsedTimer clock;
    clock.start();
    pugi::xml_document doc;
    ASSERT_TRUE(wrapper.QueryStatus(doc));
    EXPECT_LT(clock.elapsed(), 2 * 150 + 250);
    RunFor(400);

    const auto log = ReadLog(box->port());
    EXPECT_TRUE(OneInFlight(log));
    std::size_t status = 0;
    while (status < log.size() && log[status].target.find("status") == std::string::npos)
        ++status;
    ASSERT_LT(status + 1, log.size());
    ASSERT_GE(status, 2u);
    EXPECT_TRUE(log[status - 1].reply)
        << "the guide in flight was answered before the user's request went out";
    EXPECT_NE(log[status - 2].target.find("epg_info"), std::string::npos);
    EXPECT_TRUE(log[status + 1].reply && log[status + 1].target.find("status") != std::string::npos)
        << "nothing was asked while the user's request waited";
    // And the loader went on afterwards.
    EXPECT_GT(GuideRequests(log).size(), 2u);
    EXPECT_NE(log.back().target.find("epg_info"), std::string::npos);
}

TEST_F(GuideLoaderTest, AFailingBoxIsAskedAgainOnlyAfterAGrowingPauseAndHostileRepliesAreSurvived)
{
    const struct
    {
        const char* mode;
        bool transport; // the exchange itself fails, rather than bringing an unreadable reply
    } cases[] = {{"reset", true}, {"garbage", false}, {"truncate", false}, {"http500", false}};
    Connect({"--request-delay", "0"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        rawRequest(box->port(), "GET", std::string("/demobox/fault?cmd=epg_info&mode=") + c.mode);
        rawRequest(box->port(), "GET", "/demobox/log?clear=1");
        CGuideStore store;
        // Under a box id of its own: no cache from the case before.
        auto loader = MakeLoader(store, 0, 10, true, BoxId() + c.mode);
        RunFor(2500);
        // Asked at once, after 1 s, then after 2 s more: three at most in 2.5 s, no spinning.
        const auto asked = GuideRequests(ReadLog(box->port())).size();
        EXPECT_GE(asked, 2u);
        EXPECT_LE(asked, 3u);
        EXPECT_EQ(store.ServiceCount(), 0);
        if (!c.transport) {
            // Each unreadable reply counts against its service, not against the next one.
            const auto sent = GuideRequests(ReadLog(box->port()));
            EXPECT_EQ(sent.front(), sent.back());
        }
        rawRequest(box->port(), "GET", "/demobox/fault?clear=1");
        // The box is well again: loading goes on by itself.
        ASSERT_TRUE(RunUntil([&] { return store.Has(keys[0]) && store.Has(keys[9]); }, 10000));
    }
}

TEST_F(GuideLoaderTest, TheNextStartShowsTheCachedGuidesAtOnceAndRefreshesThemInTheBackground)
{
    Connect({"--request-delay", "0"});
    {
        CGuideStore store;
        auto loader = MakeLoader(store, 0, 20);
        ASSERT_TRUE(RunUntil([&] { return loader->Done() == loader->Total(); }, 20000));
    }
    rawRequest(box->port(), "GET", "/demobox/log?clear=1");

    CGuideStore store;
    auto loader = MakeLoader(store, 60, 20, false);
    // The screen and a screen either side, before any turn of the event loop.
    for (int pos = 40; pos < 100; ++pos)
        ASSERT_TRUE(store.Has(keys[static_cast<std::size_t>(pos)])) << pos;
    EXPECT_GE(store.Events(keys[60]).size(), 7u * 20);
    EXPECT_TRUE(GuideRequests(ReadLog(box->port())).empty()) << "nothing asked before Start";
    // The rest of the cache a few files at a time, then the refresh from the box, screen first.
    ASSERT_TRUE(RunUntil([&] { return loader->Done() == loader->Total(); }, 5000));
    loader->Start();
    ASSERT_TRUE(RunUntil([&] { return GuideRequests(ReadLog(box->port())).size() >= 3; }, 5000));
    EXPECT_EQ(GuideRequests(ReadLog(box->port())).front(), GuideTarget(keys[60]));

    // Another box's guides are not shown for this one.
    CGuideStore other;
    auto otherLoader = MakeLoader(other, 0, 20, false, QStringLiteral("192.0.2.1:8080"));
    EXPECT_EQ(other.ServiceCount(), 0);
}

} // namespace
