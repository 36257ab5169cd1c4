/*
 * Checks how byte-wide port access is routed. InitializeWinIo asks an opener for a real port, and
 * from then until ShutdownWinIo, SetPortVal and GetPortVal reach that port where it holds the
 * address and an in-memory VirtualDac elsewhere. Before the start and after the shut-down both
 * calls fail. The tests look at the outcome through a RecordingPort, which notes the writes and
 * read addresses that reach it and is there only once the opener has run. The last test takes the
 * VirtualDac on its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "output/PortAccess.h"
#include "output/Registers.h"
#include "output/VirtualDac.h"
#include "support/IldaBuilder.h"
#include "support/RecordingPort.h"

namespace vmb {
namespace {

using test::RecordingPort;

TEST(PortAccessBackend, AnOpenedRealPortIsUsedAndReported) {
  test::RecordedPortAccess w;
  EXPECT_TRUE(w.port.InitializeWinIo());
  ASSERT_NE(w.recording, nullptr);
  EXPECT_TRUE(w.port.SetPortVal(888, 0x1234, 1));  // only the low byte goes out
  EXPECT_TRUE(w.port.SetPortVal(890, 8, 1));
  EXPECT_TRUE(w.port.SetPortVal(892, 255, 1));
  EXPECT_EQ(w.recording->writes,
            (std::vector<RecordingPort::Write>{{888, 0x34}, {890, 8}, {892, 255}}));

  w.recording->SetRead(889, 0x5A);
  // The upper bytes start non-zero, so a read that replaced the whole variable would show.
  std::uint32_t value = 0xABCDEF00;
  EXPECT_TRUE(w.port.GetPortVal(889, value, 1));
  EXPECT_EQ(value, 0xABCDEF5Au);  // the byte lands in the low byte only
  EXPECT_EQ(w.recording->readAddresses, std::vector<std::uint16_t>{889});
}

TEST(PortAccessBackend, WithoutARealPortTheVirtualDacAnswers) {
  for (bool withOpener : {true, false}) {
    SCOPED_TRACE(withOpener ? "opener gives nothing" : "no opener");
    int openerCalls = 0;
    PortAccess port(withOpener ? PortAccess::RealPortOpener([&]() -> std::unique_ptr<PortIo> {
      ++openerCalls;
      return nullptr;
    })
                               : PortAccess::RealPortOpener());
    // False means only that no real port was opened, whether the opener gave null or there was
    // none. The calls below still succeed, since the virtual DAC takes over.
    EXPECT_FALSE(port.InitializeWinIo());
    EXPECT_EQ(openerCalls, withOpener ? 1 : 0);

    // The status register of either usual base reads ready.
    for (std::uint16_t status : {889, 633}) {
      std::uint32_t value = 0;
      EXPECT_TRUE(port.GetPortVal(status, value, 1));
      EXPECT_EQ(value & 0x80, 0x80u) << status;
    }
    // A register keeps the last byte written to it, each its own.
    EXPECT_TRUE(port.SetPortVal(888, 0x11, 1));
    EXPECT_TRUE(port.SetPortVal(888, 0x3C, 1));
    // Cut to its low byte, as on a real port: 0x105 is kept as 0x05.
    EXPECT_TRUE(port.SetPortVal(890, 0x105, 1));
    std::uint32_t data = 0, control = 0;
    EXPECT_TRUE(port.GetPortVal(888, data, 1));
    EXPECT_TRUE(port.GetPortVal(890, control, 1));
    EXPECT_EQ(data, 0x3Cu);
    EXPECT_EQ(control, 0x05u);
  }
}

TEST(PortAccessBackend, TheBackendIsChosenOnceAndKeptThroughShutDown) {
  test::RecordedPortAccess w;
  EXPECT_TRUE(w.port.InitializeWinIo());
  RecordingPort* first = w.recording;
  // A second start succeeds without asking the opener again. A new backend here would leave the
  // recording pointer on an object no longer in use.
  EXPECT_TRUE(w.port.InitializeWinIo());
  EXPECT_EQ(w.openerCalls, 1);
  EXPECT_EQ(w.recording, first);
  w.port.SetPortVal(890, 8, 1);
  w.port.ShutdownWinIo();
  // What the opener handed out is still there to look at.
  EXPECT_EQ(w.recording->writes.back(), (RecordingPort::Write{890, 8}));
}

TEST(PortAccessBackend, AddressesNoRealPortHoldsGoToTheVirtualDac) {
  test::RecordedPortAccess recorded([](RecordingPort& p) {
    p.onlyBase = 888;
    p.name = "parport0";
  });
  // A reference, because the opener sets this pointer only during InitializeWinIo; a copy taken
  // here would keep the value from before the start.
  RecordingPort*& lpt1 = recorded.recording;
  PortAccess& port = recorded.port;
  EXPECT_TRUE(port.InitializeWinIo());
  ASSERT_NE(lpt1, nullptr);
  EXPECT_EQ(port.RealPortAt(888), "parport0");
  EXPECT_EQ(port.RealPortAt(632), std::nullopt);
  EXPECT_EQ(port.RealPortAt(0), std::nullopt);

  // The base changes between writes: each write goes where its address lies.
  for (std::uint16_t base : {888, 632, 0, 888}) {
    SCOPED_TRACE(base);
    // The control register lies two above the base, so base 888 writes 8 (888 & 0x0F) to 890. Base
    // 632 writes 8 to 634 and base 0 writes 0 to 2, neither of which the real port holds.
    EXPECT_TRUE(port.SetPortVal(ControlRegister(base), std::uint32_t(base & 0x0F), 1));
  }
  EXPECT_EQ(lpt1->writes, (std::vector<RecordingPort::Write>{{890, 8}, {890, 8}}));
  // What went elsewhere, the virtual DAC kept.
  for (std::uint16_t base : {632, 0}) {
    // Preset to 0xFF so that the read has to change it. An unwritten register would give 0x80, so
    // the 8 and the 0 expected below can only be the bytes written above.
    std::uint32_t value = 0xFF;
    EXPECT_TRUE(port.GetPortVal(ControlRegister(base), value, 1));
    EXPECT_EQ(value, std::uint32_t(base & 0x0F)) << base;
  }
  // Reads at an address the real port holds reach it.
  lpt1->SetRead(889, 0x11);
  std::uint32_t status = 0;
  EXPECT_TRUE(port.GetPortVal(889, status, 1));
  EXPECT_EQ(status, 0x11u);
  EXPECT_EQ(lpt1->readAddresses, std::vector<std::uint16_t>{889});
}

// RealPortAt gives no name for addresses the virtual DAC answers, so a caller can tell the two
// apart even though reads and writes succeed in both cases.
TEST(PortAccessBackend, WithoutARealPortNoBaseReachesOne) {
  PortAccess port;
  port.InitializeWinIo();
  for (std::uint16_t base : {888, 632, 0}) EXPECT_EQ(port.RealPortAt(base), std::nullopt) << base;
}

TEST(PortAccessLifecycle, NothingReachesThePortBeforeStartOrAfterShutDown) {
  test::RecordedPortAccess w;
  std::uint32_t value = 0x77;
  EXPECT_FALSE(w.port.SetPortVal(888, 1, 1));
  EXPECT_FALSE(w.port.GetPortVal(889, value, 1));
  EXPECT_EQ(value, 0x77u);
  // Calls made too early fail without opening the port as a side effect; only InitializeWinIo runs
  // the opener.
  EXPECT_EQ(w.openerCalls, 0);

  w.port.InitializeWinIo();
  EXPECT_TRUE(w.port.SetPortVal(888, 1, 1));
  w.port.ShutdownWinIo();
  EXPECT_FALSE(w.port.SetPortVal(888, 2, 1));
  EXPECT_FALSE(w.port.GetPortVal(889, value, 1));
  EXPECT_EQ(value, 0x77u);
  EXPECT_EQ(w.recording->writes, (std::vector<RecordingPort::Write>{{888, 1}}));
  EXPECT_TRUE(w.recording->readAddresses.empty());
}

// The virtual DAC stands in for a real port that is absent, not for one that has been shut down.
TEST(PortAccessLifecycle, AfterShutDownTheVirtualDacIsSilentToo) {
  PortAccess port;
  port.InitializeWinIo();
  port.ShutdownWinIo();
  std::uint32_t value = 0;
  EXPECT_FALSE(port.SetPortVal(888, 1, 1));
  EXPECT_FALSE(port.GetPortVal(889, value, 1));
  EXPECT_EQ(value, 0u);
}

TEST(PortAccessFailures, AFailingPortOperationFailsAndLeavesTheVariable) {
  test::RecordedPortAccess w;
  w.port.InitializeWinIo();
  w.recording->failWrites = true;
  w.recording->failReads = true;
  std::uint32_t value = 0x1234;
  // A failure of the real port is passed on as false. Falling back to the virtual DAC here would
  // report success for a byte that never went out.
  EXPECT_FALSE(w.port.SetPortVal(888, 1, 1));
  EXPECT_FALSE(w.port.GetPortVal(889, value, 1));
  EXPECT_EQ(value, 0x1234u);
}

TEST(PortAccessFailures, OnlyOneByteTransfersAreMade) {
  test::RecordedPortAccess w;
  w.port.InitializeWinIo();
  std::uint32_t value = 0;
  // A refused size is turned away before the backend is asked, which is why the recording stays
  // empty.
  for (std::uint8_t size : {0, 2, 4}) {
    SCOPED_TRACE(int(size));
    EXPECT_FALSE(w.port.SetPortVal(888, 1, size));
    EXPECT_FALSE(w.port.GetPortVal(889, value, size));
  }
  EXPECT_TRUE(w.recording->writes.empty());
  EXPECT_TRUE(w.recording->readAddresses.empty());
}

TEST(PortAccessDriver, TheDriverOperationsExplainAccessAndRunNothing) {
  test::TempDir dir;
  const std::filesystem::path marker = dir / "ran";
  PortAccess port;
  const std::string plain = port.InstallWinIoDriver(dir.path().string() + "\\", false);
  // A path that a shell would turn into a command.
  const std::string hostile =
      port.InstallWinIoDriver("$(touch " + marker.string() + "); touch " + marker.string(), true);
  const std::string removal = port.RemoveWinIoDriver();
  EXPECT_FALSE(std::filesystem::exists(marker));
  // Equal texts although path and flag differ: neither argument enters the message.
  EXPECT_EQ(plain, hostile);
  for (const std::string& text : {plain, removal}) {
    SCOPED_TRACE(text);
    EXPECT_NE(text.find("ppdev"), std::string::npos);
    EXPECT_NE(text.find("lp group"), std::string::npos);
    EXPECT_NE(text.find("/dev/parport"), std::string::npos);
  }
  EXPECT_NE(plain.find("modprobe ppdev"), std::string::npos);
  // Nothing about the port changed.
  std::uint32_t value = 0;
  EXPECT_FALSE(port.GetPortVal(889, value, 1));
}

TEST(VirtualDac, RegistersKeepTheirLastByteAndUnwrittenOnesReadReady) {
  VirtualDac dac;
  std::uint8_t value = 0;
  EXPECT_EQ(dac.LastWritten(888), std::nullopt);
  // Both ends of the 16-bit address range are included. Reading ready is not the same as having
  // been written: LastWritten stays empty until a WriteByte.
  for (std::uint16_t address : {0, 889, 633, 65535}) {
    EXPECT_TRUE(dac.ReadByte(address, value));
    EXPECT_EQ(value, VirtualDac::kReadyStatus) << address;
  }
  EXPECT_TRUE(dac.WriteByte(888, 0));
  EXPECT_TRUE(dac.WriteByte(65535, 0x42));
  EXPECT_TRUE(dac.WriteByte(888, 0x99));
  EXPECT_EQ(dac.LastWritten(888), 0x99);
  EXPECT_EQ(dac.LastWritten(65535), 0x42);
  EXPECT_EQ(dac.LastWritten(887), std::nullopt);
  EXPECT_TRUE(dac.ReadByte(888, value));
  EXPECT_EQ(value, 0x99);
  // The write to 888 left its neighbour alone, so 889 still reads as unwritten.
  EXPECT_TRUE(dac.ReadByte(889, value));
  EXPECT_EQ(value, 0x80);
}

}  // namespace
}  // namespace vmb
