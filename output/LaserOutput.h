#pragma once

#include <memory>

#include "base/Result.h"
#include "output/DacSettings.h"
#include "output/FrameOutput.h"
#include "output/OutputChoice.h"
#include "output/helios/HeliosOutput.h"

namespace vmb {

// The laser that `choice` names other than the parallel port, ready to begin: for IDN the
// service it names, or, when it names none, the first laser the unit lists, found by asking the
// unit (a unit that does not answer, or lists no laser, is a failure that says so); an Ether
// Dream at its address; the Helios DAC of its number, reached through `helios`. The axis
// options are those of `dac` as it stands.
Result<std::unique_ptr<FrameOutput>> MakeLaserOutput(const OutputChoice& choice,
                                                     const DacSettings& dac, HeliosLink helios);

}  // namespace vmb
