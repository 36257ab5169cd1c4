/*
 * Loads the audio library at the first request for a sink and passes that request and later ones
 * to the function found in it. The outcome of the search is kept, failure included, so the folders
 * are gone through once per maker. Nothing here locks, so a maker must not be called from two
 * threads at once.
 */
#include "show/track/ui/AudioSinkModule.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <optional>

namespace vmb {
namespace {

// The module, once loaded: it is never unloaded, as Qt's libraries are not made to be.
struct LoadedModule {
  AudioModuleEntry entry = nullptr;
  std::string why;  // why it could not be loaded
};

LoadedModule LoadModule(const std::vector<std::string>& folders) {
  std::string why = "no folder was given";
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + kAudioModuleName;
    // RTLD_NOW makes a missing symbol fail here, where the next folder can still be tried, not in
    // the middle of a later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      why = dlerror();
      continue;
    }
    const auto* version = static_cast<const char*>(dlsym(module, kAudioModuleVersion));
    if (version == nullptr || std::strcmp(version, VMB_VERSION) != 0) {
      why = path + " is of version " + (version != nullptr ? version : "unknown") +
            ", not of this program's " + VMB_VERSION;
      continue;
    }
    if (auto* entry = reinterpret_cast<AudioModuleEntry>(dlsym(module, kAudioModuleEntry)))
      return {entry, {}};
    why = path + " gives no " + kAudioModuleEntry;
  }
  // With several folders, the reason told is that of the last one tried.
  return {nullptr, "the audio module cannot be loaded: " + why};
}

}  // namespace

std::vector<std::string> AudioModuleFolders(const std::string& executableFolder) {
  return {executableFolder, executableFolder + "/" + VMB_AUDIO_MODULE_FROM_BIN};
}

AudioSinkMaker ModuleAudioSinks(std::vector<std::string> folders) {
  // Copies of the returned maker share this holder, so a load done through one serves them all.
  auto loaded = std::make_shared<std::optional<LoadedModule>>();
  return [folders = std::move(folders), loaded]() -> Result<std::unique_ptr<AudioSink>> {
    if (!*loaded) *loaded = LoadModule(folders);
    if ((*loaded)->entry == nullptr) return Failure{(*loaded)->why};
    // This failure stands if the entry function returns without setting a result.
    Result<std::unique_ptr<AudioSink>> made = Failure{"the audio module made no sink"};
    (*loaded)->entry(&made);
    return made;
  };
}

}  // namespace vmb
