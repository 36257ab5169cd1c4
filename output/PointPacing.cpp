#include "output/PointPacing.h"

#include <algorithm>
#include <cmath>

#include "base/Text.h"
#include "output/OutputEngine.h"

namespace vmb {
namespace {

// A speed factor of 1 is 30,000 points a second at 1,000 counts.
constexpr double kCountsASecondAtFactorOne = 30000.0 * 1000.0;
double MedianOf(const std::array<double, 3>& v) {
  return std::max(std::min(v[0], v[1]), std::min(std::max(v[0], v[1]), v[2]));
}

}  // namespace

std::string ItemRateText(const ItemRate& rate) {
  return std::to_string(std::int64_t(std::nearbyint(rate.reached))) + " points a second reached, " +
         std::to_string(rate.asked) + " asked";
}

std::string OutOfReachNote(int item, const ItemRate& rate) {
  return "Item" + SignedText(item) + " asks " + std::to_string(rate.asked) +
         " points a second, which this DAC cannot reach here: a point takes longer than that "
         "even without any wait. It played at " +
         std::to_string(std::int64_t(std::nearbyint(rate.reached))) + " points a second.";
}

double CountSecondsOf(float speedFactor) {
  if (!std::isfinite(speedFactor) || !(speedFactor > 0)) return 0;
  return 1.0 / (double(speedFactor) * kCountsASecondAtFactorOne);
}

void ItemRateMeter::BeginItem(std::int32_t pointRate) {
  asked_ = std::max<std::int32_t>(pointRate, 1);
  started_ = false;
  points_ = 0;
}

void ItemRateMeter::Start(double now) {
  if (started_) return;
  started_ = true;
  start_ = now;
}

void ItemRateMeter::CountHeld(double points, double sent, double due, double end) {
  Count(end >= due || due <= sent ? points : points * std::max(0.0, end - sent) / (due - sent));
}

std::optional<ItemRate> ItemRateMeter::End(double now) const {
  if (!started_) return std::nullopt;
  const double seconds = now - start_;
  return ItemRate{asked_, seconds > 0 ? std::max(0.0, points_) / seconds : 0, false};
}

void PointPacing::BeginItem(std::int32_t pointRate, std::int32_t formulaDelay,
                            double countSeconds) {
  rate_.BeginItem(pointRate);
  asked_ = std::max<std::int32_t>(pointRate, 1);
  pointSeconds_ = 1.0 / asked_;
  countSeconds_ = countSeconds;
  delay_ = formulaDelay;
  blockPoints_ = countSeconds > 0 ? std::clamp<std::int64_t>(std::int64_t(asked_ * kBlockSeconds),
                                                             1, kMostBlockPoints)
                                  : kMostBlockPoints;
  frameEnd_ = -1;
  frameWork_ = 0;
  outOfReach_ = false;
}

void PointPacing::BeginFrame(std::int64_t points) {
  if (countSeconds_ <= 0 || points < 1) return;
  const double now = clock_();
  if (frameEnd_ >= 0) {
    const double work = now - frameEnd_;
    windowWork_ += work;
    std::rotate(works_.begin(), works_.begin() + 1, works_.end());
    works_.back() = work;
  }
  frameWork_ = MedianOf(works_) / double(points);
}

void PointPacing::EndFrame() {
  if (countSeconds_ > 0) frameEnd_ = clock_();
}

std::int32_t PointPacing::Delay(std::int64_t points) {
  if (countSeconds_ <= 0) return delay_;
  const double now = clock_();
  if (!rate_.Measured()) {
    rate_.Start(now);
    windowStart_ = now;
    if (!show_) due_ = now;
    windowPoints_ = 0;
    windowWork_ = 0;
  } else if (now - windowStart_ >= kWindowSeconds) {
    CloseWindow(now);
  }
  due_ += double(points) * pointSeconds_;
  windowPoints_ += points;
  rate_.Count(double(points));
  return delay_;
}

void PointPacing::CloseWindow(double now) {
  const double perPoint = (now - windowStart_ - windowWork_) / double(windowPoints_);
  const double counted = delay_ * countSeconds_;  // what the counts alone take by the factor
  // The share of the factor's delay that would have given this window's points their time: as
  // the counts scale, or, for a wait of nothing, as far as the time left over goes.
  const double share =
      delay_ > 0 ? counted / perPoint : std::max(0.0, (pointSeconds_ - perPoint) / pointSeconds_);
  std::rotate(shares_.begin(), shares_.begin() + 1, shares_.end());
  shares_.back() = share;
  // With hardly any wait left, what the point takes is its own cost.
  if (counted <= 0.1 * pointSeconds_ && perPoint - counted > pointSeconds_) outOfReach_ = true;
  // Lateness beyond kMostMadeUpSeconds is a stall, let go; what remains is made up at no more
  // than kMostSpeedUp above the rate asked, and points ahead of their time are held back, both
  // over the next windows.
  double ahead = 0;
  if (show_) {
    ahead = std::clamp(due_ - show_->Seconds(), -kMostMadeUpSeconds, kMostMadeUpSeconds);
  } else {
    due_ = std::max(due_, now - kMostMadeUpSeconds);
    ahead = due_ - now;
  }
  const double onTime = std::max(pointSeconds_ * (1 - kMostSpeedUp),
                                 pointSeconds_ + ahead * pointSeconds_ / (2 * kWindowSeconds));
  const double wanted = std::max(0.0, onTime - frameWork_);
  const double counts = MedianOf(shares_) * wanted / countSeconds_;
  delay_ = std::int32_t(std::clamp(std::nearbyint(counts), 0.0, double(kMostPointDelay)));
  windowStart_ = now;
  windowPoints_ = 0;
  windowWork_ = 0;
}

ItemRate PointPacing::EndItem() {
  ItemRate rate = rate_.End(clock_()).value_or(ItemRate{asked_});
  rate.outOfReach = outOfReach_ && rate.reached < asked_;
  return rate;
}

}  // namespace vmb
