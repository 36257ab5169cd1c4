// An audio module as one of another version of the program gives it (QtAudioSink.cpp).
#include <memory>

#include "show/track/AudioSink.h"

extern "C" __attribute__((visibility("default"))) const char vmb_audio_module_version[] = "0.0";

extern "C" __attribute__((visibility("default"))) void vmb_make_audio_sink(
    vmb::Result<std::unique_ptr<vmb::AudioSink>>* made) {
  *made = vmb::Failure{"made by a module of another version"};
}
