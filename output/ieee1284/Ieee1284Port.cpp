#include "output/ieee1284/Ieee1284Port.h"

#include <ieee1284.h>
#include <sys/time.h>

#include <string>
#include <vector>

#include "output/ieee1284/ParallelPortSet.h"

namespace vmb {
namespace {

// How long an EPP byte waits for the peripheral's handshake. The PWM controller answers at
// once when it is ready, and the output only sends after it said so; a port with nothing on
// it must not hold up the program.
constexpr suseconds_t kEppTimeoutMicroseconds = 10000;

// A port that this process has opened and claimed; released and closed when it ends.
class Ieee1284LinePort : public LinePort {
 public:
  explicit Ieee1284LinePort(parport* port) : port_(port) {}
  ~Ieee1284LinePort() override {
    ieee1284_release(port_);
    ieee1284_close(port_);
  }
  Ieee1284LinePort(const Ieee1284LinePort&) = delete;
  Ieee1284LinePort& operator=(const Ieee1284LinePort&) = delete;

  unsigned long BaseAddress() const override { return port_->base_addr; }
  std::string Name() const override { return port_->name ? port_->name : ""; }
  void WriteData(std::uint8_t lines) override { ieee1284_write_data(port_, lines); }
  int ReadData() override { return ieee1284_read_data(port_); }
  int ReadStatus() override { return ieee1284_read_status(port_); }
  void WriteControl(std::uint8_t lines) override { ieee1284_write_control(port_, lines); }
  int ReadControl() override { return ieee1284_read_control(port_); }
  bool WriteEppData(std::uint8_t value) override {
    const char byte = char(value);
    return ieee1284_epp_write_data(port_, 0, &byte, 1) == 1;
  }

 private:
  parport* port_;
};

// Opens `port` for pin-level access and claims it; false, with the port closed again, when
// either fails. The port is held for the whole run, so exclusive access is asked for first;
// the direct-I/O methods cannot grant it and the port is then shared.
bool OpenAndClaim(parport* port) {
  int capabilities = 0;
  if (ieee1284_open(port, F1284_EXCL, &capabilities) != E1284_OK) {
    capabilities = 0;
    if (ieee1284_open(port, 0, &capabilities) != E1284_OK) return false;
  }
  if ((capabilities & CAP1284_RAW) == 0 || ieee1284_claim(port) != E1284_OK) {
    ieee1284_close(port);
    return false;
  }
  timeval timeout{0, kEppTimeoutMicroseconds};
  ieee1284_set_timeout(port, &timeout);
  return true;
}

}  // namespace

std::unique_ptr<PortIo> OpenIeee1284Port() {
  parport_list list{};
  if (ieee1284_find_ports(&list, 0) != E1284_OK) return nullptr;
  std::vector<std::unique_ptr<LinePort>> opened;
  for (int k = 0; k < list.portc; ++k) {
    parport* port = list.portv[k];
    // Without a base address no register address of the program can reach the port.
    if (port == nullptr || port->base_addr == 0) continue;
    if (OpenAndClaim(port)) opened.push_back(std::make_unique<Ieee1284LinePort>(port));
  }
  // Opened ports are reference-counted by the library and outlive the list.
  ieee1284_free_ports(&list);
  if (opened.empty()) return nullptr;
  return std::make_unique<ParallelPortSet>(std::move(opened));
}

}  // namespace vmb
