// A measure run by hand, never by ctest (it is disabled): a stand-in build
// command line prints lines as fast as it can through the real streamed run
// into the real Building page, offscreen. It prints the lines taken per
// second, the longest stall of the GUI thread and the peak memory.
//
//   QT_QPA_PLATFORM=offscreen build/tests/screens/test_screens
//       --gtest_also_run_disabled_tests --gtest_filter='*BuildingPageUnderAFlood*'
//
// BENCH_LINES sets how many lines (a million by default, in blocks of
// 20,000). The stand-in alone, to compare: python3 on the same script
// writing to /dev/null.
#include <QElapsedTimer>
#include <QTimer>

#include <fstream>

#include "../runner/fixture.h"
#include "kit/logpane.h"
#include "window_fixture.h"

using namespace kit;  // the window is built from the kit's widgets

namespace {

using namespace screens;
namespace fs = std::filesystem;
using wtest::window;

// The stand-in: a plan, stage headers, a percentage every tenth line and a
// compiler's lines between, written in large chunks, then the bundle.
const char* const flood = R"(import os, sys
n = int(os.environ.get("BENCH_LINES", "1000000"))
out = sys.stdout.buffer
out.write(b"plan: setup, build, package\n== [1/3] setup ==\n== [2/3] build ==\n")
size = 20000
block = b"".join(b"  compile: PCT% (PCT/100)\n" if i % 10 == 0 else
                 b"[%d/%d] Compiling src/game/module_%d.c -O2 -fno-strict-aliasing\n" % (i, size, i % 997)
                 for i in range(size))
blocks = max(1, n // size)
for k in range(blocks):
    out.write(block.replace(b"PCT", b"%d" % (k * 100 // blocks)))
out.write(b"== [3/3] package ==\nbundle: /out/bench-setup.exe\n")
out.flush()
)";

long peakKiB() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(window, DISABLED_BuildingPageUnderAFlood) {
  long lines = 1000000;
  if (const char* n = std::getenv("BENCH_LINES")) lines = std::stol(n);
  fs::path game = home / "game";
  fs::create_directories(game);
  std::ofstream(game / "bench.py") << flood;

  Wizard& z = make();
  z.welcome.setPath("fresh");
  z.st->Dump = (home / "game.iso").string();
  z.st->SetTargets({"windows"});
  ready::Env e;
  e.Runner = runnertest::fakeRunner("ok", {"BENCH_LINES=" + std::to_string(lines)});
  e.Runner.Game = game.string();
  e.Runner.Slug = "bench";
  z.env = e;
  z.win->show();

  // The GUI thread's heartbeat: the longest gap between two beats is the
  // longest time it could not answer the player.
  QElapsedTimer beat;
  qint64 last = 0, stall = 0;
  QTimer heart;
  heart.setInterval(5);
  QObject::connect(&heart, &QTimer::timeout, [&] {
    qint64 now = beat.elapsed();
    stall = std::max(stall, now - last);
    last = now;
  });
  long before = peakKiB();
  // The same heartbeat with nothing to do first: what the machine itself
  // costs the GUI thread.
  beat.start();
  heart.start();
  while (beat.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  qint64 idle = stall;
  stall = 0;
  QElapsedTimer took;
  took.start();
  z.show(pBuild);
  while (z.building) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  double secs = double(took.elapsed()) / 1000.0;
  heart.stop();

  ASSERT_EQ(z.results.size(), 1u);
  EXPECT_FALSE(z.results[0].Err) << z.results[0].Err->message();
  long taken = long(z.build.buildLog->Tail(kit::logPane::keepLines).size());
  std::printf("lines printed: %ld in %.2f s: %.0f lines/s through the page\n", lines, secs, double(lines) / secs);
  std::printf("longest GUI stall: %lld ms (%lld ms while idle); redraws of the parts view: %d\n",
              static_cast<long long>(stall), static_cast<long long>(idle), z.build.flushes);
  std::printf("peak memory: %.1f MiB before the build, %.1f MiB after (log pane keeps %ld lines)\n",
              double(before) / 1024, double(peakKiB()) / 1024, taken);
}

}  // namespace
