/*
 * Plays a show of marked frames to an output on a fake link and works out when each frame started
 * on the laser's side. AddClockedItem writes frames whose first points are ClockMarks, and
 * PlayOnShowClock sends the show through the walk to a rig's output. The rig's `starts` then goes
 * through what its fake recorded and has StartsByMark turn the marks back into frame numbers. Each
 * rig looks marks up in converted coordinates, so `starts` is to be called after playing and with
 * the show's frame count.
 */
#include "support/ClockedShow.h"

#include <cmath>
#include <map>
#include <utility>

#include "output/OutputEngine.h"
#include "output/etherdream/EtherDreamOutput.h"
#include "output/helios/HeliosOutput.h"
#include "output/helios/HeliosPackets.h"
#include "output/idn/IdnOutput.h"
#include "support/EtherDreamTestDac.h"
#include "support/FakeHelios.h"
#include "support/Fakes.h"
#include "support/IdnReceiver.h"
#include "support/IldaBuilder.h"
#include "support/OutputFakes.h"

namespace vmb::test {
namespace {

// Marks lie 256 apart, so 200 a row reach from -30000 to 20944, within 16 bits.
constexpr int kMarksARow = 200;

std::vector<TestPoint> PointsOfFrame(const ClockedFrames& frames, int frame) {
  const OutputPoint mark = ClockMark(frame);
  // The mark comes first and the loop starts at 1, so the frame has `points` points in all. The
  // others are the same in every frame; only the mark tells frames apart.
  std::vector<TestPoint> points{{mark.X, mark.Y, 0, 1}};
  for (int i = 1; i < frames.points; ++i)
    points.push_back({std::int16_t(1000 + 97 * i), std::int16_t(-9000 + 181 * i),
                      std::uint8_t(i % 3 == 0 ? 0x40 : 0), 1});
  return points;
}

// The starts of the frames whose marks `keyOf` gives, from what the laser was handed: each
// seen key at a time, in order.
class StartsByMark {
 public:
  StartsByMark(int frames, const std::function<std::pair<int, int>(const OutputPoint&)>& keyOf)
      : starts_(static_cast<std::size_t>(frames)) {
    // Stored under the converted mark, since that is what the fakes record. The conversion must
    // keep marks distinct: of two frames with the same key, the later would take it over.
    for (int k = 0; k < frames; ++k) frames_[keyOf(ClockMark(k))] = k;
  }
  // Keeps the first sighting only, because a repeated frame shows its mark once a pass; sightings
  // must therefore come in order of time. Keys that are no mark are passed over.
  void Saw(std::pair<int, int> key, double at) {
    const auto found = frames_.find(key);
    if (found != frames_.end() && !starts_[std::size_t(found->second)])
      starts_[std::size_t(found->second)] = at;
  }
  // Moves the result out, so it is the last call. Frames never seen stay empty.
  FrameStarts Take() { return std::move(starts_); }

 private:
  std::map<std::pair<int, int>, int> frames_;
  FrameStarts starts_;
};

std::pair<int, int> SampleKey(const OutputPoint& point) {
  const idn::Sample sample = idn::SampleOf(point, {});
  return {sample.x, sample.y};
}

// The rig's `fake` owns the link, which keeps the raw pointer in the lambda and the pointer to
// `now` valid. It is the rig's first member, so it is destroyed after the output that uses it.
ClockedRig IdnRig() {
  auto link = std::make_shared<FakeIdnLink>();
  FakeIdnLink* fake = link.get();
  return {link,
          std::make_unique<IdnOutput>(IdnTarget{"127.0.0.1", idn::kPort, 1, "Laser"}, DacSettings{},
                                      link->Link()),
          &link->now,
          [fake](int frames) {
            StartsByMark starts(frames, SampleKey);
            for (const IdnFrameSeen& seen : fake->assembler.frames)
              if (!seen.samples.empty())
                starts.Saw({seen.samples[0].x, seen.samples[0].y}, seen.at);
            return starts.Take();
          },
          0};
}

ClockedRig HeliosRig() {
  auto dac = std::make_shared<FakeHeliosDac>();
  FakeHeliosDac* fake = dac.get();
  const auto key = [](const OutputPoint& point) {
    const helios::Point p = helios::PointOf(point, {});
    return std::pair<int, int>(p.x, p.y);
  };
  return {dac, std::make_unique<HeliosOutput>(0, DacSettings{}, dac->Link()), &dac->now,
          [fake, key](int frames) {
            StartsByMark starts(frames, key);
            std::optional<double> playing;  // when the frame shown started
            double scan = 0;
            for (const HeliosFrameSeen& seen : fake->frames) {
              double start = seen.at;
              // A new frame waits for the scan under way to end. With scans of 0.01 s from 0 on,
              // one handed over at 0.013 starts at ceil(1.3) * 0.01 = 0.02. The 1e-9 keeps a frame
              // handed over right at a scan's end from slipping a whole scan through rounding.
              if (playing && scan > 0)
                start = *playing + std::ceil((seen.at - *playing) / scan - 1e-9) * scan;
              playing = start;
              // Set after the start is worked out, as it is the length of this frame's scan that
              // the next frame waits for.
              scan = double(seen.points.size()) / seen.rate;
              if (!seen.points.empty()) starts.Saw({seen.points[0].x, seen.points[0].y}, start);
            }
            return starts.Take();
          },
          0};
}

// Its buffer is kept 0.2 s ahead of the beam.
ClockedRig EtherDreamRig() {
  auto link = std::make_shared<FakeEtherDreamLink>();
  FakeEtherDreamLink* fake = link.get();
  return {link,
          std::make_unique<EtherDreamOutput>(EtherDreamTarget{"127.0.0.1"}, DacSettings{},
                                             link->Link()),
          &link->now,
          [fake](int frames) {
            // Brings the fake DAC up to the link's present time first, so that the points due by
            // now are among those played.
            fake->dac.PlayUntil(fake->now);
            StartsByMark starts(frames, SampleKey);
            for (const EtherDreamPointSeen& point : fake->dac.played)
              starts.Saw({point.x, point.y}, point.at);
            return starts.Take();
          },
          0.2};
}

}  // namespace

OutputPoint ClockMark(int frame) {
  // Frame 0 stands at (-30000, -30000) and frame 201 at (-29744, -29744). The step of 256 keeps
  // marks apart even in a conversion that drops up to eight low bits.
  return {.X = std::int16_t(-30000 + 256 * (frame % kMarksARow)),
          .Y = std::int16_t(-30000 + 256 * (frame / kMarksARow))};
}

void AddClockedItem(ShowState& show, const std::string& folder, const ClockedFrames& frames,
                    int first, int count) {
  IldaBuilder file;
  for (int f = 0; f < count; ++f) file.Frame(1, PointsOfFrame(frames, first + f));
  // Named after `first`, so items in one folder need different first frames, or the later would
  // overwrite the earlier one's file.
  const std::string path = file.End().WriteTo(folder + "/frames" + std::to_string(first) + ".ild");
  // The speed is stored in whole thousands, so `rate` should be a multiple of 1000 to agree with
  // Seconds(). At the defaults 50 frames last 50 * 2 * 0.01 = 1 s.
  AddShowItem(show, {std::uint8_t(frames.rate / 1000), std::uint8_t(frames.repeat), 1, count, 1, 0,
                     float(count * frames.Seconds()), path});
}

// Holds functions rather than rigs, so each call of `make` gives a fresh link and output.
const std::vector<ClockedKind>& ClockedKinds() {
  static const std::vector<ClockedKind> kinds = {
      {"IDN", IdnRig}, {"Helios", HeliosRig}, {"Ether Dream", EtherDreamRig}};
  return kinds;
}

namespace {

// The output window's controls as they open, keeping what the walk warns of.
class WarnedView : public QuietOutputView {
 public:
  // A null `warnings` is allowed and drops the texts; otherwise the list must outlive the view.
  explicit WarnedView(std::vector<std::string>* warnings) : warnings_(warnings) {}
  void Warn(const std::string& text) override {
    if (warnings_) warnings_->push_back(text);
  }

 private:
  std::vector<std::string>* warnings_;
};

}  // namespace

std::unique_ptr<FakeShowClock> PlayOnShowClock(const ShowState& show, ClockedRig& rig,
                                               const std::function<double(double)>& showAt,
                                               std::vector<std::string>* warnings) {
  OutputState state;
  WarnedView view(warnings);
  ScriptedEventPump pump;
  std::unique_ptr<FakeShowClock> kept;
  const ShowWalk walk{show, nullptr, state, view, pump, [&]() -> std::unique_ptr<ShowClock> {
                        auto clock = std::make_unique<FakeShowClock>(*rig.now, showAt);
                        // The walk takes ownership of the clock it is given, so the caller gets a
                        // copy. Each pass replaces it, which leaves the last pass's.
                        kept = std::make_unique<FakeShowClock>(*clock);
                        return clock;
                      }};
  // Null tells the caller that the walk did not succeed, even if a clock had been made by then.
  if (!OutputShowTo(walk, *rig.output)) return nullptr;
  return kept;
}

}  // namespace vmb::test
