// The line pipeline of a build: the splitter, the grammar, the checklist,
// and a streamed run of a child printing the whole log, alone and feeding
// the progress record and the checklist as the build does.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "base/lines.h"
#include "base/process.h"
#include "input.h"
#include "measure.h"
#include "runner/checklist.h"
#include "runner/progress.h"
#include "runner/runner.h"

namespace {

using namespace bench;

void Cat(benchmark::State& state) {
  (void)logFile();
  againstCat(state, [] { benchmark::DoNotOptimize(catSeconds(logFile())); });
}

void Splitter(benchmark::State& state) {
  const std::string& text = log();
  againstCat(state, [&] {
    size_t n = 0;
    base::LineSplitter s([&](std::string_view l) {
      benchmark::DoNotOptimize(l.data());
      ++n;
    });
    for (size_t at = 0; at < text.size(); at += 65536)
      s.write(std::string_view(text).substr(at, 65536));
    s.finish();
    if (n != size_t(logLines)) state.SkipWithError("lines lost");
  });
}

void Grammar(benchmark::State& state) {
  const auto& lines = logLinesText();
  againstCat(state, [&] {
    runner::Progress p;
    size_t known = 0;
    for (const auto& l : lines) known += p.Feed(l);
    benchmark::DoNotOptimize(known);
  });
}

runner::Checklist packageChecklist(runner::Time t) {
  auto c = runner::NewGroupedChecklist({{"package", "windows", "--plain"}}, {});
  c.StartCommand(0, t);
  return c;
}

void Checklist(benchmark::State& state) {
  const auto& lines = logLinesText();
  const runner::Time t = runner::Clock::now();
  againstCat(state, [&] {
    auto c = packageChecklist(t);
    for (const auto& l : lines) c.Feed(l, t);
    benchmark::DoNotOptimize(c.Parts.size());
  });
}

// A stand-in for uv that prints the generated log and nothing else.
const runner::Runner& catRunner() {
  static const runner::Runner r = [] {
    auto dir = tempDir() / "game";
    std::filesystem::create_directories(dir);
    auto uv = dir / "uv";
    std::ofstream(uv) << "#!/bin/sh\nexec cat \"$WIZARD_BENCH_LOG\"\n";
    ::chmod(uv.c_str(), 0755);
    return runner::Runner{uv.string(), dir.string(), "qln", base::processEnvironment()};
  }();
  return r;
}

template <class F>
void streamed(benchmark::State& state, F&& onLine) {
  const std::vector<std::string> extra{"WIZARD_BENCH_LOG=" + logFile().string()};
  auto p = catRunner().Start(base::Scope(), extra, onLine, {"package", "windows", "--plain"});
  if (!p) {
    state.SkipWithError(p.error().message().c_str());
    return;
  }
  if (auto st = p->Wait(); !st) state.SkipWithError(st.error().message().c_str());
}

void StreamedRun(benchmark::State& state) {
  againstCat(state, [&] {
    size_t n = 0;
    streamed(state, [&](std::string_view l) {
      benchmark::DoNotOptimize(l.data());
      ++n;
    });
    if (n != size_t(logLines)) state.SkipWithError("lines lost");
  });
}

void StreamedRunProgress(benchmark::State& state) {
  againstCat(state, [&] {
    runner::Progress p;
    streamed(state, [&](std::string_view l) { p.Feed(l); });
    benchmark::DoNotOptimize(p.Fraction());
  });
}

// The whole path of a build's line: the progress record without a lock and
// the checklist under the build's lock.
void Pipeline(benchmark::State& state) {
  const runner::Time t = runner::Clock::now();
  size_t kept = 0;
  againstCat(state, [&] {
    runner::Progress p;
    std::mutex mu;
    auto c = packageChecklist(t);
    streamed(state, [&](std::string_view l) {
      p.Feed(l);
      std::lock_guard lock(mu);
      c.Feed(l, t);
    });
    kept = 0;
    for (const auto& part : c.Parts) kept += part->Lines.size();
  });
  state.counters["kept_lines"] = double(kept);
}

#define WIZARD_BENCH(fn) BENCHMARK(fn)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime()
WIZARD_BENCH(Cat);
WIZARD_BENCH(Splitter);
WIZARD_BENCH(Grammar);
WIZARD_BENCH(Checklist);
WIZARD_BENCH(StreamedRun);
WIZARD_BENCH(StreamedRunProgress);
WIZARD_BENCH(Pipeline);

}  // namespace
