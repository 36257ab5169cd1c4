#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/Result.h"
#include "output/helios/HeliosTransport.h"

namespace vmb {

// The Helios DACs on the USB bus, through libusb-1.0: vendor 0x1209, product 0xE500, numbered
// from 0 in the order the bus lists them.

// Opens the DAC of `index`: its interface 0 claimed in alternate setting 1. Fails with a
// sentence for the user when none is attached, there is no such index, or the device cannot be
// opened (no access without the udev rule, in use by another program).
Result<std::unique_ptr<HeliosTransport>> OpenHeliosUsb(std::size_t index);

// The attached DACs with their names and firmware versions; empty when none is attached. A
// device that cannot be opened or does not answer is listed with the reason as its problem.
Result<std::vector<HeliosDevice>> ListHeliosUsb();

}  // namespace vmb
