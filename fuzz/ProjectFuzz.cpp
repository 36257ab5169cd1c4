// The project reader: what it accepts, and that an accepted project is saved back byte for
// byte and read again the same.
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "show/ProjectFile.h"

namespace vmb::fuzz {
namespace {

// A project is its signature, a count of at most 255 and, for a count above 0, all of its
// 278-byte records.
bool ExpectedSound(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "Vortimundelbrasque", 18) != 0) return false;
  const auto count = std::int16_t(bytes[18] | bytes[19] << 8);
  return count <= 255 && (count <= 0 || bytes.size() >= 20 + 278 * std::size_t(count));
}

}  // namespace
}  // namespace vmb::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vmb;
  using namespace vmb::fuzz;
  const std::span<const std::uint8_t> bytes(data, size);
  const ProjectContents contents = DecodeProject(bytes);
  FUZZ_CHECK(contents.ok() == ExpectedSound(bytes));
  if (!contents.ok()) {
    FUZZ_CHECK(contents.status.message() == kProjectDamagedMessage);
    return 0;
  }
  ShowState show;
  ApplyProject(show, contents);
  const int count = contents.count > 0 ? contents.count : 0;
  FUZZ_CHECK(show.ShowCount == count);

  // Saved again: the records as they were read; an empty show's count is written as 0.
  std::vector<std::uint8_t> expected(data, data + 20 + 278 * std::size_t(count));
  if (count == 0) expected[18] = expected[19] = 0;
  FUZZ_CHECK(EncodeProject(show) == expected);

  const std::string path = ScratchFolder() / "show.lsp";
  FUZZ_CHECK(SaveProjectFile(show, path).ok());
  FUZZ_CHECK(ReadScratchFile(path) == expected);
  const ProjectContents again = ReadProjectFile(path);
  FUZZ_CHECK(again.ok() && again.count == count);
  for (int i = 0; i < count; ++i) {
    std::array<std::uint8_t, kProjectRecordSize> first{}, second{};
    EncodeShowItem(contents.items[std::size_t(i)], first);
    EncodeShowItem(again.items[std::size_t(i)], second);
    FUZZ_CHECK(first == second);
  }
  return 0;
}
