#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vmb::test {

// The formats the tests write with libsndfile, as the users' tracks come.
enum class AudioFormat { Wav, Flac, Vorbis, Opus, Mp3 };

// Writes interleaved `samples` (`channels` a frame, -1 to 1) to `path` in `format`; WAV and
// FLAC as 16-bit integers. Fails the calling test when libsndfile refuses.
void WriteAudio(const std::filesystem::path& path, AudioFormat format, int sampleRate, int channels,
                const std::vector<float>& samples);

// A kick drum, a falling tone of 150 to 50 Hz dying away within 0.15 s, struck at `bpm` beats
// a minute from `first` seconds on, in a mono track of `seconds`.
std::vector<float> KickTrack(double bpm, double seconds, int sampleRate, double first);
// A metronome's click, a 2 kHz tone dying away within 40 ms, struck in the same way.
std::vector<float> ClickTrack(double bpm, double seconds, int sampleRate, double first);

}  // namespace vmb::test
