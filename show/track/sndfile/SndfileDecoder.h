#pragma once

#include "show/track/AudioSource.h"

namespace vmb {

// Decodes audio files through libsndfile: WAV, AIFF, FLAC, Ogg Vorbis, Opus and MP3, among
// others. Only regular files are opened, so that a pipe or a device is refused, not waited on.
class SndfileDecoder : public AudioDecoder {
 public:
  Result<std::unique_ptr<AudioSource>> Open(const std::string& path) override;
};

}  // namespace vmb
