// The guide cache: a guide written and read back is the same guide with its box time; a damaged
// file, one of another box and one of another version are ignored and removed; writes replace a
// file whole; the folder stays under its size limit by dropping the files written longest ago.
#include "model/CGuideElement.h"
#include "model/CGuideStore.h"
#include "model/ServiceKey.h"
#include "protocol/CGuideCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr qint64 T = 1'700'000'000;
const int kKey = MakeServiceKey(0, 42);
const QString kBox = QStringLiteral("127.0.0.1:8080");

CGuideElement Week(qint64 boxTime, int events)
{
    CGuideElement g;
    g.boxTime = boxTime;
    for (int i = 0; i < events; ++i) {
        auto e = std::make_unique<CEventElement>();
        e->id = 10000 + i;
        e->start = T + i * 1800;
        e->end = e->start + 1800;
        e->name = i % 3 == 0 ? QString::fromUtf16(u"Новости") : QStringLiteral("Episode %1").arg(i % 5);
        e->text = i % 2 == 0 ? QString() : QStringLiteral("Part %1 of the week").arg(i);
        g.events.push_back(std::move(e));
    }
    return g;
}

void ExpectSameGuide(const CGuideStore& a, const CGuideStore& b, int key)
{
    ASSERT_TRUE(b.Has(key));
    EXPECT_EQ(a.BoxTime(key), b.BoxTime(key));
    const auto x = a.Events(key);
    const auto y = b.Events(key);
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i].id, y[i].id);
        EXPECT_EQ(x[i].start, y[i].start);
        EXPECT_EQ(x[i].end, y[i].end);
        EXPECT_EQ(a.Text(x[i].title), b.Text(y[i].title));
        EXPECT_EQ(a.Text(x[i].text), b.Text(y[i].text));
    }
}

class GuideCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CACHE_HOME", dir.path().toUtf8());
    }
    QTemporaryDir dir;
};

TEST_F(GuideCacheTest, RoundTripKeepsEventsTextsAndBoxTime)
{
    CGuideCache cache; // under the user's cache folder, which the test moved into its own
    EXPECT_TRUE(cache.Root().startsWith(dir.path())) << cache.Root().toStdString();
    CGuideStore written;
    written.Put(kKey, Week(T + 5, 200));
    ASSERT_TRUE(cache.Write(kBox, kKey, written));
    EXPECT_TRUE(QFileInfo::exists(cache.FileOf(kBox, kKey)));

    CGuideStore read;
    ASSERT_TRUE(cache.Read(kBox, kKey, read));
    ExpectSameGuide(written, read, kKey);
    EXPECT_EQ(read.Search(QString::fromUtf16(u"новости")).size(), 67u);

    // An empty guide (the box knows none for the service) is a guide too.
    CGuideStore empty;
    empty.Put(MakeServiceKey(1, 3), Week(T, 0));
    ASSERT_TRUE(cache.Write(kBox, MakeServiceKey(1, 3), empty));
    CGuideStore emptyRead;
    ASSERT_TRUE(cache.Read(kBox, MakeServiceKey(1, 3), emptyRead));
    EXPECT_TRUE(emptyRead.Has(MakeServiceKey(1, 3)));
    EXPECT_FALSE(cache.Read(kBox, MakeServiceKey(1, 4), emptyRead)) << "nothing cached";
}

TEST_F(GuideCacheTest, DamagedForeignAndOtherVersionFilesAreIgnoredAndRemoved)
{
    CGuideCache cache(dir.path() + "/guides");
    CGuideStore store;
    store.Put(kKey, Week(T, 40));
    ASSERT_TRUE(cache.Write(kBox, kKey, store));
    const QString path = cache.FileOf(kBox, kKey);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();

    const auto other = [&] {
        // The same service of another box, its file put where this box's belongs.
        CGuideCache scratch(dir.path() + "/scratch");
        EXPECT_TRUE(scratch.Write(QStringLiteral("10.0.0.9:80"), kKey, store));
        QFile o(scratch.FileOf(QStringLiteral("10.0.0.9:80"), kKey));
        EXPECT_TRUE(o.open(QIODevice::ReadOnly));
        return o.readAll();
    };
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
    QByteArray otherVersion = good;
    otherVersion[5] = static_cast<char>(otherVersion[5] + 1); // the version follows the magic number
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", good.left(good.size() - 9)},
        {"one bit flipped", flipped},
        {"empty", QByteArray()},
        {"garbage", QByteArray(5000, '\x7f')},
        {"another box", other()},
        {"another version", otherVersion},
        {"longer", good + "x"},
    };
    for (const auto& c : cases) {
        QFile w(path);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(c.bytes);
        w.close();
        CGuideStore read;
        EXPECT_FALSE(cache.Read(kBox, kKey, read)) << c.name;
        EXPECT_FALSE(read.Has(kKey)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path)) << c.name << ": removed, so the next fetch replaces it";
    }
    // Replaced by the next write, and read again.
    ASSERT_TRUE(cache.Write(kBox, kKey, store));
    CGuideStore read;
    ASSERT_TRUE(cache.Read(kBox, kKey, read));
    ExpectSameGuide(store, read, kKey);
}

TEST_F(GuideCacheTest, StaysUnderItsLimitByDroppingTheOldest)
{
    CGuideCache cache(dir.path() + "/guides");
    CGuideStore store;
    for (int i = 0; i < 8; ++i)
        store.Put(MakeServiceKey(0, i), Week(T, 100));
    ASSERT_TRUE(cache.Write(kBox, MakeServiceKey(0, 0), store));
    const qint64 one = QFileInfo(cache.FileOf(kBox, MakeServiceKey(0, 0))).size();
    cache.SetLimitBytes(one * 4 + one / 2);
    for (int i = 1; i < 8; ++i) {
        QThread::msleep(15); // distinct modification times
        ASSERT_TRUE(cache.Write(kBox, MakeServiceKey(0, i), store));
    }
    EXPECT_LE(cache.SizeBytes(), cache.LimitBytes());
    EXPECT_FALSE(QFileInfo::exists(cache.FileOf(kBox, MakeServiceKey(0, 0)))) << "the oldest went first";
    EXPECT_TRUE(QFileInfo::exists(cache.FileOf(kBox, MakeServiceKey(0, 7)))) << "the newest stays";
    // A fresh count of the folder agrees with the one kept along the way.
    CGuideCache recount(dir.path() + "/guides");
    EXPECT_EQ(recount.SizeBytes(), cache.SizeBytes());
}

} // namespace
