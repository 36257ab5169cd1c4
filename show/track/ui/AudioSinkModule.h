#pragma once

#include <string>
#include <vector>

#include "show/track/AudioSink.h"

namespace vmb {

// The module that holds the real audio sink (show/track/ui/QtAudioSink.cpp, on Qt Multimedia),
// installed beside the program's libraries; it is loaded when a track is first played, so that
// a program pays for loading Qt Multimedia and the sound server's library only then.
inline constexpr char kAudioModuleName[] = "libvmb-audio.so";
// The function the module gives the sinks by: it sets `made` to a new sink of the default audio
// device, or to why there is none.
using AudioModuleEntry = void (*)(Result<std::unique_ptr<AudioSink>>* made);
inline constexpr char kAudioModuleEntry[] = "vmb_make_audio_sink";
// The program's version, which the module gives as a string under this name: a program loads
// the module only when a track first plays, and a module of another version (the package
// upgraded while the program ran) does not share its classes' layout.
inline constexpr char kAudioModuleVersion[] = "vmb_audio_module_version";

// Where the module is looked for by a program in `executableFolder`: that folder (a build
// tree), then where the package installs it.
std::vector<std::string> AudioModuleFolders(const std::string& executableFolder);

// The sinks of the module, loaded from the first of `folders` that holds it when the first sink
// is asked for; a module that cannot be loaded is why there is no sink, each time one is asked.
AudioSinkMaker ModuleAudioSinks(std::vector<std::string> folders);

}  // namespace vmb
