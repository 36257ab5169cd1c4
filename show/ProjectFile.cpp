/*
 * Turns a show into the byte image of a project file and back, and moves that image to and from
 * disk. Saving builds the whole image in memory before ReplaceFileContents gets it. Opening runs
 * through ReadProjectFile and DecodeProject into a separate ProjectContents, and only ApplyProject
 * writes to the ShowState, so a refused file changes nothing. Records and `items` count from 0
 * while the show's slots count from 1, so each crossing between them shifts by one.
 */
#include "show/ProjectFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>

#include "base/ByteOrder.h"
#include "base/ReplacingWriter.h"
#include "ilda/ByteSource.h"

namespace vmb {
namespace {

// The count stays 0 and the items empty, so only the status tells a refusal from an empty show.
ProjectContents Refused(Failure failure) {
  ProjectContents contents;
  contents.status = std::move(failure);
  return contents;
}

ProjectContents Damaged() {
  return Refused(Failure{kProjectDamagedMessage});
}

}  // namespace

// The offsets are the file format: two single bytes, five 4-byte fields from 2 to 21, then the
// path from 22, which makes 22 + 256 = 278 bytes. DecodeShowItem repeats them, so a change here
// has to be made there too.
void EncodeShowItem(const ShowItem& item, std::span<std::uint8_t, kProjectRecordSize> out) {
  out[0] = item.Speed;
  out[1] = item.FrameRepeat;
  PutLittleEndian32(&out[2], std::uint32_t(item.FirstFrame));
  PutLittleEndian32(&out[6], std::uint32_t(item.LastFrame));
  PutLittleEndian32(&out[10], std::uint32_t(item.FirstFrameOffset));
  PutLittleEndian32(&out[14], std::uint32_t(item.LastFrameOffset));
  // Stores the float's bit pattern; a numeric cast would lose the fraction.
  PutLittleEndian32(&out[18], std::bit_cast<std::uint32_t>(item.Duration));
  // The path field is always 256 bytes, blank-filled; FixedPath guards against a short one.
  const std::string path = FixedPath(item.FilePath);
  for (std::size_t i = 0; i < kFilePathLength; ++i) out[22 + i] = std::uint8_t(path[i]);
}

ShowItem DecodeShowItem(std::span<const std::uint8_t, kProjectRecordSize> in) {
  ShowItem item;
  item.Speed = in[0];
  item.FrameRepeat = in[1];
  item.FirstFrame = std::int32_t(GetLittleEndian32(&in[2]));
  item.LastFrame = std::int32_t(GetLittleEndian32(&in[6]));
  item.FirstFrameOffset = std::int32_t(GetLittleEndian32(&in[10]));
  item.LastFrameOffset = std::int32_t(GetLittleEndian32(&in[14]));
  item.Duration = std::bit_cast<float>(GetLittleEndian32(&in[18]));
  // The blanks that fill up the field are copied with the path.
  for (std::size_t i = 0; i < kFilePathLength; ++i) item.FilePath[i] = char(in[22 + i]);
  return item;
}

namespace {

// The signature, `count` as stored, and one record for each of `items`.
std::vector<std::uint8_t> EncodeProject(std::int16_t count, std::span<const ShowItem> items) {
  std::vector<std::uint8_t> bytes(kProjectHeaderSize + kProjectRecordSize * items.size());
  // Copies 18 characters without the literal's closing zero, so that the count starts at byte 18.
  for (std::size_t i = 0; i < kProjectSignatureSize; ++i)
    bytes[i] = std::uint8_t(kProjectSignature[i]);
  PutLittleEndian16(&bytes[kProjectSignatureSize], std::uint16_t(count));
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The second record, for example, starts at 20 + 278 = 298.
    const std::size_t at = kProjectHeaderSize + kProjectRecordSize * i;
    EncodeShowItem(items[i],
                   std::span<std::uint8_t, kProjectRecordSize>(&bytes[at], kProjectRecordSize));
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodeProject(const ShowState& show) {
  return EncodeProject(show.ShowCount, std::span<const ShowItem>(&show.ShowItems[1],
                                                                 std::size_t(ShowEntries(show))));
}

std::vector<std::uint8_t> EncodeProject(std::span<const ShowItem> items) {
  // Count and records are capped alike, since DecodeProject refuses a count above 255: 300 items
  // give a count of 255 and 255 records.
  return EncodeProject(std::int16_t(std::min<std::size_t>(items.size(), kMaxShowCount)),
                       items.first(std::min<std::size_t>(items.size(), kMaxShowCount)));
}

// Each size check comes before the read that relies on it.
ProjectContents DecodeProject(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kProjectSignatureSize ||
      std::memcmp(bytes.data(), kProjectSignature, kProjectSignatureSize) != 0)
    return Damaged();
  // The signature alone, without a count, is as damaged as a wrong one.
  if (bytes.size() < kProjectHeaderSize) return Damaged();
  // Read as signed: the bytes FF FF give -1, which is accepted below as an empty show.
  const auto count = std::int16_t(GetLittleEndian16(&bytes[kProjectSignatureSize]));
  if (count > kMaxShowCount) return Damaged();
  ProjectContents contents;
  contents.count = count;
  if (count <= 0) return contents;
  // Two entries need 20 + 2 * 278 = 576 bytes; a longer file passes and its tail is ignored.
  if (bytes.size() < kProjectHeaderSize + kProjectRecordSize * std::size_t(count)) return Damaged();
  contents.items.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    const std::size_t at = kProjectHeaderSize + kProjectRecordSize * std::size_t(i);
    contents.items.push_back(DecodeShowItem(
        std::span<const std::uint8_t, kProjectRecordSize>(&bytes[at], kProjectRecordSize)));
  }
  return contents;
}

ProjectContents ReadProjectFile(const std::string& path) {
  Result<std::unique_ptr<FileSource>> file = FileSource::Open(path);
  if (!file) return Refused(file.failure());
  // Nothing after the last announced record is read, so at most a full show's worth.
  const std::int64_t most = kProjectHeaderSize + kProjectRecordSize * kMaxShowCount;
  std::vector<std::uint8_t> bytes(
      std::size_t(std::clamp<std::int64_t>(file.value()->Size(), 0, most)));
  // Cut to what was really read, so that a short read fails the size checks instead of decoding
  // leftover zeros as entries.
  bytes.resize(file.value()->ReadAt(0, bytes));
  return DecodeProject(bytes);
}

void ApplyProject(ShowState& show, const ProjectContents& contents) {
  if (!contents.ok()) return;
  const int count = contents.count > 0 ? contents.count : 0;
  for (int i = 1; i <= count; ++i)
    show.ShowItems[std::size_t(i)] = contents.items[std::size_t(i - 1)];
  show.ShowCount = std::int16_t(count);
  // An opened show starts at its first page and as opened, unchanged.
  show.TimelineValue = 0;
  // The range depends on the number of entries, so ShowCount has to be set first.
  SetTimelineRange(show);
  show.Changed = false;
}

ProjectContents OpenProjectFile(ShowState& show, const std::string& path) {
  ProjectContents contents = ReadProjectFile(path);
  ApplyProject(show, contents);
  return contents;
}

Status SaveProjectFile(const ShowState& show, const std::string& path) {
  return ReplaceFileContents(path, EncodeProject(show));
}

}  // namespace vmb
