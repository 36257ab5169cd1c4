// The search for Ether Dreams: the test DAC's status broadcast on loopback is heard, with all
// that it says of the DAC.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "output/etherdream/EtherDreamDiscovery.h"
#include "support/EtherDreamTestDac.h"

namespace vmb {
namespace {

// A UDP port that was free a moment ago.
std::uint16_t FreeUdpPort() {
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(probe);
  return ntohs(address.sin_port);
}

TEST(EtherDreamDiscovery, HearsTheTestDacsBroadcast) {
  const std::uint16_t port = FreeUdpPort();
  test::EtherDreamTestDac dac({.broadcastPort = port});
  const Result<std::vector<EtherDreamUnit>> heard = ListenForEtherDreams({port, 1.5});
  ASSERT_TRUE(heard) << heard.message();
  ASSERT_EQ(heard->size(), 1u);
  const EtherDreamUnit& unit = heard->front();
  EXPECT_EQ(AddressText(unit.address), "127.0.0.1");
  EXPECT_EQ(unit.MacText(), "00:11:22:aa:bb:cc");
  EXPECT_EQ(unit.broadcast.hardwareRevision, 2);
  EXPECT_EQ(unit.broadcast.softwareRevision, 3);
  EXPECT_EQ(unit.broadcast.bufferCapacity, 1800);
  EXPECT_EQ(unit.broadcast.maxPointRate, 100000u);
  EXPECT_EQ(unit.broadcast.status.playbackState, etherdream::kIdle);
  EXPECT_EQ(unit.broadcast.status.lightEngineState, etherdream::kLightEngineReady);
}

TEST(EtherDreamDiscovery, QuietNetworkGivesNoDacs) {
  const Result<std::vector<EtherDreamUnit>> heard = ListenForEtherDreams({FreeUdpPort(), 0.2});
  ASSERT_TRUE(heard) << heard.message();
  EXPECT_TRUE(heard->empty());
}

}  // namespace
}  // namespace vmb
