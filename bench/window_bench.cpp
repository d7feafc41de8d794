// The GUI's figures: the log pane fed 100,000 lines a second (how long the
// GUI thread's 1 ms timer is held up) and the time until the wizard's
// window shows, against a bare Qt window of the same size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include <fmt/format.h>

#include "app/startup.h"
#include "base/process.h"
#include "input.h"
#include "kit/logpane.h"
#include "window_bench.h"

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

// CPU seconds of the children reaped so far.
double childrenCpu() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

struct shownTimes {
  double wall = 0;  // from the start until it says that it has shown
  double cpu = 0;   // its whole CPU time, which a busy machine inflates less
};

// A child (this program in window mode) that ends once its window has
// painted for the first time.
shownTimes timeToShown(const char* mode) {
  static int run = 0;
  auto dir = tempDir() / fmt::format("window-{}", ++run);
  std::filesystem::create_directories(dir);
  base::Command c;
  c.program = std::filesystem::read_symlink("/proc/self/exe");
  c.args = {windowChildFlag, mode};
  c.env = base::processEnvironment();
  // A first start with settings of its own, the same for every run.
  c.env->push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
  c.env->push_back("XDG_DATA_HOME=" + (dir / "data").string());
  std::atomic<bool> shown{false};
  Clock::time_point at{};
  base::Io io;
  io.out = [&](std::string_view b) {
    if (!shown && b.find("shown") != std::string_view::npos) {
      at = Clock::now();
      shown = true;
    }
  };
  const double cpu0 = childrenCpu();
  auto t0 = Clock::now();
  auto p = base::Process::start(c, std::move(io), base::Scope());
  if (!p) return {};
  (void)p->wait();
  const double cpu = childrenCpu() - cpu0;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (!shown) return {};
  return {duration<double>(at - t0).count(), cpu};
}

void WindowShown(benchmark::State& state) {
  // This program stays connected to the display meanwhile, as a desktop's
  // other programs do: a display server left with no client resets itself,
  // which would add its start-up to every window here.
  app();
  std::vector<double> bare, wizard, bareCpu, wizardCpu;
  for (auto _ : state) {
    shownTimes b = timeToShown("bare"), w = timeToShown("wizard");
    bare.push_back(b.wall);
    wizard.push_back(w.wall);
    bareCpu.push_back(b.cpu);
    wizardCpu.push_back(w.cpu);
  }
  double b = median(bare), w = median(wizard), bc = median(bareCpu), wc = median(wizardCpu);
  if (b == 0 || w == 0) state.SkipWithError("a window child did not show its window");
  state.counters["bare_ms"] = b * 1e3;
  state.counters["wizard_ms"] = w * 1e3;
  state.counters["x_bare"] = b > 0 ? w / b : 0;
  state.counters["x_bare_cpu"] = bc > 0 ? wc / bc : 0;
}
BENCHMARK(WindowShown)->Iterations(21)->Unit(benchmark::kMillisecond)->UseRealTime();

// In a window child: the first paint of a top-level window is the moment it
// shows; the child says so and ends at once.
bool inChild = false;

class shownProbe : public QObject {
 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!fired && e->type() == QEvent::Paint) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && w->isWindow()) {
        fired = true;
        // Handled as soon as this paint is done, before anything else that
        // waits in the queue.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
      }
    }
    return false;
  }
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    std::_Exit(0);
  }
  bool fired = false;
};

void installProbe() {
  if (inChild) QCoreApplication::instance()->installEventFilter(new shownProbe);
}

}  // namespace

int windowChild(const char* mode) {
  inChild = true;
  if (std::string_view(mode) == "bare") {
    int argc = 1;
    char name[] = "wizard";
    char* argv[] = {name, nullptr};
    QApplication a(argc, argv);
    QWidget w;
    w.resize(780, 640);
    w.show();
    return a.exec();
  }
  return app::run({"--no-update-check"}, std::cout, std::cerr,
                  [](const app::StartOptions& o, std::ostream& err) { return app::showWindow(o, err); });
}

Q_COREAPP_STARTUP_FUNCTION(installProbe)

}  // namespace bench
