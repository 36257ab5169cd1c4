#pragma once

#include <memory>

#include "base/Clock.h"
#include "output/FrameOutput.h"
#include "output/OutputEngine.h"

namespace vmb {

// The parallel-port DAC of DacType as a frame-level output: the engine that sends each point
// through the port with its item's busy-wait, and the DAC's rest output; nothing for a DAC type
// that has no engine. The session outlives the output.
std::unique_ptr<FrameOutput> MakeParallelPortOutput(const OutputSession& session);
// The same for the DAC type `dacType`, whatever DacType says; the PWM controller measures the
// rate its items reached on `clock`.
std::unique_ptr<FrameOutput> MakeParallelPortOutput(const OutputSession& session,
                                                    std::int16_t dacType,
                                                    MonotonicSeconds clock = SteadySeconds);

}  // namespace vmb
