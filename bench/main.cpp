// The benchmark program: speed of the build's line pipeline, the log pane and
// the window as a player meets it, each against a plain tool or a bare Qt
// program measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "input.h"

int main(int argc, char** argv) {
  // Without a display, the log pane is made offscreen (the window's figures
  // have a display of their own).
  auto set = [](const char* n) { return std::getenv(n) && *std::getenv(n); };
  if (!set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::removeTemporaries();
  return 0;
}
