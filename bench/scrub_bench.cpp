// The help report's scrub of a 5,000-line tail of ordinary build output, as
// each host's rules read it (the target is 10 ms).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "report/host.h"
#include "report/scrub.h"

namespace {

// The ordinary build output the report tests keep, one host after another,
// again and again up to 5,000 lines.
const std::string& tail() {
  static const std::string text = [] {
    std::vector<std::string> lines;
    for (const char* host : {"windows", "linux", "steamdeck", "macos"}) {
      std::ifstream in(std::string(WIZARD_CORPUS "/ordinary-") + host + ".txt");
      for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    std::string t;
    for (std::size_t i = 0; !lines.empty() && i < 5000; ++i) t += lines[i % lines.size()] + "\n";
    return t;
  }();
  return text;
}

void ScrubTail(benchmark::State& state) {
  const bool windows = state.range(0) != 0;
  const report::scrubber s = report::hostScrubber(
      windows ? report::hostFacts{"C:\\Users\\Zo\u00eb Lindqvist",
                                  report::userNames{"CORP\\zlind", "Zo\u00eb Lindqvist"}, "ZOE-PC", false, true}
              : report::hostFacts{"/home/dmitri", report::userNames{"dmitri", "Dmitri Orlov"}, "orlov-desktop",
                                  false, false},
      [](const std::string&) { return std::string(); });
  const std::string& text = tail();
  if (text.empty()) state.SkipWithError("no corpus at " WIZARD_CORPUS);
  for (auto _ : state) benchmark::DoNotOptimize(s.scrub(text));
}

}  // namespace

BENCHMARK(ScrubTail)
    ->ArgName("windows")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
