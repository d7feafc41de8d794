// The benchmark program: speed of the build's line pipeline, the log pane and
// the window's start, each against a plain tool measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "input.h"
#include "window_bench.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], bench::windowChildFlag) == 0) return bench::windowChild(argv[2]);
  // Without a display, the windows are made offscreen.
  auto set = [](const char* n) { return std::getenv(n) && *std::getenv(n); };
  if (!set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::removeTemporaries();
  return 0;
}
