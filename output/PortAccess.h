#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "output/PortIo.h"

namespace vmb {

// The program's six port operations. The backend is chosen when port access starts: the real
// parallel port when one can be opened, otherwise the built-in virtual DAC.
class PortAccess {
 public:
  // Opens the real parallel port; returns nullptr when none can be opened.
  using RealPortOpener = std::function<std::unique_ptr<PortIo>()>;

  explicit PortAccess(RealPortOpener openRealPort = {});
  ~PortAccess();

  // Starts port access; true only when a real port is open.
  bool InitializeWinIo();
  // Writes the low byte of `value` at `address` (`size` is always 1).
  bool SetPortVal(std::uint16_t address, std::uint32_t value, std::uint8_t size);
  // Reads one byte at `address` into the low byte of `value`.
  bool GetPortVal(std::uint16_t address, std::uint32_t& value, std::uint8_t size);
  // Ends port access; later reads and writes fail.
  void ShutdownWinIo();
  // Says how access to the parallel port is granted on this system; runs no command.
  std::string InstallWinIoDriver(const std::string& driverPath, bool unused);
  std::string RemoveWinIoDriver();

 private:
  RealPortOpener openRealPort_;
  // Chosen once and kept until PortAccess ends, so that what the opener handed out stays valid.
  std::unique_ptr<PortIo> backend_;
  bool realPort_ = false;
  bool open_ = false;
};

}  // namespace vmb
