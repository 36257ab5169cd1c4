// One paint of the bar of the whole show at its most entries, its play head standing in it,
// against a bare limit: filling the same blocks into the same image with one QPainter. Painting
// the bar lays out every block once, so it stays within a small factor of that.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/OffscreenApp.h"
#include "show/ShowList.h"
#include "show/Timeline.h"
#include "show/ui/ShowBar.h"

namespace {

using vmb::bench::SecondsOf;

// The most entries a show holds, their playing times of 1 to 4 seconds in turn.
vmb::ShowOverview FullShow() {
  vmb::ShowOverview overview;
  for (int n = 1; n < vmb::kShowSlots - 1; ++n) overview.durations.push_back(1.0 + n % 4);
  overview.lastOnView = 10;
  return overview;
}

void BM_ShowBarPaintAtTheMostEntries(benchmark::State& state) {
  vmb::bench::OffscreenApp();
  vmb::ShowBar bar;
  bar.resize(1600, bar.height());
  bar.SetOverview(FullShow());
  bar.SetHead(300);
  QImage image(bar.size(), QImage::Format_RGB32);
  double paintSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    const double seconds = SecondsOf([&] { bar.render(&image); });
    bareSeconds += SecondsOf([&] {
      QPainter painter(&image);
      for (const vmb::BarSpan span : vmb::OverviewSpans(bar.overview(), bar.width()))
        painter.fillRect(span.left, 0, span.right - span.left, bar.height(), Qt::darkGray);
    });
    paintSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["paint_to_bare_ratio"] = paintSeconds / bareSeconds;
}
BENCHMARK(BM_ShowBarPaintAtTheMostEntries)->UseManualTime()->Iterations(200);

}  // namespace
