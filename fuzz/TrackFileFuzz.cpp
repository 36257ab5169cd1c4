// The music track file's reader: an accepted track is written back and read again the same,
// and a refused one says which line is wrong or what is missing.
#include "fuzz/FuzzSupport.h"
#include "show/track/MusicTrack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vmb;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Result<MusicTrack> track = DecodeTrackFile(bytes);
  if (!track) {
    FUZZ_CHECK(!track.message().empty());
    return 0;
  }
  FUZZ_CHECK(!track->audio.empty() && track->audio.find_first_of("\r\n") == std::string::npos);
  FUZZ_CHECK(track->offsetMs >= 0 && track->offsetMs <= kMaxTrackOffsetMs);
  const Result<std::string> encoded = EncodeTrackFile(*track);
  FUZZ_CHECK(encoded.ok());
  const Result<MusicTrack> again = DecodeTrackFile(*encoded);
  FUZZ_CHECK(again.ok() && *again == *track);
  return 0;
}
