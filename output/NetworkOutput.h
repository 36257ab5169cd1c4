#pragma once

#include <memory>

#include "base/Result.h"
#include "output/DacSettings.h"
#include "output/FrameOutput.h"
#include "output/OutputChoice.h"

namespace vmb {

// The network laser that `choice` names, ready to begin: for IDN the service it names, or,
// when it names none, the first laser the unit lists, found by asking the unit. A unit that
// does not answer, or lists no laser, is a failure that says so. The axis options are those of
// `dac` as it stands.
Result<std::unique_ptr<FrameOutput>> MakeNetworkOutput(const OutputChoice& choice,
                                                       const DacSettings& dac);

}  // namespace vmb
