/*
 * Sends each byte read or write to the real port that holds its address, or else to the built-in
 * virtual DAC, choosing afresh at each access. InitializeWinIo has to come first, since reads and
 * writes are refused until it has run and again after ShutdownWinIo. The real port, once opened,
 * outlives a shutdown.
 */
#include "output/PortAccess.h"

#include <utility>

namespace vmb {

PortAccess::PortAccess(RealPortOpener openRealPort) : openRealPort_(std::move(openRealPort)) {}

PortAccess::~PortAccess() = default;

bool PortAccess::InitializeWinIo() {
  // A failed opening is remembered too, so later starts do not ask the opener again.
  if (!realPortTried_ && openRealPort_) realPort_ = openRealPort_();
  realPortTried_ = true;
  accessStarted_ = true;
  // On false, access has still started, and reads and writes reach the virtual DAC.
  return realPort_ != nullptr;
}

PortIo& PortAccess::DeviceAt(std::uint16_t address) {
  if (realPort_ && realPort_->Holds(address)) return *realPort_;
  return virtualDac_;
}

bool PortAccess::SetPortVal(std::uint16_t address, std::uint32_t value, std::uint8_t size) {
  if (!accessStarted_ || size != 1) return false;
  return DeviceAt(address).WriteByte(address, std::uint8_t(value & 0xFF));
}

bool PortAccess::GetPortVal(std::uint16_t address, std::uint32_t& value, std::uint8_t size) {
  if (!accessStarted_ || size != 1) return false;
  std::uint8_t byte = 0;
  if (!DeviceAt(address).ReadByte(address, byte)) return false;
  // Only the low byte changes: 0x1234 with 0xAB read becomes 0x12AB. A failed read leaves the
  // value alone.
  value = (value & ~std::uint32_t{0xFF}) | byte;
  return true;
}

void PortAccess::ShutdownWinIo() {
  // The port stays open, so a later InitializeWinIo resumes with it.
  accessStarted_ = false;
}

std::optional<std::string> PortAccess::RealPortAt(std::uint16_t baseAddress) const {
  if (!realPort_ || !realPort_->Holds(baseAddress)) return std::nullopt;
  return realPort_->NameAt(baseAddress);
}

// Linux grants parallel-port access through the kernel's ppdev driver and the device nodes'
// group, both the administrator's business; so these only say what to do and run nothing.
std::string PortAccess::InstallWinIoDriver(const std::string& /*driverPath*/, bool /*unused*/) {
  return "On Linux the parallel port is reached through the ppdev module and /dev/parport*: "
         "load it (modprobe ppdev) and add your user to the lp group, or run the program as "
         "root.";
}

std::string PortAccess::RemoveWinIoDriver() {
  return "Nothing was removed: on Linux this program installs no driver. Access to the "
         "parallel port comes from the kernel's ppdev module and membership of the lp group, "
         "which owns /dev/parport*. To withdraw it, the administrator removes your user from "
         "the lp group (or unloads the module with modprobe -r ppdev).";
}

}  // namespace vmb
