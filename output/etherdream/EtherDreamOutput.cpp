#include "output/etherdream/EtherDreamOutput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vmb {
namespace {

using namespace etherdream;

// A DAC that leaves a command unanswered this long is taken to be gone; one that refuses every
// point this long is given up.
constexpr double kSilenceSeconds = 1.0;
// A DAC not heard from for this long while the session waits is pinged, so that a stream that
// fell idle or an emergency stop shows soon.
constexpr double kPingSeconds = 0.25;
// The shortest wait: what the system's wait can time.
constexpr double kLeastWaitSeconds = 0.001;
// The buffer is kept this many seconds ahead of the beam at most: enough to ride out the walk's
// pauses, little enough that a stop darkens the beam soon.
constexpr double kLeadSeconds = 0.2;
// The dark points that end a stream: 10 ms of them, at least 8. The stream stops when half of
// them are left, so that none of the show's points is cut off and the beam stays dark.
constexpr double kRestSeconds = 0.01;
constexpr std::size_t kLeastRestPoints = 8;
// The rate of the dark points when no point was sent before them.
constexpr std::uint32_t kRestRate = 10000;
// How far the reckoning of when the points handed over will play may err (an answer's delay):
// the lateness that leaves no repeat out. The walk's own pauses do not delay points the buffer
// already holds.
constexpr double kReckoningSlackSeconds = 0.002;

// A wait of about `seconds`, short enough to let window events run often.
double WaitFor(double seconds) {
  return std::clamp(seconds, kLeastWaitSeconds, kPacingSliceSeconds);
}

bool InEmergencyStop(const Response& response) {
  return response.code == kStoppedInEmergency ||
         response.status.lightEngineState == kLightEngineEmergencyStop;
}

}  // namespace

EtherDreamOutput::EtherDreamOutput(EtherDreamTarget target, const DacSettings& dac,
                                   EtherDreamLink link)
    : target_(std::move(target)),
      axes_(idn::Axes::Of(dac)),
      link_(std::move(link)),
      schedule_(link_.clock) {}

std::string EtherDreamOutput::Name() const {
  return "Ether Dream " + target_.host + ":" + std::to_string(target_.port);
}

Status EtherDreamOutput::Begin() {
  Result<std::unique_ptr<EtherDreamTransport>> opened = link_.open(target_.host, target_.port);
  if (!opened) return Fault(opened.message());
  transport_ = std::move(opened.value());
  stream_ = Stream::kIdle;
  inbox_.clear();
  buffered_.clear();
  held_.clear();
  schedule_.EndPass();
  ranDry_ = false;
  troubleSince_.reset();
  std::fill(std::begin(noted_), std::end(noted_), false);
  notes_.clear();
  lastCommandAt_ = link_.clock();

  // The DAC greets a connection with an answer of its own.
  Result<Response> greeting = ReadResponse();
  if (!greeting) return greeting.failure();
  if (InEmergencyStop(*greeting)) {
    Result<Response> cleared = Exchange(SimpleCommand(kClearEmergencyStop));
    if (!cleared) return cleared.failure();
    if (InEmergencyStop(*cleared))
      return Fault("is in an emergency stop that it does not clear: check its interlock");
  }
  // A stream another program left behind is stopped, so that its points are not played.
  if (status_.playbackState != kIdle)
    if (Result<Response> stopped = Command(SimpleCommand(kStop)); !stopped)
      return stopped.failure();
  return Prepare();
}

Status EtherDreamOutput::Play(const OutputFrame& frame, OutputPacing& pacing) {
  if (!transport_) return NotConnected();
  if (frame.Repeat <= 0 || frame.Points.empty()) return {};
  if (!schedule_.InPass()) return HandOver(frame, nullptr, pacing);
  const FrameSlot slot = schedule_.Take(frame);
  if (Status held = HoldBack(slot.due, pacing); !held) return held;
  const Status handed = HandOver(frame, &slot, pacing);
  held_.assign(frame.Points.begin(), frame.Points.end());
  heldRate_ = frame.PointRate;
  return handed;
}

double EtherDreamOutput::PlayPosition() {
  return schedule_.Now() + BufferedSeconds();
}

Status EtherDreamOutput::HoldBack(double due, OutputPacing& pacing) {
  for (;;) {
    const double early = due - PlayPosition();
    if (early <= 0 || !pacing.KeepGoing()) return {};
    if (held_.empty()) {  // nothing shown yet: the points wait
      if (Status tended = Tend(WaitFor(early)); !tended) return tended;
      continue;
    }
    const OutputFrame again{held_, 1, heldRate_};
    if (early < ScanSeconds(again)) return {};
    if (Status handed = HandOver(again, nullptr, pacing); !handed) return handed;
    schedule_.SentAgain(ScanSeconds(again));
  }
}

Status EtherDreamOutput::HandOver(const OutputFrame& frame, const FrameSlot* slot,
                                  OutputPacing& pacing) {
  const auto rate = std::uint32_t(std::max(frame.PointRate, std::int32_t(1)));
  const std::size_t size = frame.Points.size();
  const std::size_t total = size * std::size_t(frame.Repeat);
  const std::size_t target = TargetFullness(rate);
  // Fewer points than this are not worth a command of their own, unless they end the frame.
  const std::size_t least = std::max<std::size_t>(1, target / 4);
  for (std::size_t next = 0; next < total;) {
    if (!pacing.KeepGoing()) return {};
    if (stream_ == Stream::kIdle) {
      if (ranDry_) Note(kUnderflow, "ran out of points and was started again");
      if (Status prepared = Prepare(); !prepared) return prepared;
    }
    // The repeats whose time will have passed when these points play are left out; a stream
    // that has not begun to play waits for them.
    if (slot && stream_ == Stream::kPlaying)
      next =
          std::max(next, std::size_t(slot->Passed(PlayPosition(), kReckoningSlackSeconds)) * size);
    if (next >= total) break;
    const std::size_t wanted = std::min(total - next, least);
    const double room = double(target) - EstimatedFullness();
    if (room >= double(wanted)) {
      if (streamRate_ && *streamRate_ != rate)
        if (Status queued = QueueRate(rate); !queued) return queued;
      if (stream_ == Stream::kIdle) continue;  // it fell idle meanwhile
      const std::size_t count = std::min({total - next, std::size_t(room), kMostPointsPerData});
      const Result<bool> taken = SendPoints(frame, next, count, rate);
      if (!taken) return taken.failure();
      if (*taken) {
        if (!rate_.Measured()) {
          rate_.Start(itemStart_);
          rate_.Count(heldAtItemStart_);
        }
        rate_.Count(double(count));
        next += count;
      } else if (Status tended = Tend(kPacingSliceSeconds); !tended) {
        return tended;  // refused: tried again in a moment
      }
      continue;
    }
    // The buffer is filled: a prepared stream starts to play.
    if (stream_ == Stream::kPrepared) {
      if (Status started = StartPlaying(); !started) return started;
      continue;
    }
    if (Status tended = Tend(WaitFor((double(wanted) - room) / PlayingRate())); !tended)
      return tended;
  }
  return {};
}

void EtherDreamOutput::BeginItem(std::int32_t pointRate) {
  rate_.BeginItem(pointRate);
  itemStart_ = link_.clock();
  heldAtItemStart_ = EstimatedFullness();
}

std::optional<ItemRate> EtherDreamOutput::EndItem() {
  if (rate_.Measured()) rate_.Count(-EstimatedFullness());
  return rate_.End(link_.clock());
}

void EtherDreamOutput::Rest() {
  if (!transport_) return;
  ranDry_ = false;  // the show's points have all been sent: a stream that ran dry now is no fault
  const std::uint32_t rate = streamRate_.value_or(kRestRate);
  const std::size_t blanks =
      std::max(kLeastRestPoints, std::size_t(std::llround(rate * kRestSeconds)));
  // Dark points at the centre, the axis options left out: the centre is the centre.
  command_.clear();
  std::uint8_t* at = AddDataCommand(command_, std::uint16_t(blanks));
  for (std::size_t k = 0; k < blanks; ++k, at += kPointSize) PutPoint(at, Point{});
  const std::size_t capacity = TargetFullness(rate);
  for (;;) {
    if (stream_ == Stream::kIdle && !Prepare()) return;
    if (!DrainTo(double(capacity > blanks ? capacity - blanks : 0))) return;
    const Result<bool> sent = SendData(rate, blanks);
    if (!sent) return;
    if (*sent) break;
    if (!Tend(kPacingSliceSeconds)) return;
  }
  if (stream_ == Stream::kPrepared && !StartPlaying()) return;
  if (!DrainTo(double(blanks) / 2)) return;
  if (Command(SimpleCommand(kStop))) stream_ = Stream::kIdle;
}

void EtherDreamOutput::End() {
  transport_.reset();
  stream_ = Stream::kClosed;
}

std::vector<std::string> EtherDreamOutput::TakeNotes() {
  return std::exchange(notes_, {});
}

Result<bool> EtherDreamOutput::SendPoints(const OutputFrame& frame, std::size_t first,
                                          std::size_t count, std::uint32_t rate) {
  command_.clear();
  std::uint8_t* at = AddDataCommand(command_, std::uint16_t(count));
  const std::size_t size = frame.Points.size();
  for (std::size_t k = 0; k < count; ++k, at += kPointSize) {
    const std::uint16_t control = k == 0 && markNextPoint_ ? kTakeQueuedRate : 0;
    PutPoint(at, PointOf(frame.Points[(first + k) % size], axes_, control));
  }
  return SendData(rate, count);
}

Result<bool> EtherDreamOutput::SendData(std::uint32_t rate, std::size_t count) {
  const Result<Response> answer = Command(command_);
  if (!answer) return answer.failure();
  if (answer->code == kAcknowledged) buffered_.push_back({rate, count});
  Reckon();
  if (answer->code == kAcknowledged) {
    if (!streamRate_) beginRate_ = streamRate_ = rate;
    markNextPoint_ = false;
    troubleSince_.reset();
    return true;
  }
  // Refused: the points go again once the stream is in order.
  const double now = link_.clock();
  if (!troubleSince_) troubleSince_ = now;
  const bool full = answer->code == kBufferFull;
  if (now - *troubleSince_ > kSilenceSeconds)
    return Fault(full ? "keeps its buffer full: it has taken no points for a second"
                      : "refuses the points it is sent");
  if (full) {
    Note(kFull, "had less room in its buffer than reckoned; the points it refused were sent again");
  } else if (stream_ != Stream::kIdle) {
    Note(kRefused, "refused points and was prepared and started again");
    if (Result<Response> stopped = Command(SimpleCommand(kStop)); !stopped)
      return stopped.failure();
    stream_ = Stream::kIdle;
  }
  return false;
}

Status EtherDreamOutput::QueueRate(std::uint32_t rate) {
  // A rate is queued for a stream that plays; one still filling starts with what it has.
  if (stream_ == Stream::kPrepared)
    if (Status started = StartPlaying(); !started) return started;
  const Result<Response> answer = Command(QueueRateCommand(rate));
  if (!answer) return answer.failure();
  if (stream_ == Stream::kIdle) return {};  // it ran out of points: the new stream starts anew
  if (answer->code != kAcknowledged)
    return Fault("refuses the point rate of " + std::to_string(rate) + " points per second");
  streamRate_ = rate;
  markNextPoint_ = true;
  return {};
}

Status EtherDreamOutput::Prepare() {
  const Result<Response> answer = Command(SimpleCommand(kPrepare));
  if (!answer) return answer.failure();
  if (answer->code != kAcknowledged) return Fault("refuses to prepare a stream of points");
  stream_ = Stream::kPrepared;
  beginRate_.reset();
  streamRate_.reset();
  markNextPoint_ = false;
  return {};
}

Status EtherDreamOutput::StartPlaying() {
  const std::uint32_t rate = beginRate_.value_or(kRestRate);
  const Result<Response> answer = Command(BeginCommand(0, rate));
  if (!answer) return answer.failure();
  if (answer->code != kAcknowledged)
    return Fault("refuses to play at " + std::to_string(rate) + " points per second");
  stream_ = Stream::kPlaying;
  return {};
}

Result<Response> EtherDreamOutput::Command(std::span<const std::uint8_t> command) {
  Result<Response> answer = Exchange(command);
  if (!answer) return answer;
  if (InEmergencyStop(*answer)) return Fault("went into an emergency stop");
  if (command[0] != kData) Reckon();  // a data command's points are reckoned by its sender
  return answer;
}

Result<Response> EtherDreamOutput::Exchange(std::span<const std::uint8_t> command) {
  if (!transport_) return NotConnected();
  if (Status sent = transport_->Send(command); !sent) return Fault(sent.message());
  lastCommandAt_ = link_.clock();
  Result<Response> answer = ReadResponse();
  if (!answer) return answer;
  if (answer->command != command[0]) return Fault("answered a command it was not sent");
  // A stream that falls idle by itself ran out of points.
  const bool wasStreaming = stream_ == Stream::kPrepared || stream_ == Stream::kPlaying;
  if (wasStreaming && status_.playbackState == kIdle && command[0] != kStop) {
    ranDry_ = true;
    stream_ = Stream::kIdle;
  }
  return answer;
}

Result<Response> EtherDreamOutput::ReadResponse() {
  const double deadline = link_.clock() + kSilenceSeconds;
  std::array<std::uint8_t, 256> chunk{};
  while (inbox_.size() < kResponseSize) {
    const double left = deadline - link_.clock();
    if (left <= 0) return Fault("has answered nothing for a second");
    const Result<std::size_t> got = transport_->Receive(chunk, left);
    if (!got) return Fault(got.message());
    inbox_.insert(inbox_.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(*got));
  }
  const Response response = *DecodeResponse(inbox_);
  inbox_.erase(inbox_.begin(), inbox_.begin() + kResponseSize);
  status_ = response.status;
  statusAt_ = link_.clock();
  return response;
}

Status EtherDreamOutput::Tend(double seconds) {
  if (!transport_) return NotConnected();
  if (link_.clock() - lastCommandAt_ >= kPingSeconds) {
    const Result<Response> answer = Command(SimpleCommand(kPing));
    return answer ? Status{} : Status(answer.failure());
  }
  std::array<std::uint8_t, 64> chunk{};
  const Result<std::size_t> got = transport_->Receive(chunk, seconds);
  if (!got) return Fault(got.message());
  inbox_.insert(inbox_.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(*got));
  return {};
}

Status EtherDreamOutput::DrainTo(double points) {
  const double rate = PlayingRate();
  const double deadline = link_.clock() + EstimatedFullness() / rate + kSilenceSeconds;
  for (double left = EstimatedFullness() - points; left > 0; left = EstimatedFullness() - points) {
    if (stream_ != Stream::kPlaying || link_.clock() > deadline) return {};
    if (Status tended = Tend(WaitFor(left / rate)); !tended) return tended;
  }
  return {};
}

void EtherDreamOutput::Reckon() {
  // Every answer counts all points sent before it, since each command waits for its answer:
  // the buffer holds the last `fullness` points sent.
  std::size_t total = 0;
  for (const Buffered& run : buffered_) total += run.count;
  const std::size_t fullness = status_.bufferFullness;
  while (total > fullness) {
    const std::size_t played = std::min(buffered_.front().count, total - fullness);
    buffered_.front().count -= played;
    total -= played;
    if (buffered_.front().count == 0) buffered_.pop_front();
  }
  // Points it holds that this session did not send play at the rate it says.
  if (total < fullness)
    buffered_.push_front({std::max<std::uint32_t>(status_.pointRate, 1), fullness - total});
}

double EtherDreamOutput::EstimatedFullness() const {
  if (status_.playbackState != kPlaying) return status_.bufferFullness;
  // The last fullness, less what has played since: each run of points at its own rate.
  double seconds = link_.clock() - statusAt_;
  double fullness = 0;
  for (const Buffered& run : buffered_) {
    const double runSeconds = double(run.count) / run.rate;
    if (seconds >= runSeconds) {
      seconds -= runSeconds;
      continue;
    }
    fullness += double(run.count) - seconds * run.rate;
    seconds = 0;
  }
  return fullness;
}

double EtherDreamOutput::BufferedSeconds() const {
  double seconds = 0;
  for (const Buffered& run : buffered_) seconds += double(run.count) / run.rate;
  if (status_.playbackState != kPlaying) return seconds;
  return std::max(0.0, seconds - (link_.clock() - statusAt_));
}

double EtherDreamOutput::PlayingRate() const {
  const std::uint32_t rate = buffered_.empty() ? status_.pointRate : buffered_.front().rate;
  return std::max<double>(rate, 1);
}

std::size_t EtherDreamOutput::TargetFullness(std::uint32_t rate) const {
  // Room is kept for the reckoning's errors: the DAC's clock and ours, an answer's delay.
  const std::size_t capacity = target_.bufferCapacity;
  const std::size_t most = std::max<std::size_t>(1, capacity - capacity / 16);
  const auto lead = std::size_t(std::llround(rate * kLeadSeconds));
  return std::clamp<std::size_t>(lead, 1, most);
}

void EtherDreamOutput::Note(Trouble trouble, const std::string& what) {
  if (noted_[trouble]) return;
  noted_[trouble] = true;
  notes_.push_back("The Ether Dream at " + Address() + " " + what + ".");
}

std::string EtherDreamOutput::Address() const {
  return target_.host + ":" + std::to_string(target_.port);
}

Failure EtherDreamOutput::NotConnected() const {
  return Failure{"The Ether Dream at " + Address() + " is not connected."};
}

Failure EtherDreamOutput::Fault(const std::string& phrase) {
  transport_.reset();
  stream_ = Stream::kClosed;
  return Failure{"The Ether Dream at " + Address() + " " + phrase + "."};
}

}  // namespace vmb
