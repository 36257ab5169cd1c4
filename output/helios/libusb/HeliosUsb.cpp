/*
 * Reaches Helios DACs through libusb, both to open one for playing and to list those attached.
 * Opening starts a libusb context, collects the devices whose vendor and product match, picks one
 * by its position among them and claims its interface. The resulting transport owns the context
 * and the handle, and turns libusb's codes and byte counts into Results. Listing opens each device
 * in turn the same way and asks it to describe itself.
 */
#include "output/helios/libusb/HeliosUsb.h"

#include <libusb.h>

#include <string>

#include "output/helios/HeliosPackets.h"

namespace vmb {
namespace {

std::string UsbError(int code) {
  return std::string(libusb_error_name(code)) + ": " + libusb_strerror(code);
}

// The phrase for a transfer that failed; completes "The Helios DAC N ...".
std::string TransferFailure(int code) {
  if (code == LIBUSB_ERROR_NO_DEVICE) return "has been unplugged";
  return "failed a USB transfer (" + UsbError(code) + ")";
}

// A libusb context, ended with its owner.
struct Context {
  libusb_context* context = nullptr;
  // The pointer stays null until libusb_init succeeds, and a null one must not reach libusb_exit,
  // which would take it for the default context.
  ~Context() {
    if (context) libusb_exit(context);
  }
};

// Takes over a handle whose interface is already claimed. The destructor body releases the
// interface and closes the handle before the members go, so `context_` calls libusb_exit only
// after the handle is closed.
class UsbTransport : public HeliosTransport {
 public:
  UsbTransport(std::unique_ptr<Context> context, libusb_device_handle* handle)
      : context_(std::move(context)), handle_(handle) {}
  ~UsbTransport() override {
    libusb_release_interface(handle_, helios::kInterface);
    libusb_close(handle_);
  }

  Result<std::size_t> WriteControl(std::span<const std::uint8_t> message,
                                   unsigned timeoutMs) override {
    return Interrupt(helios::kControlOutEndpoint, const_cast<std::uint8_t*>(message.data()),
                     message.size(), timeoutMs);
  }
  Result<std::size_t> ReadControl(std::span<std::uint8_t> into, unsigned timeoutMs) override {
    return Interrupt(helios::kControlInEndpoint, into.data(), into.size(), timeoutMs);
  }
  Result<std::size_t> WriteFrame(std::span<const std::uint8_t> frame, unsigned timeoutMs) override {
    int moved = 0;
    // libusb takes the buffer as not const for both directions; it does not write an out buffer.
    const int code = libusb_bulk_transfer(handle_, helios::kFrameEndpoint,
                                          const_cast<std::uint8_t*>(frame.data()),
                                          int(frame.size()), &moved, timeoutMs);
    return Moved(code, moved);
  }

 private:
  Result<std::size_t> Interrupt(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                                unsigned timeoutMs) {
    int moved = 0;
    const int code =
        libusb_interrupt_transfer(handle_, endpoint, data, int(size), &moved, timeoutMs);
    return Moved(code, moved);
  }
  static Result<std::size_t> Moved(int code, int moved) {
    // A time-out is no failure: the bytes moved before it still count, so a read that got nothing
    // gives 0. AskHelios relies on this to tell a silent DAC from a broken link.
    if (code == 0 || code == LIBUSB_ERROR_TIMEOUT) return std::size_t(moved);
    return Failure{TransferFailure(code)};
  }

  std::unique_ptr<Context> context_;
  libusb_device_handle* handle_;
};

// The Helios DACs of the bus, in its order; the list is freed with its owner.
struct HeliosDevices {
  libusb_device** list = nullptr;
  // Borrowed from `list`, so these pointers are valid only while the list is, unless a device has
  // been opened: the handle then keeps its own reference.
  std::vector<libusb_device*> helios;
  ~HeliosDevices() {
    // The 1 also drops the reference the list holds on each device.
    if (list) libusb_free_device_list(list, 1);
  }
};

Status FindHelios(libusb_context* context, HeliosDevices& found) {
  const ssize_t count = libusb_get_device_list(context, &found.list);
  // A negative count is a libusb error code.
  if (count < 0) return Failure{"The USB devices cannot be listed (" + UsbError(int(count)) + ")."};
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device_descriptor descriptor{};
    // A device whose descriptor cannot be read is skipped and takes no number, so the indices
    // count only recognised DACs.
    if (libusb_get_device_descriptor(found.list[i], &descriptor) != 0) continue;
    if (descriptor.idVendor == helios::kVendorId && descriptor.idProduct == helios::kProductId)
      found.helios.push_back(found.list[i]);
  }
  return {};
}

Result<std::unique_ptr<Context>> StartLibusb() {
  auto context = std::make_unique<Context>();
  if (const int code = libusb_init(&context->context); code != 0) {
    context->context = nullptr;
    return Failure{"USB cannot be used (" + UsbError(code) + ")."};
  }
  return context;
}

// Serves every step of OpenDevice, not just libusb_open: "in use" typically comes from claiming an
// interface that another program holds.
std::string OpenFailure(std::size_t index, int code) {
  const std::string dac = "The Helios DAC " + std::to_string(index);
  switch (code) {
    case LIBUSB_ERROR_ACCESS:
      return dac +
             " cannot be opened: access is denied (the udev rule of the package gives it to the "
             "user at the desktop; see the README).";
    case LIBUSB_ERROR_BUSY:
      return dac + " is in use by another program.";
    case LIBUSB_ERROR_NO_DEVICE:
      return dac + " has been unplugged.";
    default:
      return dac + " cannot be opened (" + UsbError(code) + ").";
  }
}

Result<std::unique_ptr<HeliosTransport>> OpenDevice(std::unique_ptr<Context> context,
                                                    libusb_device* device, std::size_t index) {
  libusb_device_handle* handle = nullptr;
  if (const int code = libusb_open(device, &handle); code != 0)
    return Failure{OpenFailure(index, code)};
  // libusb wants the interface claimed before its alternate setting is changed. Until the
  // transport exists nothing else cleans up, so each failure undoes by hand what was done so far:
  // the claim if it was made, then the handle.
  int code = libusb_claim_interface(handle, helios::kInterface);
  if (code == 0) {
    code = libusb_set_interface_alt_setting(handle, helios::kInterface, helios::kAlternateSetting);
    if (code != 0) libusb_release_interface(handle, helios::kInterface);
  }
  if (code != 0) {
    libusb_close(handle);
    return Failure{OpenFailure(index, code)};
  }
  // From here the transport's destructor does the releasing and closing.
  return std::unique_ptr<HeliosTransport>(
      std::make_unique<UsbTransport>(std::move(context), handle));
}

}  // namespace

Result<std::unique_ptr<HeliosTransport>> OpenHeliosUsb(std::size_t index) {
  Result<std::unique_ptr<Context>> context = StartLibusb();
  if (!context) return context.failure();
  HeliosDevices found;
  if (Status listed = FindHelios(context.value()->context, found); !listed) return listed.failure();
  if (found.helios.empty()) return Failure{"No Helios DAC is attached."};
  // With two DACs attached, index 2 gives "There is no Helios DAC 2: 2 are attached, numbered from
  // 0."
  if (index >= found.helios.size())
    return Failure{"There is no Helios DAC " + std::to_string(index) + ": " +
                   std::to_string(found.helios.size()) +
                   (found.helios.size() == 1 ? " is" : " are") + " attached, numbered from 0."};
  return OpenDevice(std::move(context.value()), found.helios[index], index);
}

Result<std::vector<HeliosDevice>> ListHeliosUsb() {
  Result<std::unique_ptr<Context>> context = StartLibusb();
  if (!context) return context.failure();
  // Declared after `context`, so it is destroyed first and the list is freed before libusb_exit.
  HeliosDevices found;
  if (Status listed = FindHelios(context.value()->context, found); !listed) return listed.failure();
  std::vector<HeliosDevice> devices;
  for (std::size_t index = 0; index < found.helios.size(); ++index) {
    // Only the number of devices found is used here: each open starts its own context and looks
    // through the bus again. The transport closes at the end of each turn, before the next DAC is
    // opened.
    Result<std::unique_ptr<HeliosTransport>> opened = OpenHeliosUsb(index);
    if (!opened) {
      // One unusable DAC becomes an entry with its problem, and the listing goes on to the next.
      devices.push_back({index, "", 0, opened.message()});
      continue;
    }
    Result<HeliosDevice> device = DescribeHelios(*opened.value(), index);
    devices.push_back(device ? device.value() : HeliosDevice{index, "", 0, device.message()});
  }
  return devices;
}

}  // namespace vmb
