// The window as a player meets it, measured from outside the programs on a
// display of the benchmark's own: the wizard program and a bare Qt peer
// program, each started as its own process and measured in turn.
//
// - WindowStart: exec of the program to its window mapped, and its CPU time
//   and memory once it has settled; the peer shows one line of text.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "input.h"
#include "procinfo.h"
#include "xdisplay.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::duration;

// Wide enough for the wizard's window and the peer's side by side.
constexpr int screenW = 1600, screenH = 900;

double ms(Clock::duration d) { return duration<double, std::milli>(d).count(); }

// One figure of both programs, run by run.
struct paired {
  std::string name;
  std::vector<double> a, b;
};

class figures {
 public:
  paired& operator[](const std::string& name) {
    for (paired& p : rows)
      if (p.name == name) return p;
    rows.push_back({name, {}, {}});
    return rows.back();
  }
  std::vector<paired> rows;
};

std::string spread(const std::vector<double>& v, int digits) {
  if (v.empty()) return "-";
  auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return fmt::format("{:.{}f} ({:.{}f}-{:.{}f})", median(v), digits, *lo, digits, *hi, digits);
}

// The ratio pair by pair, so a machine that drifts in speed drifts for both.
std::vector<double> ratios(const paired& p) {
  std::vector<double> r;
  for (size_t i = 0; i < p.a.size() && i < p.b.size(); ++i)
    if (p.b[i] > 0) r.push_back(p.a[i] / p.b[i]);
  return r;
}

void print(const std::string& title, const figures& f, int digits, bool withRatio) {
  fmt::print("\n{}\n", title);
  fmt::print("  {:<44} {:<24} {:<24} {}\n", "", "wizard", "peer", withRatio ? "wizard/peer" : "");
  for (const paired& p : f.rows)
    fmt::print("  {:<44} {:<24} {:<24} {}\n", p.name, spread(p.a, digits), spread(p.b, digits),
               withRatio ? spread(ratios(p), 2) : "");
  std::fflush(stdout);
}

const fs::path& wizardProgram() {
  static const fs::path p = WIZARD_APP;
  return p;
}
const fs::path& peerProgram() {
  static const fs::path p = WIZARD_PEER;
  return p;
}

// What every program on the display gets: that display and nothing of the
// desktop this benchmark was started from.
std::vector<std::string> displayEnv(const display& d, std::vector<std::string> add) {
  add.push_back("DISPLAY=" + d.name());
  return environmentWith({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}, add);
}

// A program and its top-level window on the display.
struct windowed {
  program proc;
  uint32_t win = 0;
  Clock::time_point mapped;
};

std::optional<windowed> open(display& d, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                             Clock::duration limit, std::string& why) {
  auto p = program::start(argv, env);
  if (!p) {
    why = argv[0] + " cannot be started";
    return std::nullopt;
  }
  auto m = d.mappedWindow(p->pid, p->started + limit);
  if (!m) {
    why = fmt::format("{} showed no window within {:.0f} s", argv[0], duration<double>(limit).count());
    return std::nullopt;
  }
  windowed w{std::move(*p), m->first, m->second};
  d.watch(w.win);
  return w;
}

// ---- the start ----------------------------------------------------------------------------

struct started {
  double mappedMs = 0, cpuMs = 0;
  memoryUse mem;
};

// One start: a first start with settings of its own, the same for every
// run; the figures once the window has stopped painting and the CPU time
// has stopped growing.
std::optional<started> startOnce(display& d, const std::vector<std::string>& argv, const fs::path& dir,
                                 std::string& why) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto w = open(d, argv, displayEnv(d, {"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                        "XDG_DATA_HOME=" + (dir / "data").string()}),
                20s, why);
  if (!w) return std::nullopt;
  started s;
  s.mappedMs = ms(w->mapped - w->proc.started);
  const auto until = Clock::now() + 10s;
  double cpu = -1;
  while (Clock::now() < until) {
    d.quiet(w->win, 300ms, until);
    const double now = cpuSeconds(w->proc.pid);
    if (now == cpu) break;
    cpu = now;
    d.pumpUntil(Clock::now() + 200ms, [] { return false; });
  }
  s.cpuMs = cpuSeconds(w->proc.pid) * 1e3;
  s.mem = memoryOf(w->proc.pid);
  w->proc.end();
  fs::remove_all(dir);
  return s;
}

void WindowStart(benchmark::State& state) {
  std::string why;
  auto d = display::start(screenW, screenH, why);
  if (!d) {
    state.SkipWithError(why.c_str());
    return;
  }
  figures f;
  const std::vector<std::string> wizard{wizardProgram().string()}, peer{peerProgram().string(), "text"};
  const fs::path dir = tempDir() / "start";
  int run = 0;
  for (auto _ : state) {
    const bool counted = run++ > 0;  // the first pair warms the caches
    auto a = startOnce(*d, wizard, dir, why);
    auto b = a ? startOnce(*d, peer, dir, why) : std::nullopt;
    if (!a || !b) {
      state.SkipWithError(why.c_str());
      return;
    }
    if (!counted) continue;
    auto add = [&](const char* name, double x, double y) {
      f[name].a.push_back(x);
      f[name].b.push_back(y);
    };
    add("exec to window mapped, ms", a->mappedMs, b->mappedMs);
    add("CPU until settled, ms", a->cpuMs, b->cpuMs);
    add("Pss once settled, MiB", a->mem.pss, b->mem.pss);
    add("Rss once settled, MiB", a->mem.rss, b->mem.rss);
  }
  // Pss splits a library's pages among every process that maps them, on
  // the whole machine; Rss counts them whole.
  print(fmt::format("The start: wizard against a peer showing one line of text, {} paired runs",
                    f.rows.empty() ? 0 : f.rows[0].a.size()),
        f, 1, true);
  state.counters["wizard_ms"] = median(f["exec to window mapped, ms"].a);
  state.counters["peer_ms"] = median(f["exec to window mapped, ms"].b);
  state.counters["x_peer"] = median(ratios(f["exec to window mapped, ms"]));
  state.counters["x_peer_rss"] = median(ratios(f["Rss once settled, MiB"]));
}
BENCHMARK(WindowStart)->Iterations(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bench
