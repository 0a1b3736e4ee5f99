// The store of many services' guides: events in start order with their texts, the event on air,
// replacing and removing a guide, and the search over every held event (letter case, diacritics,
// a needle that grows, guides that arrive between two keystrokes, a restricted set of services).
#include "model/CGuideElement.h"
#include "model/CGuideStore.h"
#include "model/ServiceKey.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct E
{
    int id;
    qint64 start;
    qint64 minutes;
    QString name;
    QString text;
};

CGuideElement Guide(qint64 boxTime, const std::vector<E>& events)
{
    CGuideElement g;
    g.boxTime = boxTime;
    for (const E& e : events) {
        auto event = std::make_unique<CEventElement>();
        event->id = e.id;
        event->start = e.start;
        event->end = e.start + e.minutes * 60;
        event->name = e.name;
        event->text = e.text;
        g.events.push_back(std::move(event));
    }
    return g;
}

const int kOne = MakeServiceKey(0, 1);
const int kTwo = MakeServiceKey(0, 2);
const int kRadio = MakeServiceKey(1, 1);
constexpr qint64 T = 1'700'000'000;

std::vector<std::pair<int, int>> Ids(const CGuideStore& store, const std::vector<CGuideStore::Hit>& hits)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& h : hits)
        out.emplace_back(h.serviceKey, store.Events(h.serviceKey)[static_cast<std::size_t>(h.index)].id);
    return out;
}

TEST(GuideStore, KeepsEventsInStartOrderWithTheirTextsAndFindsTheOneOnAir)
{
    CGuideStore store;
    int changed = 0;
    QObject::connect(&store, &CGuideStore::guideChanged, [&](int key) { changed += key == kOne; });
    // Out of order, as a box may send them; a repeated title is kept once.
    store.Put(kOne, Guide(T, {{3, T + 7200, 60, "News", "Late"},
                              {1, T, 60, "News", "Early"},
                              {2, T + 3600, 60, "Film", ""}}));
    EXPECT_EQ(changed, 1);
    ASSERT_TRUE(store.Has(kOne));
    EXPECT_FALSE(store.Has(kTwo));
    EXPECT_EQ(store.BoxTime(kOne), T);
    const auto events = store.Events(kOne);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, 1);
    EXPECT_EQ(events[1].id, 2);
    EXPECT_EQ(events[2].id, 3);
    EXPECT_EQ(store.Text(events[0].title), "News");
    EXPECT_EQ(events[0].title, events[2].title);
    EXPECT_EQ(store.Text(events[1].text), "");
    EXPECT_EQ(store.Text(events[2].text), "Late");

    const struct
    {
        qint64 when;
        int index;
    } cases[] = {{T - 10, 0}, {T, 0}, {T + 3599, 0}, {T + 3600, 1}, {T + 10799, 2}, {T + 10800, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(store.EventAt(kOne, c.when), c.index) << c.when - T;
    EXPECT_EQ(store.EventAt(kTwo, T), -1);

    // A new reply replaces the guide as a whole.
    store.Put(kOne, Guide(T + 60, {{9, T, 30, "Other", ""}}));
    ASSERT_EQ(store.Events(kOne).size(), 1u);
    EXPECT_EQ(store.EventCount(), 1);
    EXPECT_EQ(store.BoxTime(kOne), T + 60);
    store.Remove(kOne);
    EXPECT_FALSE(store.Has(kOne));
    EXPECT_EQ(store.EventCount(), 0);
    EXPECT_TRUE(store.Search("other").empty());
}

TEST(GuideStore, SearchIgnoresCaseAndDiacriticsAndReturnsTimeOrderWithTheChannel)
{
    CGuideStore store;
    store.Put(kOne, Guide(T, {{1, T + 600, 30, "Café Society", ""},
                              {2, T + 3000, 30, "Weather", "Rain at the café"},
                              {3, T + 9000, 30, "Sport", ""}}));
    store.Put(kTwo, Guide(T, {{7, T + 60, 30, QString::fromUtf16(u"İstanbul Geceleri"), ""},
                              {8, T + 1200, 30, "CAFE NOIR", ""}}));
    store.Put(kRadio,
              Guide(T, {{5, T + 2000, 30, QString::fromUtf16(u"Погода"), QString::fromUtf16(u"Ёлка")}}));

    const struct
    {
        const char16_t* needle;
        std::vector<std::pair<int, int>> hits;
    } cases[] = {
        {u"cafe", {{kOne, 1}, {kTwo, 8}, {kOne, 2}}},
        {u"CAFÉ", {{kOne, 1}, {kTwo, 8}, {kOne, 2}}},
        {u"istanbul", {{kTwo, 7}}},
        {u"ПОГОДА", {{kRadio, 5}}},
        {u"елка", {{kRadio, 5}}},
        {u"rain at", {{kOne, 2}}},
        {u"nothing like this", {}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        const QString needle = QString::fromUtf16(c.needle);
        EXPECT_EQ(Ids(store, store.Search(needle)), c.hits) << needle.toStdString();
    }
    const std::vector<int> onlyTwo{kTwo};
    EXPECT_EQ(Ids(store, store.Search("cafe", onlyTwo)), (std::vector<std::pair<int, int>>{{kTwo, 8}}));
    EXPECT_EQ(Ids(store, store.Search("cafe", {}, 2)),
              (std::vector<std::pair<int, int>>{{kOne, 1}, {kTwo, 8}}));
}

TEST(GuideStore, TypingNarrowsAndGuidesThatArriveBetweenKeystrokesAreFound)
{
    CGuideStore store;
    store.Put(kOne, Guide(T, {{1, T, 30, "Harbour Patrol", ""}, {2, T + 1800, 30, "Harvest", ""}}));
    // Each keystroke in turn, as the search field sends them; backspace widens again.
    EXPECT_EQ(store.Search("h").size(), 2u);
    EXPECT_EQ(store.Search("ha").size(), 2u);
    EXPECT_EQ(store.Search("har").size(), 2u);
    EXPECT_EQ(Ids(store, store.Search("harb")), (std::vector<std::pair<int, int>>{{kOne, 1}}));
    // Guides that came while the user types: a new text, and a replaced guide.
    store.Put(kTwo, Guide(T, {{4, T - 600, 30, "Harbour Lights", ""}}));
    store.Put(kOne, Guide(T, {{3, T + 600, 30, "Harbour Patrol", ""}}));
    EXPECT_EQ(Ids(store, store.Search("harbo")), (std::vector<std::pair<int, int>>{{kTwo, 4}, {kOne, 3}}));
    EXPECT_EQ(store.Search("har").size(), 2u);
    EXPECT_EQ(store.Search("harbour patrol").size(), 1u);
    store.Clear();
    EXPECT_TRUE(store.Search("harbour").empty());
    store.Put(kTwo, Guide(T, {{5, T, 30, "Harbour", ""}}));
    EXPECT_EQ(store.Search("harbour").size(), 1u);
}

TEST(GuideStore, SearchOverManyGuidesAgreesWithAPlainScanInTimeOrder)
{
    // Enough events for the store's bucketed time order, replaced guides merged into it, and
    // needles that fall at every place of texts of many lengths.
    CGuideStore store;
    std::vector<std::vector<E>> guides(48);
    unsigned seed = 7;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    const QStringList words{"alpha", "Beta", "gamma", "Delta", "omega", "Kappa", "zeta"};
    const auto refill = [&](int s) {
        guides[static_cast<std::size_t>(s)].clear();
        for (int n = 0; n < 120; ++n) {
            QString title;
            for (unsigned w = 0; w < 1 + next() % 6; ++w)
                title += words[static_cast<int>(next() % 7)] + QString::number(next() % 50);
            guides[static_cast<std::size_t>(s)].push_back(
                {n, T + static_cast<qint64>(next() % 5000) * 60, 30, title, n % 3 ? QString() : title + "!"});
        }
        store.Put(MakeServiceKey(0, s), Guide(T, guides[static_cast<std::size_t>(s)]));
    };
    for (int s = 0; s < 48; ++s)
        refill(s);
    for (const int round : {0, 1}) {
        if (round == 1) {
            for (const int s : {3, 17, 40})
                refill(s); // merged into the order the first round built
        }
        for (const char* needle : {"a", "ta", "mma4", "kappa1", "alphabeta", "zeta49", "omega0delta"}) {
            std::vector<std::tuple<qint64, int, int>> expected;
            for (int s = 0; s < 48; ++s) {
                for (const E& e : guides[static_cast<std::size_t>(s)]) {
                    if (e.name.contains(QLatin1String(needle), Qt::CaseInsensitive) ||
                        e.text.contains(QLatin1String(needle), Qt::CaseInsensitive))
                        expected.emplace_back(e.start, MakeServiceKey(0, s), e.id);
                }
            }
            const auto hits = store.Search(QLatin1String(needle));
            ASSERT_EQ(hits.size(), expected.size()) << needle << " round " << round;
            std::multiset<std::tuple<qint64, int, int>> want(expected.begin(), expected.end());
            qint64 previous = 0;
            for (const auto& h : hits) {
                const auto& e = store.Events(h.serviceKey)[static_cast<std::size_t>(h.index)];
                EXPECT_GE(e.start, previous) << needle;
                previous = e.start;
                EXPECT_EQ(want.erase(std::make_tuple(e.start, h.serviceKey, e.id)), 1u) << needle;
            }
        }
    }
}

TEST(GuideStore, HostileGuidesKeepTheStoreSound)
{
    CGuideStore store;
    // Overlapping events whose ends are out of order, a start before 1970, a text past the length
    // kept, cut where a character starts.
    const QString huge =
        QString(65535, QLatin1Char('x')) + QString::fromUtf16(u"é") + QString(100, QLatin1Char('y'));
    store.Put(kOne,
              Guide(T, {{1, T, 600, "Long", huge}, {2, T + 60, 1, "Short", ""}, {3, -5000, 1, "Old", ""}}));
    ASSERT_EQ(store.Events(kOne).size(), 3u);
    EXPECT_EQ(store.EventAt(kOne, T + 30), 1); // "Long", on air, comes before "Short" ends
    EXPECT_EQ(store.EventAt(kOne, T + 300), 1);
    EXPECT_EQ(store.Text(store.Events(kOne)[1].text), QString(65535, QLatin1Char('x')));
    EXPECT_EQ(store.Search("old").size(), 1u);
    EXPECT_EQ(store.Text(999999), QString());
    EXPECT_TRUE(store.Search(QString(QChar(0))).empty()) << "a zero character matches nothing";

    // Texts enough to fill more than one block of the pool, each ending in its own mark.
    std::vector<E> many;
    for (int i = 0; i < 300; ++i)
        many.push_back({100 + i, T + i * 60, 1, "Wide",
                        QString(20000, QLatin1Char('w')) + QStringLiteral("mark%1.").arg(i)});
    store.Put(kTwo, Guide(T, many));
    EXPECT_EQ(store.Search("mark").size(), 300u);
    for (const int i : {0, 150, 209, 210, 299}) {
        const auto hits = store.Search(QStringLiteral("mark%1.").arg(i));
        ASSERT_EQ(hits.size(), 1u) << i;
        EXPECT_EQ(store.Events(kTwo)[static_cast<std::size_t>(hits[0].index)].id, 100 + i);
        EXPECT_TRUE(store.Text(store.Events(kTwo)[static_cast<std::size_t>(hits[0].index)].text)
                        .endsWith(QStringLiteral("mark%1.").arg(i)));
    }
}

} // namespace
