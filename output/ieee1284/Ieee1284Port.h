#pragma once

#include <memory>

#include "output/PortIo.h"

namespace vmb {

// Opens and claims every parallel port that libieee1284 finds and can reach at pin level
// (through ppdev or direct I/O) and whose base address is known. Returns nullptr when none
// could be opened. The ports are released and closed when the returned object ends.
std::unique_ptr<PortIo> OpenIeee1284Port();

}  // namespace vmb
