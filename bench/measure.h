// Timing one benchmark's runs against `cat` of the same bytes, run by run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "input.h"

namespace bench {

/// Runs `work` once per iteration and, untimed before each run, `cat` of the
/// generated log; reports the medians and their ratio ("x_cat"), so a
/// machine that drifts in speed drifts for both.
template <class F>
void againstCat(benchmark::State& state, F&& work) {
  std::vector<double> mine, cat;
  for (auto _ : state) {
    state.PauseTiming();
    cat.push_back(catSeconds(logFile()));
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    work();
    mine.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  double m = median(mine), c = median(cat);
  state.counters["ms"] = m * 1e3;
  state.counters["cat_ms"] = c * 1e3;
  state.counters["x_cat"] = c > 0 ? m / c : 0;
  state.counters["Mlines/s"] = m > 0 ? logLines / m / 1e6 : 0;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(log().size()));
}

}  // namespace bench
