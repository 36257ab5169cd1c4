// The scan for IDN units: a named receiver on loopback found with its names, status and laser
// service; hosts that cannot be asked noted while the scan goes on.
#include <gtest/gtest.h>

#include "output/idn/IdnDiscovery.h"
#include "support/IdnReceiver.h"

namespace vmb {
namespace {

// Scans for receivers that each test starts on loopback, and checks how the answers are sorted
// into units and problems. A receiver is built first because its port goes into the host text
// handed to ScanForIdn. A scan that meets unusable or silent hosts still succeeds, so the tests
// assert the result before they read its lists. The last test calls ParseHostAndPort directly to
// pin which host texts are accepted and which port they get.
TEST(IdnDiscovery, NamedReceiverIsFoundWithItsNamesStatusAndLaser) {
  test::IdnTestReceiver receiver({"lab-dac", {0x01, 0xAB, 0xCD}, idn::kRealtime | idn::kOccupied});
  const std::string named = "127.0.0.1:" + std::to_string(receiver.Port());
  // With broadcast on as well as the host named, the unit must still be listed once, not once for
  // each way of asking.
  for (const bool broadcast : {false, true}) {
    SCOPED_TRACE(broadcast);
    const Result<IdnScanResult> found = ScanForIdn({{named}, broadcast, 0.5});
    ASSERT_TRUE(found) << found.message();
    EXPECT_TRUE(found->problems.empty());
    ASSERT_EQ(found->units.size(), 1u);
    const IdnUnit& unit = found->units[0];
    EXPECT_EQ(EndpointText(unit.endpoint), named);
    EXPECT_EQ(unit.hostName, "lab-dac");
    // The id bytes 01 AB CD become lower-case hex with the leading zero kept.
    EXPECT_EQ(unit.unitId, "01abcd");
    EXPECT_TRUE(unit.Occupied());
    EXPECT_FALSE(unit.Malfunction() || unit.Offline() || unit.Excluded());
    EXPECT_TRUE(unit.listedServices);
    ASSERT_EQ(unit.lasers.size(), 1u);  // the service of another type is not one
    EXPECT_EQ(unit.lasers[0].serviceId, test::IdnTestReceiver::kLaserServiceId);
    EXPECT_EQ(unit.lasers[0].name, test::IdnTestReceiver::kLaserServiceName);
  }
}

TEST(IdnDiscovery, HostsThatCannotBeAskedAreNotedAndTheScanGoesOn) {
  test::IdnTestReceiver receiver;
  const Result<IdnScanResult> found = ScanForIdn(
      {{"127.0.0.1:0", "127.0.0.1:x", ":7255", "127.0.0.1:" + std::to_string(receiver.Port())},
       false,
       0.5});
  ASSERT_TRUE(found) << found.message();
  // Port 0, a port that is no number and an empty host give one problem each; the fourth host is
  // still asked and found.
  EXPECT_EQ(found->problems.size(), 3u);
  EXPECT_EQ(found->problems[0],
            "127.0.0.1:0: \"127.0.0.1:0\" names no UDP port after its colon (1 to 65535).");
  EXPECT_EQ(found->units.size(), 1u);
}

TEST(IdnDiscovery, SilentReceiverIsNotListed) {
  test::IdnTestReceiver receiver;
  receiver.FallSilent();
  const Result<IdnScanResult> found =
      ScanForIdn({{"127.0.0.1:" + std::to_string(receiver.Port())}, false, 0.3});
  ASSERT_TRUE(found) << found.message();
  EXPECT_TRUE(found->units.empty());
  // A host that does not answer the scan is not asked for its services either.
  EXPECT_EQ(receiver.Datagrams().size(), 1u);  // the scan request, answered by nothing
}

TEST(IdnDiscovery, HostsAreNamedWithOrWithoutAPort) {
  struct Case {
    const char* text;
    const char* host;
    int port;  // 0: refused
  };
  // Without a colon the default port passed in applies; 65535 is the highest accepted, and an
  // empty, negative or larger port is refused.
  for (const Case c :
       {Case{"laser.local", "laser.local", 7255}, Case{"10.0.0.9:7000", "10.0.0.9", 7000},
        Case{"h:65535", "h", 65535}, Case{"h:65536", "", 0}, Case{"h:", "", 0}, Case{"h:-1", "", 0},
        Case{"", "", 0}}) {
    SCOPED_TRACE(c.text);
    const Result<HostAndPort> parsed = ParseHostAndPort(c.text, idn::kPort);
    ASSERT_EQ(parsed.ok(), c.port != 0);
    if (!parsed) continue;
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
  }
}

}  // namespace
}  // namespace vmb
