// The help report's scrubber over a build log's tail of 5,000 lines, against
// `cat` of the same lines: the report is scrubbed whole each time the help
// page is shown, so the tail must take well under a frame's worth of time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "input.h"
#include "report/host.h"
#include "report/scrub.h"

namespace {

// Build output with the private values and escapes a real tail holds, one
// line in ten among the lines of the ordinary corpus the report tests keep
// (every host's, one after another).
const std::vector<std::string> telling = {
    "/Users/Zo\u00eb Lindqvist/src/quillon/build/CMakeFiles/engine.dir/render.cpp.o",
    "error: /home/bob smith/.cache/uv/archive-v0/x/lib.so: cannot open shared object file",
    R"({"cwd": "C:\\Users\\Zo\u00eb Lindqvist\\Games\\quillon", "user": "zlind", "n": 3})",
    "GET /api/open?path=C%3A%5CUsers%5CZo%C3%AB+Lindqvist%5Cquillon HTTP/1.1",
    "git clone https://bob:Hunter2pw@git.example.com/quillon.git",
    "warning: could not open directory '\"\\346\\227\\245\\346\\234\\254/\"': Permission denied",
    "&lt;failure message=&quot;C:\\Users\\Zo&euml; Lindqvist\\x&quot;/&gt;",
    "SID S-1-5-21-3623811015-3361044348-30300820-1013 owns C:\\ProgramData\\quillon",
    "remote: Invalid password. ghp_NQYBMOZukApzQrWtL90BSr42EXAGbWbywG3Z",
    "/home/deck/.local/share/Steam/userdata/81234567/config/localconfig.vdf",
    "PGPASSWORD=Sup3rS3cret psql -h db.internal",
    "cc -I/home/bob -I/home/carol/include -O2 -c key_map.cpp",
};

const std::vector<std::string>& tail() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> build, v;
    for (const char* host : {"windows", "linux", "steamdeck", "macos"}) {
      std::ifstream in(std::string(WIZARD_CORPUS "/ordinary-") + host + ".txt");
      for (std::string l; std::getline(in, l);) build.push_back(l);
    }
    for (std::size_t i = 0; !build.empty() && i < 5000; ++i)
      v.push_back(i % 10 == 9 ? telling[i / 10 % telling.size()] : build[i % build.size()]);
    return v;
  }();
  return lines;
}

void HelpReportScrub(benchmark::State& state) {
  const report::scrubber s = report::hostScrubber(
      {"/Users/Zo\u00eb Lindqvist", report::userNames{"zlind", "Zo\u00eb Lindqvist"}, "zoes-mac.local", false, false},
      {});
  std::string text;
  for (const std::string& l : tail()) text += l + "\n";
  if (text.empty()) state.SkipWithError("no corpus at " WIZARD_CORPUS);
  const auto file = bench::tempDir() / "tail.log";
  std::ofstream(file, std::ios::binary) << text;
  std::vector<double> mine, cat;
  for (auto _ : state) {
    state.PauseTiming();
    cat.push_back(bench::catSeconds(file));
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(s.scrub(text));
    mine.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  const double m = bench::median(mine), c = bench::median(cat);
  state.counters["ms"] = m * 1e3;
  state.counters["cat_ms"] = c * 1e3;
  state.counters["x_cat"] = c > 0 ? m / c : 0;
}

}  // namespace

BENCHMARK(HelpReportScrub)->Iterations(21)->Unit(benchmark::kMillisecond)->UseRealTime();
