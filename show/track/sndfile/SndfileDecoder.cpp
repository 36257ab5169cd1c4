#include "show/track/sndfile/SndfileDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

#include "base/RegularFile.h"

namespace vmb {
namespace {

// The name libsndfile gives a format, "WAV (Microsoft)" or "FLAC (Free Lossless Audio Codec)",
// with its subtype's after a comma where the container holds more than one ("OGG (OGG
// Container format), Opus").
std::string FormatName(int format) {
  SF_FORMAT_INFO major{};
  major.format = format & SF_FORMAT_TYPEMASK;
  std::string name = sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof(major)) == 0
                         ? major.name
                         : "unknown format";
  if (major.format == SF_FORMAT_OGG) {
    SF_FORMAT_INFO sub{};
    sub.format = format & SF_FORMAT_SUBMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &sub, sizeof(sub)) == 0)
      name += std::string(", ") + sub.name;
  }
  return name;
}

class SndfileSource : public AudioSource {
 public:
  SndfileSource(SNDFILE* file, const SF_INFO& info, std::string path)
      : file_(file), path_(std::move(path)), seekable_(info.seekable != 0) {
    info_.sampleRate = info.samplerate;
    info_.channels = info.channels;
    info_.frames = info.frames > 0 ? std::int64_t(info.frames) : 0;
    info_.format = FormatName(info.format);
  }
  ~SndfileSource() override { sf_close(file_); }
  SndfileSource(const SndfileSource&) = delete;
  SndfileSource& operator=(const SndfileSource&) = delete;

  const AudioInfo& Info() const override { return info_; }

  Result<std::size_t> Read(std::span<float> out) override {
    const auto frames = sf_count_t(out.size() / std::size_t(info_.channels));
    const sf_count_t got = sf_readf_float(file_, out.data(), frames);
    if (got < frames && sf_error(file_) != SF_ERR_NO_ERROR)
      return Failure{"Cannot decode " + path_ + ": " + sf_strerror(file_)};
    return std::size_t(got);
  }

  // A file whose length is known is sought in; libsndfile refuses a seek past its end.
  Result<std::int64_t> Skip(std::int64_t frames) override {
    if (!seekable_ || info_.frames <= 0) return AudioSource::Skip(frames);
    const sf_count_t at = sf_seek(file_, 0, SEEK_CUR);
    if (at < 0) return AudioSource::Skip(frames);
    const sf_count_t to = std::min<sf_count_t>(at + frames, info_.frames);
    if (sf_seek(file_, to, SEEK_SET) < 0)
      return Failure{"Cannot decode " + path_ + ": " + sf_strerror(file_)};
    return std::int64_t(to - at);
  }

 private:
  SNDFILE* file_;
  std::string path_;
  bool seekable_;
  AudioInfo info_;
};

}  // namespace

Result<std::unique_ptr<AudioSource>> SndfileDecoder::Open(const std::string& path) {
  Result<RegularFile> file = OpenRegularFile(path);
  if (!file) return file.failure();
  SF_INFO info{};
  // libsndfile closes the descriptor with the file, also when it cannot open it.
  SNDFILE* opened = sf_open_fd(file.value().Release(), SFM_READ, &info, SF_TRUE);
  if (opened == nullptr) return Failure{"Cannot decode " + path + ": " + sf_strerror(nullptr)};
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(opened);
    return Failure{"Cannot decode " + path + ": it gives no channels or no sample rate"};
  }
  return std::unique_ptr<AudioSource>(std::make_unique<SndfileSource>(opened, info, path));
}

}  // namespace vmb
