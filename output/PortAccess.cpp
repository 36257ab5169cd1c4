#include "output/PortAccess.h"

#include <utility>

#include "output/VirtualDac.h"

namespace vmb {

PortAccess::PortAccess(RealPortOpener openRealPort) : openRealPort_(std::move(openRealPort)) {}

PortAccess::~PortAccess() = default;

bool PortAccess::InitializeWinIo() {
  if (!backend_) {
    if (openRealPort_) backend_ = openRealPort_();
    realPort_ = backend_ != nullptr;
    if (!backend_) backend_ = std::make_unique<VirtualDac>();
  }
  open_ = true;
  return realPort_;
}

bool PortAccess::SetPortVal(std::uint16_t address, std::uint32_t value, std::uint8_t size) {
  if (!open_ || size != 1) return false;
  return backend_->WriteByte(address, std::uint8_t(value & 0xFF));
}

bool PortAccess::GetPortVal(std::uint16_t address, std::uint32_t& value, std::uint8_t size) {
  if (!open_ || size != 1) return false;
  std::uint8_t byte = 0;
  if (!backend_->ReadByte(address, byte)) return false;
  value = (value & ~std::uint32_t{0xFF}) | byte;
  return true;
}

void PortAccess::ShutdownWinIo() {
  open_ = false;
}

// Linux grants parallel-port access through the kernel's ppdev driver and the device nodes'
// group, both the administrator's business; so these only say what to do and run nothing.
std::string PortAccess::InstallWinIoDriver(const std::string& /*driverPath*/, bool /*unused*/) {
  return "Nothing was installed: on Linux this program needs no driver of its own. The "
         "parallel port is reached through the kernel's ppdev module and the device files "
         "/dev/parport*. To grant access, the administrator loads the module (for example "
         "with the command modprobe ppdev) and adds your user to the lp group, which owns "
         "/dev/parport*; log in again and restart the program.";
}

std::string PortAccess::RemoveWinIoDriver() {
  return "Nothing was removed: on Linux this program installs no driver. Access to the "
         "parallel port comes from the kernel's ppdev module and membership of the lp group, "
         "which owns /dev/parport*. To withdraw it, the administrator removes your user from "
         "the lp group (or unloads the module with modprobe -r ppdev).";
}

}  // namespace vmb
