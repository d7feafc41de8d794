// The log pane fed 100,000 lines a second: how long the GUI thread's 1 ms
// timer is held up, and the appends' time against `cat` of the same bytes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "input.h"
#include "kit/logpane.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;

QApplication* app() {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return a;
  static int argc = 1;
  static char name[] = "wizard_bench";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}

// Lines per millisecond and seconds of feeding.
constexpr int perMs = 100;
constexpr int feedMs = 3000;

void LogPane(benchmark::State& state) {
  const bool open = state.range(0) != 0;
  app();
  const auto& lines = logLinesText();
  double maxGap = 0, appendSec = 0;
  int over16 = 0, flushes = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto* pane = kit::newLogPane();
    pane->resize(740, 420);
    pane->setOpen(open);
    pane->show();
    (void)QTest::qWaitForWindowExposed(pane);

    std::atomic<bool> done{false};
    appendSec = 0;
    bytes = 0;
    std::thread feeder([&] {
      auto next = Clock::now();
      size_t at = 0;
      for (int ms = 0; ms < feedMs; ++ms) {
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
        auto t0 = Clock::now();
        for (int i = 0; i < perMs; ++i, ++at) {
          const std::string& l = lines[at % lines.size()];
          bytes += l.size() + 1;
          pane->Append(QString::fromUtf8(l.data(), qsizetype(l.size())));
        }
        appendSec += duration<double>(Clock::now() - t0).count();
      }
      done = true;
    });

    maxGap = 0;
    over16 = 0;
    auto last = Clock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      auto now = Clock::now();
      double gap = duration<double, std::milli>(now - last).count();
      last = now;
      maxGap = std::max(maxGap, gap);
      if (gap > 16) ++over16;
    });
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (done) QTimer::singleShot(250, &loop, &QEventLoop::quit);
      if (done) watch.stop();
    });
    tick.start();
    watch.start();
    loop.exec();
    tick.stop();
    feeder.join();
    flushes = pane->flushes();
    delete pane;
  }
  // `cat` of the fed bytes: the whole log's time, scaled to what was fed.
  double cat = catSeconds(logFile()) * double(bytes) / double(log().size());
  state.counters["max_stall_ms"] = maxGap;
  state.counters["stalls_over_16ms"] = over16;
  state.counters["flushes"] = flushes;
  state.counters["append_ms"] = appendSec * 1e3;
  state.counters["x_cat"] = cat > 0 ? appendSec / cat : 0;
}
BENCHMARK(LogPane)->ArgName("open")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bench
