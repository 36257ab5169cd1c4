#include "output/helios/HeliosOutput.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace vmb {
namespace {

// A DAC that answers no status request for this long is taken to be gone; one that answers but
// is not ready this long after the frame it shows should have been scanned takes no frames.
constexpr double kSilenceSeconds = 1.0;
// The pause between two status requests that found the DAC busy; window events run in each.
constexpr double kPollPauseSeconds = 0.001;
// While a frame is held, the status is asked this often, so that a DAC unplugged meanwhile ends
// the show within about a second.
constexpr double kCheckSeconds = 0.25;
// The rest frame: dark points at the centre, shown again until the DAC is stopped.
constexpr std::size_t kRestPoints = 10;
constexpr std::int32_t kRestRate = 1000;

}  // namespace

void HeliosLink::SleepSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

HeliosOutput::HeliosOutput(std::size_t index, const DacSettings& dac, HeliosLink link)
    : index_(index), axes_(idn::Axes::Of(dac)), link_(std::move(link)), schedule_(link_.clock) {}

std::string HeliosOutput::Name() const {
  std::string name = "Helios " + std::to_string(index_);
  if (!deviceName_.empty()) name += " (" + deviceName_ + ")";
  return name;
}

std::optional<Failure> HeliosOutput::CannotBePlayed(const OutputFrame& frame) {
  if (frame.PointRate >= helios::kMinRate) return std::nullopt;
  return Failure::Notice("A frame at " + std::to_string(frame.PointRate) +
                         " points per second is slower than a Helios DAC plays (" +
                         std::to_string(helios::kMinRate) +
                         " points per second at the least); it cannot be played.");
}

Status HeliosOutput::Begin() {
  Result<std::unique_ptr<HeliosTransport>> opened = link_.open(index_);
  if (!opened) return opened.failure();
  transport_ = std::move(opened.value());
  silentSince_.reset();
  schedule_.EndPass();
  playing_ = 0;
  const Result<bool> ready = WaitReady(nullptr, 0);
  if (!ready) {
    transport_.reset();
    return ready.failure();
  }
  // The name only makes the output's own name clearer; a DAC that does not tell it still plays.
  if (const Result<HeliosDevice> device = DescribeHelios(*transport_, index_); device)
    deviceName_ = device->name;
  return Control(helios::kShutter, 1);
}

Status HeliosOutput::Play(const OutputFrame& frame, OutputPacing& pacing) {
  if (!transport_) return Fault("is not open");
  if (frame.Repeat <= 0 || frame.Points.empty()) return {};
  if (std::optional<Failure> cannot = CannotBePlayed(frame)) return *cannot;
  frames_.Clear();
  frames_.Encode(frame.Points, frame.PointRate, axes_);

  const FrameSlot slot = schedule_.Take(frame);
  // Early, the DAC goes on showing the frame before until this one is due. It starts a frame it
  // is sent when the scan it shows ends, so in a pass of the show each goes half that scan
  // before its time, to be kept by then.
  const auto lead = [&] { return slot.onShowClock ? playing_ / 2 : 0; };
  const Result<bool> due = HoldUntil(slot.due - lead(), pacing, Held::FrameBefore);
  if (!due || !*due) return due ? Status{} : Status(due.failure());
  const double start = schedule_.Now();
  const int passed = slot.Passed(start);
  if (passed >= slot.repeats) return {};  // late by all its time: left out
  const double points = double(frame.Points.size()) * (slot.repeats - passed);
  rate_.Start(link_.clock());
  // A whole frame goes once: the DAC shows it again until the next comes. The pieces of a split
  // frame go for each repeat not yet past, each as soon as the DAC is ready: it starts each when
  // the one before has been scanned, so that they follow each other without a gap.
  const bool whole = frames_.Count() == 1;
  const int last = whole ? passed + 1 : slot.repeats;
  for (int repeat = passed; repeat < last; ++repeat) {
    if (!whole) repeat = std::max(repeat, slot.Passed(schedule_.Now()));
    if (repeat >= last) break;
    for (std::size_t piece = 0; piece < frames_.Count(); ++piece) {
      const Result<bool> ready = WaitReady(&pacing, playing_);
      if (!ready) return ready.failure();
      if (!*ready) {
        rate_.CountHeld(points, start, slot.End() - lead(), schedule_.Now());
        return {};
      }
      if (Status sent = SendFrame(piece); !sent) return sent;
    }
  }
  const double end = slot.End() - lead();
  const Result<bool> held = HoldUntil(end, pacing, Held::ThisFrame);
  if (!held) return held.failure();
  rate_.CountHeld(points, start, end, schedule_.Now());
  return {};
}

Result<bool> HeliosOutput::HoldUntil(double showTime, OutputPacing& pacing, Held held) {
  return schedule_.HoldUntil(
      showTime, pacing,
      [this](double seconds) -> Status {
        if (link_.clock() - lastAnswer_ < kCheckSeconds) {
          link_.sleep(seconds);
          return {};
        }
        if (const Result<std::optional<bool>> status = AskStatus(); !status)
          return status.failure();
        return {};
      },
      held);
}

void HeliosOutput::Rest() {
  if (!transport_) return;
  // A stop first, so that the dark frame need not wait for the scan of a slow frame to end.
  if (!Control(helios::kStop, 0)) return;
  playing_ = 0;
  if (const Result<bool> ready = WaitReady(nullptr, 0); !ready) return;
  const std::vector<OutputPoint> dark(kRestPoints, OutputPoint{.Blanked = true});
  frames_.Clear();
  frames_.Encode(dark, kRestRate, idn::Axes{});
  (void)SendFrame(0);
}

void HeliosOutput::End() {
  if (!transport_) return;
  (void)Control(helios::kStop, 0);
  (void)Control(helios::kShutter, 0);
  transport_.reset();
}

Result<bool> HeliosOutput::WaitReady(OutputPacing* pacing, double playing) {
  const double start = link_.clock();
  for (;;) {
    const Result<std::optional<bool>> status = AskStatus();
    if (!status) return status.failure();
    if (*status && **status) return true;
    const double now = link_.clock();
    if (*status && now - start > playing + kSilenceSeconds)
      return Fault("has not become ready for a frame for a second");
    if (pacing && !pacing->KeepGoing()) return false;
    // A request that was not answered has waited out its time-out already.
    if (*status) link_.sleep(kPollPauseSeconds);
  }
}

Status HeliosOutput::SendFrame(std::size_t piece) {
  const std::span<const std::uint8_t> bytes = frames_[piece];
  const double start = link_.clock();
  for (;;) {
    const Result<std::size_t> written =
        transport_->WriteFrame(bytes, helios::TransferTimeoutMs(bytes.size()));
    if (!written) return Fault(written.failure().text);
    if (*written == bytes.size()) break;
    // A frame not taken in time goes again once the DAC is ready: the status request makes it
    // take the next frame whole.
    if (link_.clock() - start >= kSilenceSeconds) return Fault("has taken no frame for a second");
    if (const Result<bool> ready = WaitReady(nullptr, playing_); !ready) return ready.failure();
  }
  playing_ = frames_.PieceAt(piece).Seconds();
  return {};
}

Result<std::optional<bool>> HeliosOutput::AskStatus() {
  const double asked = link_.clock();
  const Result<std::size_t> got =
      AskHelios(*transport_, helios::ControlMessage(helios::kStatus), answer_);
  if (!got) return Fault(got.failure().text);
  const double now = link_.clock();
  const std::optional<bool> ready =
      *got > 0 ? helios::DecodeStatus(std::span(answer_.data(), *got)) : std::nullopt;
  if (ready) {
    silentSince_.reset();
    lastAnswer_ = now;
    return ready;
  }
  if (!silentSince_) silentSince_ = asked;
  if (now - *silentSince_ >= kSilenceSeconds) return Fault("has answered nothing for a second");
  return std::optional<bool>();
}

Status HeliosOutput::Control(helios::Request request, std::uint8_t value) {
  const std::array<std::uint8_t, 2> message = helios::ControlMessage(request, value);
  const Result<std::size_t> written =
      transport_->WriteControl(message, helios::TransferTimeoutMs(helios::kControlSize));
  if (!written) return Fault(written.failure().text);
  return {};
}

Failure HeliosOutput::Fault(const std::string& phrase) const {
  return HeliosFault(index_, phrase);
}

}  // namespace vmb
