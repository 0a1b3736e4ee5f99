#include "discovery/HostFromUrl.h"

#include <gtest/gtest.h>

namespace {
struct UrlCase
{
    const char* url;
    const char* expected; // dotted form of the result
};

constexpr UrlCase kCases[] = {
    {"http://192.168.1.20:49152/description.xml", "192.168.1.20"},
    // A description served on port 80 may leave the port out; the box must still be choosable.
    {"http://192.168.1.20/description.xml", "192.168.1.20"},
    {"http://192.168.1.20", "192.168.1.20"},
    {"http://192.168.1.20:80", "192.168.1.20"},
    {"HTTP://10.0.0.1:8080/a?b=c#d", "10.0.0.1"},
    {"http://user:secret@10.0.0.2:8200/root.xml", "10.0.0.2"},
    {"https://172.16.5.4/root.xml", "172.16.5.4"},
    {"http://127.0.0.1:1/", "127.0.0.1"},
    {"http://255.255.255.255/", "255.255.255.255"},
    // No host: nothing to choose.
    {"", "0.0.0.0"},
    {"http:///description.xml", "0.0.0.0"},
    {"description.xml", "0.0.0.0"},
    {"//10.0.0.3:80/description.xml", "0.0.0.0"},
    {"http:", "0.0.0.0"},
    // A host that is not a dotted IPv4 address is not looked up.
    {"http://stb.local:8080/description.xml", "0.0.0.0"},
    {"http://[::1]:8080/description.xml", "0.0.0.0"},
    {"http://[fe80::1%25eth0]/", "0.0.0.0"},
    {"http://256.1.1.1/", "0.0.0.0"},
    {"http://1.2.3.4.5/", "0.0.0.0"},
    // Other spellings of an IPv4 host are read the way a connection to the URL would read them.
    {"http://192.168.001.020/", "192.168.1.16"},
    {"http://0x7f.0.0.1/", "127.0.0.1"},
    // Not well-formed.
    {"http://10.0.0.9:port/", "0.0.0.0"},
    {"http://10.0.0.9:99999/", "0.0.0.0"},
    {"http://10.0.0.9 /", "0.0.0.0"},
    {"http://10.0.0.9:80:80/", "0.0.0.0"},
};

TEST(HostFromUrl, TakesTheDottedIPv4HostOfAWellFormedUrl)
{
    for (const UrlCase& c : kCases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DottedIPv4(HostFromUrl(QString::fromUtf8(c.url))).toStdString(), std::string(c.expected));
    }
}

TEST(HostFromUrl, AddressIsInHostByteOrder)
{
    EXPECT_EQ(HostFromUrl(QStringLiteral("http://192.168.1.20:80/")), 0xC0A80114u);
}

TEST(HostFromUrl, OversizedOrBinaryInputGivesZero)
{
    const QString longUrl = QStringLiteral("http://10.0.0.1/") + QString(5000, QLatin1Char('a'));
    EXPECT_EQ(HostFromUrl(longUrl), 0u);
    const QString withNul = QStringLiteral("http://10.0.0.1") + QChar(0) + QStringLiteral("/x");
    EXPECT_EQ(HostFromUrl(withNul), 0u);
}

TEST(ParseDottedIPv4, OnlyFourDecimalOctets)
{
    quint32 address = 0;
    EXPECT_TRUE(ParseDottedIPv4(QStringLiteral("0.0.0.0"), address));
    EXPECT_EQ(address, 0u);
    EXPECT_TRUE(ParseDottedIPv4(QStringLiteral("1.2.3.4"), address));
    EXPECT_EQ(address, 0x01020304u);
    for (const char* bad : {"", "1.2.3", "1.2.3.", ".1.2.3", "1..2.3", "1.2.3.4 ", "01.2.3.4", "1.2.3.1000",
                            "a.b.c.d", "1.2.3.-4", "+1.2.3.4"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseDottedIPv4(QString::fromUtf8(bad), address));
    }
}
} // namespace
