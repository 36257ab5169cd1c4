// The Ether Dream decoders on any bytes: they never read past what they are given and take only
// what fits; and a session whose DAC answers with any bytes at all ends, with or without a
// failure, and never sends a data command of more points than a buffer holds.
#include <cstring>
#include <memory>

#include "base/ByteOrder.h"
#include "fuzz/FuzzSupport.h"
#include "output/etherdream/EtherDreamOutput.h"

namespace {

using namespace vmb;

// A DAC that answers every wait with the next few bytes of the input, on a clock that moves on
// by every wait.
class ScriptedTransport : public EtherDreamTransport {
 public:
  ScriptedTransport(std::span<const std::uint8_t> script, double& now)
      : script_(script), now_(now) {}
  Status Send(std::span<const std::uint8_t> bytes) override {
    FUZZ_CHECK(!bytes.empty());
    if (bytes[0] == etherdream::kData) {
      FUZZ_CHECK(bytes.size() >= etherdream::kDataHeaderSize);
      const std::size_t count = GetLittleEndian16(bytes.data() + 1);
      FUZZ_CHECK(bytes.size() == etherdream::kDataHeaderSize + count * etherdream::kPointSize);
      FUZZ_CHECK(count <= etherdream::kBufferCapacity);
    }
    return {};
  }
  Result<std::size_t> Receive(std::span<std::uint8_t> into, double seconds) override {
    now_ += seconds;
    if (script_.empty()) return Failure{"closed the connection"};
    // The first byte says how many of the next come now.
    const std::size_t size =
        std::min({std::size_t(script_[0] % 32), script_.size() - 1, into.size()});
    std::memcpy(into.data(), script_.data() + 1, size);
    script_ = script_.subspan(1 + size);
    return size;
  }

 private:
  std::span<const std::uint8_t> script_;
  double& now_;
};

struct NeverStop : OutputPacing {
  bool KeepGoing() override { return ++calls < 100000; }
  int calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vmb::fuzz;
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto status = etherdream::DecodeStatus(bytes)) FUZZ_CHECK(size >= 20);
  if (const auto response = etherdream::DecodeResponse(bytes)) FUZZ_CHECK(size >= 22);
  if (const auto broadcast = etherdream::DecodeBroadcast(bytes)) FUZZ_CHECK(size == 36);
  if (const auto version = etherdream::DecodeVersion(bytes)) {
    FUZZ_CHECK(size >= 32);
    FUZZ_CHECK(version->size() <= 32);
    FUZZ_CHECK(version->find('\0') == std::string::npos);
  }

  double now = 0;
  EtherDreamLink link{
      [&](const std::string&, std::uint16_t) -> Result<std::unique_ptr<EtherDreamTransport>> {
        return std::unique_ptr<EtherDreamTransport>(
            std::make_unique<ScriptedTransport>(bytes, now));
      },
      [&] { return now; }};
  EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link);
  std::vector<OutputPoint> points(3000);
  for (std::size_t i = 0; i < points.size(); ++i)
    points[i] = {.X = std::int16_t(i), .Y = std::int16_t(-int(i)), .Blanked = i % 3 == 0};
  NeverStop pacing;
  if (output.Begin()) {
    for (const std::int32_t rate : {30000, 1000, 100000})
      if (!output.Play({points, 2, rate}, pacing)) break;
    output.Rest();
  }
  output.End();
  (void)output.TakeNotes();
  return 0;
}
