/*
 * Checks how byte access at port addresses is turned into calls on parallel ports that work in
 * line levels. An address first selects a port by its range of eight registers, and the offset
 * from the base then selects the operation: 0 is data, 1 status, 2 control and 4 an EPP data byte.
 * Control and status values are converted between register bits and line levels on the way. The
 * pure functions are tested with tables, and the set with two fake ports that share one log, so
 * the order of calls across ports is checked too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/ieee1284/ParallelPortSet.h"

namespace vmb {
namespace {

// What a fake port was asked to do, in order, across all fake ports of a test.
struct Call {
  std::string port;
  std::string operation;
  // An int, like the results of the reads, so a negative error code is logged unchanged.
  int value;
  // Lets EXPECT_EQ compare whole logs, so an extra, missing or reordered call fails a test.
  bool operator==(const Call&) const = default;
};

// A port in line levels that logs every call and answers reads with settable line values.
class FakeLinePort : public LinePort {
 public:
  FakeLinePort(std::string name, unsigned long base, std::vector<Call>& log, int& destroyed)
      : name_(std::move(name)), base_(base), log_(log), destroyed_(destroyed) {}
  // Counts through a reference, because the port itself is gone when the test looks.
  ~FakeLinePort() override { ++destroyed_; }

  unsigned long BaseAddress() const override { return base_; }
  std::string Name() const override { return name_; }
  void WriteData(std::uint8_t lines) override { log_.push_back({name_, "data", lines}); }
  int ReadData() override { return Read("read data", dataLines); }
  int ReadStatus() override { return Read("read status", statusLines); }
  void WriteControl(std::uint8_t lines) override { log_.push_back({name_, "control", lines}); }
  int ReadControl() override { return Read("read control", controlLines); }
  bool WriteEppData(std::uint8_t value) override {
    log_.push_back({name_, "epp", value});
    // The call is logged before the answer, so a refused byte still shows in the log.
    return eppAccepts;
  }

  int dataLines = 0;
  int statusLines = 0;
  int controlLines = 0;
  bool eppAccepts = true;

 private:
  // Logs the line levels as set, not the register value the caller of the set ends up with.
  int Read(const char* operation, int lines) {
    log_.push_back({name_, operation, lines});
    return lines;
  }
  std::string name_;
  unsigned long base_;
  std::vector<Call>& log_;
  int& destroyed_;
};

// LPT1 at 888 and LPT2 at 632 as a fake port list.
struct TwoPorts {
  TwoPorts() {
    auto first = std::make_unique<FakeLinePort>("lpt1", 888, log, destroyed);
    auto second = std::make_unique<FakeLinePort>("lpt2", 632, log, destroyed);
    // Taken before the move; moving a unique_ptr leaves the port where it is, so these stay valid
    // until the set is destroyed.
    lpt1 = first.get();
    lpt2 = second.get();
    std::vector<std::unique_ptr<LinePort>> ports;
    ports.push_back(std::move(first));
    ports.push_back(std::move(second));
    set = std::make_unique<ParallelPortSet>(std::move(ports));
  }
  std::vector<Call> log;
  int destroyed = 0;
  FakeLinePort* lpt1 = nullptr;
  FakeLinePort* lpt2 = nullptr;
  // Declared last so that it is destroyed first: the ports' destructors still write to destroyed,
  // and they hold a reference to log.
  std::unique_ptr<ParallelPortSet> set;
};

TEST(ParallelPortChoice, AnAddressGoesToThePortWhoseEightRegistersHoldIt) {
  // Each base covers base to base + 7: 888 to 895, 632 to 639 and 0x3BC to 0x3C3.
  const std::vector<unsigned long> bases{888, 632, 0x3BC, 0};
  struct Case {
    std::uint16_t address;
    std::optional<std::size_t> port;
  };
  for (const Case& c :
       {Case{888, 0}, Case{889, 0}, Case{892, 0}, Case{895, 0}, Case{887, std::nullopt},
        Case{896, std::nullopt}, Case{632, 1}, Case{634, 1}, Case{639, 1}, Case{640, std::nullopt},
        Case{0x3BD, 2}, Case{0x3C3, 2}, Case{0x3C4, std::nullopt},
        // a port of unknown base (0) is never addressed
        Case{0, std::nullopt}, Case{2, std::nullopt}, Case{65535, std::nullopt}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(FindPortForAddress(bases, c.address), c.port);
  }
  EXPECT_EQ(FindPortForAddress({}, 888), std::nullopt);
}

TEST(ParallelPortChoice, WhereTwoPortsOverlapTheFirstListedWins) {
  // The ranges 0x3BC to 0x3C3 and 0x3C0 to 0x3C7 share 0x3C0, which goes to index 0; 0x3C4 lies in
  // the second alone.
  const std::vector<unsigned long> bases{0x3BC, 0x3C0};
  EXPECT_EQ(FindPortForAddress(bases, 0x3C0), 0u);
  EXPECT_EQ(FindPortForAddress(bases, 0x3C4), 1u);
}

TEST(ParallelPortRegisters, ControlRegisterValuesBecomeLineLevels) {
  // Strobe (bit 0), Auto Feed (bit 1) and Select In (bit 3) are inverted on their pins, Init
  // (bit 2) is not; bits 4 to 7 drive no line.
  struct Case {
    std::uint8_t registerValue, lines;
  };
  // The lines are the low four bits with 0x0B flipped: 0x05 gives 0x0E, and 0x28 loses its high
  // bits to become 0x08, then 0x03.
  for (const Case& c :
       {Case{0x00, 0x0B}, Case{0x01, 0x0A}, Case{0x02, 0x09}, Case{0x04, 0x0F}, Case{0x08, 0x03},
        Case{0x05, 0x0E}, Case{0x09, 0x02}, Case{0x0F, 0x04}, Case{0xF0, 0x0B}, Case{0x28, 0x03}}) {
    SCOPED_TRACE(int(c.registerValue));
    EXPECT_EQ(ControlLinesFromRegister(c.registerValue), c.lines);
  }
  // Only 0 to 15 can survive the round trip, since bits 4 to 7 are dropped on the way to lines.
  for (int reg = 0; reg < 16; ++reg) {
    SCOPED_TRACE(reg);
    EXPECT_EQ(ControlRegisterFromLines(ControlLinesFromRegister(std::uint8_t(reg))), reg);
  }
}

TEST(ParallelPortRegisters, StatusBitSevenIsTheInvertedBusyLine) {
  struct Case {
    std::uint8_t lines, registerValue;
  };
  // BUSY is line bit 7; nAck 6, PError 5, Select 4, nFault 3 pass through.
  for (const Case& c : {Case{0x00, 0x80}, Case{0x80, 0x00}, Case{0x78, 0xF8}, Case{0xF8, 0x78},
                        Case{0x40, 0xC0}, Case{0x08, 0x88}}) {
    SCOPED_TRACE(int(c.lines));
    EXPECT_EQ(StatusRegisterFromLines(c.lines), c.registerValue);
  }
}

TEST(ParallelPortSetAccess, WritesReachTheRightRegisterOfTheRightPort) {
  TwoPorts p;
  EXPECT_TRUE(p.set->WriteByte(888, 0x55));
  EXPECT_TRUE(p.set->WriteByte(890, 8));
  EXPECT_TRUE(p.set->WriteByte(892, 0xAB));
  EXPECT_TRUE(p.set->WriteByte(634, 5));
  EXPECT_TRUE(p.set->WriteByte(632, 0x80));
  EXPECT_EQ(p.log, (std::vector<Call>{{"lpt1", "data", 0x55},
                                      {"lpt1", "control", 0x03},
                                      {"lpt1", "epp", 0xAB},
                                      {"lpt2", "control", 0x0E},
                                      {"lpt2", "data", 0x80}}));
}

TEST(ParallelPortSetAccess, WritesThatNoRegisterTakesFail) {
  TwoPorts p;
  // The status register is read-only; 3, 5, 6 and 7 are not used; the rest match no port.
  for (std::uint16_t address : {889, 891, 893, 894, 895, 896, 887, 0, 2, 633, 640, 1000}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(p.set->WriteByte(address, 1));
  }
  // A rejected write must not reach a port at all, not even one whose range holds the address.
  EXPECT_TRUE(p.log.empty());
}

TEST(ParallelPortSetAccess, AnEppByteThePeripheralRefusesFails) {
  TwoPorts p;
  p.lpt2->eppAccepts = false;
  EXPECT_FALSE(p.set->WriteByte(636, 7));
  EXPECT_TRUE(p.set->WriteByte(892, 7));
  // Exactly one call each: a refused byte is not tried again, and the refusal on one port does not
  // affect the other.
  EXPECT_EQ(p.log, (std::vector<Call>{{"lpt2", "epp", 7}, {"lpt1", "epp", 7}}));
}

TEST(ParallelPortSetAccess, ReadsGiveRegisterValues) {
  TwoPorts p;
  p.lpt1->statusLines = 0x00;  // BUSY low: the PWM controller is ready
  p.lpt2->statusLines = 0x80;
  p.lpt1->dataLines = 0x3C;
  p.lpt1->controlLines = 0x03;
  std::uint8_t value = 0;
  EXPECT_TRUE(p.set->ReadByte(889, value));
  EXPECT_EQ(value, 0x80);
  EXPECT_TRUE(p.set->ReadByte(633, value));
  EXPECT_EQ(value, 0x00);
  EXPECT_TRUE(p.set->ReadByte(888, value));
  EXPECT_EQ(value, 0x3C);
  EXPECT_TRUE(p.set->ReadByte(890, value));
  EXPECT_EQ(value, 0x08);
  EXPECT_EQ(p.log, (std::vector<Call>{{"lpt1", "read status", 0x00},
                                      {"lpt2", "read status", 0x80},
                                      {"lpt1", "read data", 0x3C},
                                      {"lpt1", "read control", 0x03}}));
}

TEST(ParallelPortSetAccess, AFailedOrUnmatchedReadLeavesTheValue) {
  TwoPorts p;
  // Cut down to a byte, -8 would look like the plausible value 0xF8, so the sign has to be tested
  // before narrowing.
  p.lpt1->statusLines = -8;  // the library's error codes are negative
  p.lpt1->dataLines = -2;
  std::uint8_t value = 0x42;
  // 889 and 888 fail in the port, 892 and 893 have no readable register, and 896 and 0 belong to
  // no port.
  for (std::uint16_t address : {889, 888, 892, 893, 896, 0}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(p.set->ReadByte(address, value));
    EXPECT_EQ(value, 0x42);
  }
}

TEST(ParallelPortSetAccess, ItHoldsTheRegistersOfItsPortsAndNamesThem) {
  TwoPorts p;
  // 895 is held although no register there takes a write: holding is about the range of eight, not
  // about what can be accessed.
  for (std::uint16_t address : {888, 890, 895, 632, 636, 639}) {
    SCOPED_TRACE(address);
    EXPECT_TRUE(p.set->Holds(address));
  }
  EXPECT_EQ(p.set->NameAt(888), "lpt1");
  EXPECT_EQ(p.set->NameAt(634), "lpt2");
  for (std::uint16_t address : {0, 2, 887, 896, 631, 640, 0x3BC}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(p.set->Holds(address));
    EXPECT_EQ(p.set->NameAt(address), "");
  }
  EXPECT_TRUE(p.log.empty());
}

TEST(ParallelPortSetAccess, ThePortsEndWithTheSet) {
  TwoPorts p;
  EXPECT_EQ(p.set->PortCount(), 2u);
  // From here lpt1 and lpt2 dangle; only the counter, which lives outside the ports, may be read.
  p.set.reset();
  EXPECT_EQ(p.destroyed, 2);
}

}  // namespace
}  // namespace vmb
