/*
 * Checks what `vmb dacs` lists, with a test receiver in this process playing the network laser.
 * The receiver's port goes into the --idn option, and the same port picks its entry out of the
 * JSON answer. A host that cannot be asked is reported in the listing and does not fail the
 * command.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "support/IdnReceiver.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

TEST(VmbDacs, NamesTheParallelPortsAndANetworkLaserOfAHostAsked) {
  // Must live until both runs below have ended, since each of them asks it.
  IdnTestReceiver receiver;
  const std::string host = "127.0.0.1:" + std::to_string(receiver.Port());
  const CliResult r = RunVmb({"dacs", "--json", "--idn", host});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QJsonObject found = ParseJsonLine(r.out);
  const QJsonArray ports = found["parallelPorts"].toArray();
  ASSERT_EQ(ports.size(), 2);
  EXPECT_EQ(ports[0].toObject()["name"].toString(), "LPT1");
  // toInt gives 0 for a string, so the address has to be printed as a JSON number.
  EXPECT_EQ(ports[1].toObject()["baseAddress"].toInt(), 632);
  QJsonObject unit;
  // The list may hold other units too, so the entry is chosen by port and not by position.
  for (const QJsonValue& u : found["idn"].toArray())
    if (u.toObject()["port"].toInt() == receiver.Port()) unit = u.toObject();
  ASSERT_FALSE(unit.isEmpty()) << r.out;
  EXPECT_EQ(unit["address"].toString(), "127.0.0.1");
  EXPECT_EQ(unit["hostName"].toString(), "vmb-test-receiver");
  EXPECT_EQ(unit["unitId"].toString().isEmpty(), false);
  EXPECT_EQ(unit["status"].toString(), "");
  const QJsonArray lasers = unit["lasers"].toArray();
  ASSERT_EQ(lasers.size(), 1) << r.out;
  EXPECT_EQ(lasers[0].toObject()["name"].toString(), "Test laser");
  EXPECT_EQ(lasers[0].toObject()["dac"].toString().toStdString(), "idn:" + host + "/1");

  const CliResult text = RunVmb({"dacs", "--idn", host});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("idn:" + host + "/1  Test laser"), std::string::npos) << text.out;
}

TEST(VmbDacs, AHostThatCannotBeAskedIsNamedWithWhy) {
  // Names under .invalid are reserved and do not resolve, so the failure needs no particular
  // network.
  const CliResult r = RunVmb({"dacs", "--idn", "no such host.invalid"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("no such host.invalid: "), std::string::npos) << r.out;
  EXPECT_EQ(RunVmb({"dacs", "extra"}).exitCode, 2);
}

}  // namespace
}  // namespace vmb::test
