#pragma once

#include <memory>

#include "base/Result.h"
#include "show/track/AudioSink.h"

namespace vmb {

// The sink of the system's default audio output, through Qt Multimedia's QAudioSink; none,
// with why, when there is no audio device (as on a server with no sound). Needs the program's
// QCoreApplication. It lies in the audio module (AudioSinkModule.h), which programs load when
// they first play a track.
Result<std::unique_ptr<AudioSink>> MakeQtAudioSink();

}  // namespace vmb
