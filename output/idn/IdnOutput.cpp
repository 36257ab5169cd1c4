#include "output/idn/IdnOutput.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vmb {
namespace {

constexpr std::uint8_t kChannel = 0;
// A receiver that leaves a ping unanswered for this long is taken to be gone.
constexpr double kSilenceSeconds = 1.0;
constexpr double kPingSeconds = 0.25;
// Receivers drop a channel that hears nothing for a while: while a frame is held, a void
// message goes out when this long has passed since the last message, well within 200 ms even
// when the wait wakes late.
constexpr double kKeepAliveSeconds = 0.15;
// The rest frame: two dark points at the centre, the fewest a receiver takes.
constexpr std::uint32_t kRestDuration = 1000;

}  // namespace

IdnOutput::IdnOutput(IdnTarget target, const DacSettings& dac, IdnLink link)
    : target_(std::move(target)),
      axes_(idn::Axes::Of(dac)),
      link_(std::move(link)),
      schedule_(link_.clock) {}

std::string IdnOutput::Name() const {
  std::string name = "IDN " + target_.host + ":" + std::to_string(target_.port) + "/" +
                     std::to_string(target_.serviceId);
  if (!target_.serviceName.empty()) name += " (" + target_.serviceName + ")";
  return name;
}

std::optional<Failure> IdnOutput::CannotBePlayed(const OutputFrame& frame) {
  const double rate = std::max(frame.PointRate, std::int32_t(1));
  if (double(frame.Points.size()) * 1e6 / rate <= idn::kMaxDuration) return std::nullopt;
  return Failure::Notice("A frame of " + std::to_string(frame.Points.size()) + " points at " +
                         std::to_string(frame.PointRate) +
                         " points per second scans for longer than an IDN frame can last "
                         "(16.7 seconds); it cannot be played.");
}

Status IdnOutput::Begin() {
  Result<std::unique_ptr<IdnTransport>> opened = link_.open(target_.host, target_.port);
  if (!opened) return Fault(opened.failure());
  transport_ = std::move(opened.value());
  opensChannel_ = true;
  schedule_.EndPass();
  const double start = link_.clock();
  lastPing_ = start;
  unansweredSince_ = start;
  if (Status sent = Send(idn::PingRequest(sequence_.Take(), ++pings_)); !sent) return sent;
  for (double now = start; now - start < kSilenceSeconds; now = link_.clock()) {
    const Result<std::size_t> got = transport_->Receive(received_, kSilenceSeconds - (now - start));
    if (!got) return Fault(got.failure());
    if (*got > 0) {
      unansweredSince_.reset();
      return {};
    }
  }
  transport_.reset();
  return Fault(Failure{"has answered nothing for a second"});
}

Status IdnOutput::Play(const OutputFrame& frame, OutputPacing& pacing) {
  if (!transport_) return Fault(Failure{"is not open"});
  if (frame.Repeat <= 0 || frame.Points.empty()) return {};
  if (std::optional<Failure> cannot = CannotBePlayed(frame)) return *cannot;
  const auto duration = std::uint32_t(std::max(1.0, std::round(ScanSeconds(frame) * 1e6)));

  if (Status tended = Tend(0); !tended) return tended;
  const FrameSlot slot = schedule_.Take(frame);
  // Early, the receiver goes on scanning the frame before until this one is due.
  const Result<bool> due = HoldUntil(slot.due, pacing, Held::FrameBefore);
  if (!due || !*due) return due ? Status{} : Status(due.failure());
  const double sent = schedule_.Now();
  const int passed = slot.Passed(sent);
  if (passed >= slot.repeats) return {};  // late by all its time: left out
  if (Status sentFrame = SendFrame(frame.Points, duration, axes_); !sentFrame) return sentFrame;
  rate_.Start(link_.clock());
  const Result<bool> held = HoldUntil(slot.End(), pacing, Held::ThisFrame);
  if (!held) return held.failure();
  rate_.CountHeld(double(frame.Points.size()) * (slot.repeats - passed), sent, slot.End(),
                  schedule_.Now());
  return {};
}

Result<bool> IdnOutput::HoldUntil(double showTime, OutputPacing& pacing, Held held) {
  return schedule_.HoldUntil(
      showTime, pacing, [this](double seconds) { return Tend(seconds); }, held);
}

void IdnOutput::Rest() {
  if (!transport_) return;
  const std::array<OutputPoint, 2> dark = {OutputPoint{.Blanked = true},
                                           OutputPoint{.Blanked = true}};
  (void)SendFrame(dark, kRestDuration, idn::Axes{});
}

void IdnOutput::End() {
  if (!transport_) return;
  datagrams_.Clear();
  idn::EncodeClose(kChannel, target_.serviceId, Timestamp(), sequence_, datagrams_);
  for (std::size_t i = 0; i < datagrams_.Count(); ++i) (void)transport_->Send(datagrams_[i]);
  transport_.reset();
}

Status IdnOutput::Send(std::span<const std::uint8_t> datagram) {
  if (Status sent = transport_->Send(datagram); !sent) return Fault(sent.failure());
  return {};
}

Status IdnOutput::SendFrame(std::span<const OutputPoint> points, std::uint32_t duration,
                            const idn::Axes& axes) {
  datagrams_.Clear();
  idn::EncodeFrame(
      {kChannel, target_.serviceId, opensChannel_, Timestamp(), duration, points, axes}, sequence_,
      datagrams_);
  for (std::size_t i = 0; i < datagrams_.Count(); ++i)
    if (Status sent = Send(datagrams_[i]); !sent) return sent;
  opensChannel_ = false;
  lastMessage_ = link_.clock();
  return {};
}

Status IdnOutput::Tend(double seconds) {
  const Result<std::size_t> got = transport_->Receive(received_, seconds);
  if (!got) return Fault(got.failure());
  const double now = link_.clock();
  if (*got > 0) unansweredSince_.reset();
  if (unansweredSince_ && now - *unansweredSince_ > kSilenceSeconds)
    return Fault(Failure{"has answered nothing for a second"});
  // Pings go out only while the session tends the link, so that a walk that takes its time
  // between two frames is not taken for a silent receiver.
  if (now - lastPing_ >= kPingSeconds) {
    lastPing_ = now;
    if (!unansweredSince_) unansweredSince_ = now;
    if (Status sent = Send(idn::PingRequest(sequence_.Take(), ++pings_)); !sent) return sent;
  }
  if (!opensChannel_ && now - lastMessage_ >= kKeepAliveSeconds) {
    lastMessage_ = now;
    return Send(idn::VoidMessage(kChannel, Timestamp(), sequence_.Take()));
  }
  return {};
}

Status IdnOutput::Fault(const Failure& failure) const {
  return Failure{"The network laser at " + target_.host + ":" + std::to_string(target_.port) + " " +
                 failure.text + "."};
}

std::uint32_t IdnOutput::Timestamp() const {
  // The field is 32 bits of microseconds and wraps, as the receiver expects.
  return std::uint32_t(std::llround(link_.clock() * 1e6));
}

}  // namespace vmb
