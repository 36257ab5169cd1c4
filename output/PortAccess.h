#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "output/PortIo.h"
#include "output/VirtualDac.h"

namespace vmb {

// The program's six port operations. The real parallel ports are opened when port access
// starts; each read and write then goes to the real port whose registers hold its address, and
// to the built-in virtual DAC when none does (no port could be opened, or the base address
// matches none of them). So a base address changed during the run applies from the next write.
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

  // The name of the real port that the registers at `baseAddress` reach, or nothing when
  // writes there go to the virtual DAC.
  std::optional<std::string> RealPortAt(std::uint16_t baseAddress) const;

  // The DAC that answers where no real port does.
  VirtualDac& virtualDac() { return virtualDac_; }

 private:
  RealPortOpener openRealPort_;
  // The device that answers at `address`.
  PortIo& DeviceAt(std::uint16_t address);

  // Opened once and kept until PortAccess ends, so that what the opener handed out stays valid.
  std::unique_ptr<PortIo> realPort_;
  bool realPortTried_ = false;  // the opener is asked once, at the first start
  VirtualDac virtualDac_;
  bool accessStarted_ = false;  // between InitializeWinIo and ShutdownWinIo
};

}  // namespace vmb
