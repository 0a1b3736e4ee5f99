// Channel numbers typed on the keyboard, on a fake clock: when the entry goes to a channel, waits
// for more digits, says "no such channel", or is cancelled.
#include "app/CChannelNumberEntry.h"

#include <QStringList>
#include <cctype>
#include <gtest/gtest.h>

namespace {

using Shown = CChannelNumberEntry::Shown;

// Numbers as a box gives them out: 42 also begins 420, 7 is carried by two services (the first in
// the list wins), 1 begins 12, and nothing begins with 3, 5, 6, 8 or 9.
const CChannelNumberEntry::Channels kTv{{1, 101},  {2, 102},    {4, 104}, {12, 112},
                                        {42, 142}, {420, 1420}, {7, 107}, {7, 207}};

struct Case
{
    const char* name;
    // Space-separated: a digit, E (Enter), X (Escape), or "w<ms>" (time passes, then a poll).
    const char* input;
    int key;     // where the entry went, -1 nowhere
    qint64 atMs; // when it went there
    Shown shown; // at the end
    const char* digits;
};

const Case kCases[] = {
    {"no longer number: at once", "1 2", 112, 0, Shown::Nothing, ""},
    {"longest of a family: at once", "4 2 0", 1420, 0, Shown::Nothing, ""},
    {"two equal numbers: the first", "7", 107, 0, Shown::Nothing, ""},
    {"a longer number may follow: wait", "4 w1999", -1, 0, Shown::Digits, "4"},
    {"two seconds after the last digit", "4 w1999 w1", 104, 2000, Shown::Nothing, ""},
    {"each digit restarts the wait", "4 w1500 2 w1999", -1, 0, Shown::Digits, "42"},
    {"then goes", "4 w1500 2 w2000", 142, 3500, Shown::Nothing, ""},
    {"Enter goes at once", "4 2 E", 142, 0, Shown::Nothing, ""},
    {"Enter with nothing typed", "E", -1, 0, Shown::Nothing, ""},
    {"as the list writes it", "0 0 4 2", 142, 0, Shown::Nothing, ""},
    {"one leading zero: 042 may be 0420", "0 4 2", -1, 0, Shown::Digits, "042"},
    {"and Enter takes it as 42", "0 4 2 E", 142, 0, Shown::Nothing, ""},
    {"Escape forgets", "4 2 X w5000", -1, 0, Shown::Nothing, ""},
    {"no channel begins so: said at once", "9", -1, 0, Shown::NoChannel, "9"},
    {"no channel, found on the way", "4 3", -1, 0, Shown::NoChannel, "43"},
    {"no channel after the wait", "0 w2000", -1, 0, Shown::NoChannel, "0"},
    {"no channel goes away", "9 w999 w1", -1, 0, Shown::Nothing, ""},
    {"typing anew after no channel", "9 1 2", 112, 0, Shown::Nothing, ""},
    {"Escape during no channel", "9 X", -1, 0, Shown::Nothing, ""},
    {"four zeros: as long as the list writes", "0 0 0 0", -1, 0, Shown::NoChannel, "0000"},
};

class ChannelNumberEntry : public ::testing::TestWithParam<Case>
{
};

TEST_P(ChannelNumberEntry, GoesWhereAndWhen)
{
    const Case& c = GetParam();
    CChannelNumberEntry entry;
    qint64 now = 0;
    int key = -1;
    qint64 at = 0;
    const auto note = [&](int k) {
        if (k < 0)
            return;
        EXPECT_EQ(key, -1) << "went twice";
        key = k;
        at = now;
    };
    for (const QString& token : QString::fromLatin1(c.input).split(QLatin1Char(' '))) {
        if (token == QLatin1String("E")) {
            note(entry.Commit(kTv, now));
        } else if (token == QLatin1String("X")) {
            entry.Cancel();
        } else if (token.startsWith(QLatin1Char('w'))) {
            now += token.mid(1).toLongLong();
            note(entry.Poll(kTv, now));
        } else {
            note(entry.Digit(token.toInt(), kTv, now));
        }
    }
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(at, c.atMs);
    EXPECT_EQ(entry.Showing(), c.shown);
    EXPECT_EQ(entry.Digits(), QString::fromLatin1(c.digits));
    // The caller's timer: something waits exactly while something shows.
    EXPECT_EQ(entry.Deadline() >= 0, c.shown != Shown::Nothing);
}

INSTANTIATE_TEST_SUITE_P(Table, ChannelNumberEntry, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name;
                             for (const char* p = param.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The numbers are those of the shown media type, and only of services that can be streamed.
TEST(ChannelNumberEntryChannels, OneMediaTypeStreamableOnly)
{
    OwnedList<CServiceElement> services;
    const auto add = [&](int key, int type, int lcn, bool streamable) {
        auto s = std::make_unique<CServiceElement>();
        s->key = key;
        s->type = type;
        s->lcn = lcn;
        s->streamingPossible = streamable;
        services.push_back(std::move(s));
    };
    add(10, 0, 1, true);
    add(11, 1, 1, true);
    add(12, 0, 2, false);
    add(13, 1, 3, true);
    const auto numbers = [&](int type) {
        std::vector<std::pair<int, int>> out;
        for (const auto& c : CChannelNumberEntry::Of(services, type))
            out.emplace_back(c.number, c.key);
        return out;
    };
    EXPECT_EQ(numbers(0), (std::vector<std::pair<int, int>>{{1, 10}}));
    EXPECT_EQ(numbers(1), (std::vector<std::pair<int, int>>{{1, 11}, {3, 13}}));

    // Radio's 1 is not TV's 1.
    CChannelNumberEntry entry;
    EXPECT_EQ(entry.Digit(1, CChannelNumberEntry::Of(services, 1), 0), 11);
    EXPECT_EQ(entry.Digit(2, CChannelNumberEntry::Of(services, 0), 0), -1);
    EXPECT_EQ(entry.Showing(), Shown::NoChannel);
}

} // namespace
