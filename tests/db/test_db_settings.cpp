// Where the box is asked to stream to and which address the player opens.
#include "tests/db/DbTestSupport.h"

using namespace dbtest;

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wrapper.SetBoxAddress("192.168.0.3");
        wrapper.localAddressProvider = [this] { return localAddresses; };
    }

    QStringList localAddresses{"10.0.0.5", "192.168.0.20"};
    CQuarnWrapper wrapper;
    CQuarnXML reader{wrapper};
    CQuarnDataModel db{reader};
};

TEST_F(SettingsTest, ClientPorts)
{
    EXPECT_EQ(CBoxSettings::ClientPort(0), 5004);
    EXPECT_EQ(CBoxSettings::ClientPort(1), 0);
    EXPECT_EQ(CBoxSettings::ClientPort(2), 8080);
    EXPECT_EQ(CBoxSettings::ClientPort(3), -1);
    EXPECT_EQ(CBoxSettings::ClientPort(-1), -1);
}

struct AddressCase
{
    int protocol;
    bool stod;
    int stodProtocol;
    int targetProtocol;
    const char* targetAddress;
    int targetPort;
    const char* media;
};

class StreamTargetTest : public SettingsTest, public ::testing::WithParamInterface<AddressCase>
{
};

TEST_P(StreamTargetTest, TargetAndMediaAddress)
{
    const AddressCase& c = GetParam();
    db.Settings().streamingProtocol = c.protocol;
    db.Settings().stodEnabled = c.stod;
    db.Settings().stodProtocol = c.stodProtocol;
    db.Settings().stodAddress = "192.168.0.50";
    db.Settings().stodPort = 1234;
    const CStreamingTarget t = db.StreamingTarget();
    EXPECT_EQ(t.protocol, c.targetProtocol);
    EXPECT_EQ(t.address, c.targetAddress);
    EXPECT_EQ(t.port, c.targetPort);
    EXPECT_EQ(db.GetMediaAddress(), c.media);
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, StreamTargetTest,
    ::testing::Values(
        AddressCase{0, false, 2, 0, "192.168.0.20", 5004, "rtp://192.168.0.20:5004"},
        // UDP listens for any sender: the box's stream comes from the box's address. Port 0 asks
        // the box for its default port.
        AddressCase{1, false, 2, 1, "192.168.0.20", 0, "udp://@:1234"},
        AddressCase{2, false, 0, 2, "192.168.0.20", 8080, "http://root:@192.168.0.3/quarn/content.m3u8"},
        // The other device gets the stream; the player still names this computer's port.
        AddressCase{2, true, 0, 0, "192.168.0.50", 1234, "rtp://192.168.0.20:8080"},
        AddressCase{0, true, 2, 2, "192.168.0.50", 1234, "http://root:@192.168.0.3/quarn/content.m3u8"},
        AddressCase{0, true, 1, 1, "192.168.0.50", 1234, "udp://@:5004"},
        AddressCase{7, false, 0, 7, "192.168.0.20", -1, ""}));

TEST_F(SettingsTest, CredentialsCannotMoveTheHost)
{
    db.Settings().streamingProtocol = 2;
    db.Settings().userName = "ad@m:in/";
    db.Settings().password = "p@ss:w/rd%20";
    EXPECT_EQ(db.GetMediaAddress(),
              "http://ad%40m%3Ain%2F:p%40ss%3Aw%2Frd%2520@192.168.0.3/quarn/content.m3u8");
    db.Settings().userName = "root";
    db.Settings().password = "secret-1_2.x~";
    EXPECT_EQ(db.GetMediaAddress(), "http://root:secret-1_2.x~@192.168.0.3/quarn/content.m3u8");
}

TEST_F(SettingsTest, WithoutLocalAddressTheEarlierChoiceStays)
{
    db.Settings().streamingProtocol = 0;
    localAddresses = {};
    EXPECT_EQ(db.GetMediaAddress(), "rtp://:5004");
    localAddresses = {"192.168.0.7"};
    EXPECT_EQ(db.GetMediaAddress(), "rtp://192.168.0.7:5004");
    localAddresses = {"10.1.1.1"};
    EXPECT_EQ(db.GetMediaAddress(), "rtp://192.168.0.7:5004");
    EXPECT_EQ(db.StreamingTarget().address, "192.168.0.7");
}

} // namespace
