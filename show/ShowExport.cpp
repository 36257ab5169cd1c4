#include "show/ShowExport.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "base/ReplacingWriter.h"
#include "ilda/IldaReader.h"
#include "ilda/IldaRecords.h"
#include "ilda/SectionCursor.h"

namespace vmb {
namespace {

constexpr const char* kNotExported = "The show was not exported. ";

std::int64_t FrameTotal(std::span<const ShowItem> items) {
  std::int64_t total = 0;
  for (const ShowItem& item : items)
    total += std::max<std::int64_t>(0, MarkedFrames(item)) * item.FrameRepeat;
  return total;
}

class Exporter {
 public:
  Exporter(const ShowState& show, const std::string& path, ExportProgressView& view,
           EventPump& pump, const bool& stop, ExportForm form)
      : stop_(stop), writer_(path), view_(view), pump_(pump), form_(form) {
    // A snapshot: the main window stays usable during the export and may change the show.
    const int count = ShowEntries(show);
    items_.assign(show.ShowItems.begin() + 1, show.ShowItems.begin() + 1 + count);
  }

  ExportResult Run() {
    view_.Open();
    if (!Pump()) return Abandon();
    total_ = FrameTotal(items_);
    if (total_ > kMaxExportFrames)
      return Fail("The show has " + std::to_string(total_) +
                  " frames; an ILDA file holds at most 65535.");
    if (!writer_.Open()) return Fail(writer_.error());
    const std::size_t count = items_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (!WriteItem(int(i + 1), items_[i])) return Finish();
      view_.SetProgress(int(100 * (i + 1) / count));
      if (!Pump() || !Pump()) return Abandon();
    }
    if (form_ == ExportForm::Standard && !WriteEnd()) return Finish();
    if (!writer_.Commit()) return Fail(writer_.error());
    return Finish();
  }

 private:
  // False once the stop flag is set: the export then ends here.
  bool Pump() {
    pump_.DoEvents();
    return !stop_;
  }

  ExportResult Fail(const std::string& reason) {
    StepFailed(reason);
    return Finish();
  }

  ExportResult Abandon() {
    result_.abandoned = true;
    return Finish();
  }

  // Keeps the file only when the export was saved.
  ExportResult Finish() {
    if (!result_.ok()) {
      writer_.Abandon();
      result_.frames = result_.bytes = 0;
    }
    view_.Close();
    return result_;
  }

  // Records why the export failed; false, for the step that failed to return.
  bool StepFailed(const std::string& reason) {
    result_.status = Failure{kNotExported + reason};
    return false;
  }

  bool ItemFailed(int index, const ShowItem& item, const std::string& reason) {
    return StepFailed("Show item " + std::to_string(index) + " (" + item.Path() + "): " + reason);
  }

  bool WriteItem(int index, const ShowItem& item) {
    IldaReader reader;
    if (const Status opened = reader.Open(item.Path()); !opened)
      return ItemFailed(index, item, opened.message());
    SectionCursor section(reader, item.FirstFrameOffset);
    for (std::int64_t frame = item.FirstFrame; frame <= item.LastFrame; ++frame, section.Next()) {
      const std::string changed = "the file has changed since the entry was made: frame " +
                                  std::to_string(frame) + " at byte position " +
                                  std::to_string(section.Position());
      if (section.Check() != HeaderCheck::Ok || section.RecordSize() == 0)
        return ItemFailed(index, item, changed + " is no frame of format 0 or 1.");
      if (!section.SectionInData())
        return ItemFailed(index, item, changed + " runs past the end of the file.");
      if (item.FrameRepeat > 0 && !WriteFrame(section, item.FrameRepeat)) return WriteFailed();
    }
    // A file cut short while it was read gave zeros for what it lost.
    if (const Status whole = reader.CheckStillWhole(); !whole)
      return ItemFailed(index, item, whole.message());
    return true;
  }

  // The section `repeat` times, each copy numbered on from the last frame written, all with
  // the show's total. Every other header byte is copied as it stands.
  bool WriteFrame(SectionCursor& section, int repeat) {
    IldaHeader header = section.Header();
    header.TotalFrames = std::uint16_t(total_);
    const auto records = section.ReadRecords();
    for (int r = 0; r < repeat; ++r) {
      const std::int64_t first = form_ == ExportForm::Standard ? 0 : 1;
      header.FrameNumber = std::uint16_t(first + result_.frames++);
      WriteHeader(header);
      if (!writer_.Write(records)) return false;
      result_.bytes += section.RecordBytes();
    }
    lastHeader_ = header;
    return true;
  }

  // The standard form's end section: the last frame's header without points, numbered on; in
  // a show without frames, a header of its own.
  bool WriteEnd() {
    IldaHeader end = lastHeader_.value_or(IldaHeader{{'I', 'L', 'D', 'A'}});
    end.PointCount = 0;
    end.FrameNumber = std::uint16_t(total_);
    end.TotalFrames = std::uint16_t(total_);
    if (!WriteHeader(end)) return WriteFailed();
    return true;
  }

  bool WriteHeader(const IldaHeader& header) {
    std::array<std::uint8_t, kHeaderSize> bytes;
    EncodeHeader(header, bytes);
    result_.bytes += kHeaderSize;
    return writer_.Write(bytes);
  }

  bool WriteFailed() { return StepFailed(writer_.error()); }

  const bool& stop_;
  ReplacingWriter writer_;
  ExportProgressView& view_;
  EventPump& pump_;
  ExportForm form_;
  std::vector<ShowItem> items_;
  std::int64_t total_ = 0;
  std::optional<IldaHeader> lastHeader_;
  ExportResult result_;
};

}  // namespace

std::int64_t ExportFrameTotal(const ShowState& show) {
  const int count = ShowEntries(show);
  return FrameTotal(std::span(show.ShowItems).subspan(1, std::size_t(count)));
}

ExportResult ExportShow(const ShowState& show, const std::string& path, ExportProgressView& view,
                        EventPump& pump, const bool& stop, ExportForm form) {
  return Exporter(show, path, view, pump, stop, form).Run();
}

}  // namespace vmb
