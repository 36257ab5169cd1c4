#include "show/ShowExport.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "ilda/IldaReader.h"
#include "ilda/IldaRecords.h"
#include "show/ReplacingWriter.h"

namespace vmb {
namespace {

constexpr const char* kNotExported = "The show was not exported. ";

void PutBigEndian16(std::uint8_t* out, std::int64_t value) {
  out[0] = std::uint8_t((value >> 8) & 0xFF);
  out[1] = std::uint8_t(value & 0xFF);
}

std::int64_t MarkedFrames(const ShowItem& item) {
  return std::max<std::int64_t>(0, std::int64_t(item.LastFrame) - item.FirstFrame + 1);
}

std::int64_t FrameTotal(std::span<const ShowItem> items) {
  std::int64_t total = 0;
  for (const ShowItem& item : items) total += MarkedFrames(item) * item.FrameRepeat;
  return total;
}

class Exporter {
 public:
  Exporter(const AppState& state, const std::string& path, ExportProgressView& view,
           EventPump& pump)
      : state_(state), writer_(path), view_(view), pump_(pump) {
    // A snapshot: the main window stays usable during the export and may change the show.
    const int count = std::clamp<int>(state.Show.ShowCount, 0, kMaxShowCount);
    items_.assign(state.Show.ShowItems.begin() + 1, state.Show.ShowItems.begin() + 1 + count);
  }

  ExportResult Run() {
    view_.Open();
    if (!Pump()) return Finish(ExportStatus::Abandoned);
    total_ = FrameTotal(items_);
    if (total_ > kMaxExportFrames)
      return Fail("The show has " + std::to_string(total_) +
                  " frames; an ILDA file holds at most 65535.");
    if (!writer_.Open()) return Fail(writer_.error());
    const std::size_t count = items_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (!WriteItem(int(i + 1), items_[i])) return Finish(ExportStatus::Failed);
      view_.SetProgress(int(100 * (i + 1) / count));
      if (!Pump() || !Pump()) return Finish(ExportStatus::Abandoned);
    }
    if (!writer_.Commit()) return Fail(writer_.error());
    return Finish(ExportStatus::Saved);
  }

 private:
  // False once the main window has closed: the export then ends here.
  bool Pump() {
    pump_.DoEvents();
    return !state_.WindowClosed;
  }

  ExportResult Fail(const std::string& reason) {
    result_.message = kNotExported + reason;
    return Finish(ExportStatus::Failed);
  }

  ExportResult Finish(ExportStatus status) {
    if (status != ExportStatus::Saved) writer_.Abandon();
    view_.Close();
    result_.status = status;
    if (status != ExportStatus::Saved) result_.frames = result_.bytes = 0;
    return result_;
  }

  bool ItemFailed(int index, const ShowItem& item, const std::string& reason) {
    result_.message = kNotExported + std::string("Show item ") + std::to_string(index) + " (" +
                      item.Path() + "): " + reason;
    return false;
  }

  bool WriteItem(int index, const ShowItem& item) {
    IldaReader reader;
    std::string openError;
    if (!reader.Open(item.Path(), &openError)) return ItemFailed(index, item, openError);
    std::int64_t position = item.FirstFrameOffset;
    for (std::int64_t frame = item.FirstFrame; frame <= item.LastFrame; ++frame) {
      std::array<std::uint8_t, kHeaderSize> header;
      reader.ReadAt(position, header);
      const IldaHeader decoded = DecodeHeader(header);
      const int recordSize = PointRecordSize(decoded.FormatCode);
      const std::int64_t recordBytes = std::int64_t(decoded.PointCount) * recordSize;
      if (CheckHeader(decoded) != HeaderCheck::Ok || recordSize == 0)
        return ItemFailed(index, item,
                          "the file has changed since the entry was made: frame " +
                              std::to_string(frame) + " at byte position " +
                              std::to_string(position) + " is no frame of format 0 or 1.");
      if (position < 1 || position - 1 + kHeaderSize + recordBytes > reader.Size())
        return ItemFailed(index, item,
                          "the file has changed since the entry was made: frame " +
                              std::to_string(frame) + " at byte position " +
                              std::to_string(position) + " runs past the end of the file.");
      if (item.FrameRepeat > 0) {
        PutBigEndian16(&header[28], total_);
        const auto records = reader.ReadBlock(position + kHeaderSize, std::size_t(recordBytes));
        for (int r = 0; r < item.FrameRepeat; ++r) {
          PutBigEndian16(&header[26], ++result_.frames);
          writer_.Write(header);
          if (!writer_.Write(records)) return WriteFailed();
          result_.bytes += kHeaderSize + recordBytes;
        }
      }
      position += kHeaderSize + recordBytes;
    }
    return true;
  }

  bool WriteFailed() {
    result_.message = kNotExported + writer_.error();
    return false;
  }

  const AppState& state_;
  ReplacingWriter writer_;
  ExportProgressView& view_;
  EventPump& pump_;
  std::vector<ShowItem> items_;
  std::int64_t total_ = 0;
  ExportResult result_;
};

}  // namespace

std::int64_t ExportFrameTotal(const ShowState& show) {
  const int count = std::clamp<int>(show.ShowCount, 0, kMaxShowCount);
  return FrameTotal(std::span(show.ShowItems).subspan(1, std::size_t(count)));
}

ExportResult ExportShow(const AppState& state, const std::string& path, ExportProgressView& view,
                        EventPump& pump) {
  return Exporter(state, path, view, pump).Run();
}

}  // namespace vmb
