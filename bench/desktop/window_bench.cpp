// The window as a player meets it, measured from outside the programs on a
// display of the benchmark's own: the wizard program and a bare Qt peer
// program, each started as its own process and driven in turn.
//
// - WindowStart: exec of the program to its window mapped, and its CPU time
//   and memory once it has settled; the peer shows one line of text.
// - WindowWalk: both roads walked with the stand-in build command line,
//   every Next and Back timed from the click's release to the first paint
//   above the footer (the next page's pixels), each paired with the peer's
//   own page switch; and on every page reached, with nothing running, the
//   wake-ups of all the wizard's threads against the peer's.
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

// WIZARD_BENCH_APP, when set, is the wizard program measured instead of
// this build's (another build of it, to compare against).
const fs::path& wizardProgram() {
  static const fs::path p = std::getenv("WIZARD_BENCH_APP") ? fs::path(std::getenv("WIZARD_BENCH_APP")) : WIZARD_APP;
  return p;
}
// WIZARD_BENCH_WRAP, when set, is a command put before the wizard's own in
// the walk (words split at blanks), e.g. a profiler whose instruction
// counts do not vary with the machine's load:
//   WIZARD_BENCH_WRAP="valgrind --tool=callgrind --dump-before=QWidgetWindow::handleMouseEvent*"
// and WIZARD_BENCH_RUNS the number of runs of each road (9 unless set:
// one page change varies by a few milliseconds from run to run on a busy
// machine, and a median of fewer swings with it).
// WIZARD_BENCH_PEER_WRAP does the same for the peer of the walk, whose
// counts are what the wizard's are read against.
std::vector<std::string> wrapped(std::vector<std::string> argv, const char* var = "WIZARD_BENCH_WRAP") {
  const char* wrap = std::getenv(var);
  if (!wrap || !*wrap) return argv;
  std::vector<std::string> out;
  std::string word;
  for (const char* c = wrap;; ++c) {
    if (*c == ' ' || *c == '\0') {
      if (!word.empty()) out.push_back(std::move(word));
      word.clear();
      if (!*c) break;
    } else {
      word += *c;
    }
  }
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

// The walk's time limits, longer for a wizard slowed by a profiler.
Clock::duration patient(Clock::duration d) {
  const char* wrap = std::getenv("WIZARD_BENCH_WRAP");
  return wrap && *wrap ? d * 20 : d;
}
// How long nothing must paint to count as still, longer likewise.
Clock::duration stillFor(Clock::duration d) {
  const char* wrap = std::getenv("WIZARD_BENCH_WRAP");
  return wrap && *wrap ? d * 8 : d;
}

int walkRuns() {
  const char* n = std::getenv("WIZARD_BENCH_RUNS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 9;
}

const fs::path& peerProgram() {
  static const fs::path p = WIZARD_PEER;
  return p;
}

// What every program on the display gets: that display, its session bus,
// and nothing of the desktop this benchmark was started from.
std::vector<std::string> displayEnv(const display& d, std::vector<std::string> add) {
  add.push_back("DISPLAY=" + d.name());
  if (!d.busAddress().empty()) add.push_back("DBUS_SESSION_BUS_ADDRESS=" + d.busAddress());
  return environmentWith({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                          "DBUS_SESSION_BUS_ADDRESS"},
                         add);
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
  print(fmt::format("The start: wizard against a peer showing one line of text, {} paired runs{}",
                    f.rows.empty() ? 0 : f.rows[0].a.size(),
                    d->busAddress().empty() ? " (no session bus: dbus-daemon did not start)" : ""),
        f, 1, true);
  state.counters["wizard_ms"] = median(f["exec to window mapped, ms"].a);
  state.counters["peer_ms"] = median(f["exec to window mapped, ms"].b);
  state.counters["x_peer"] = median(ratios(f["exec to window mapped, ms"]));
  state.counters["x_peer_rss"] = median(ratios(f["Rss once settled, MiB"]));
}
BENCHMARK(WindowStart)->Iterations(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the walk -----------------------------------------------------------------------------

// The largest median ratio of the rows.
double worst(const figures& f) {
  double w = 0;
  for (const paired& p : f.rows)
    if (auto r = ratios(p); !r.empty()) w = std::max(w, median(r));
  return w;
}

// Waits until the program has nothing running, has painted nothing for
// `still` and `also` holds.
bool settle(display& d, const windowed& w, Clock::duration still, Clock::duration limit,
            const std::function<bool()>& also = {}) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    // A window that has drawn nothing yet is starting, not still; under a
    // profiler, one that still works between paints is not either.
    const double cpu = cpuSeconds(w.proc.pid);
    if (!d.paints(w.win).empty() && !hasChildren(w.proc.pid) && d.quiet(w.win, stillFor(still), until) &&
        (stillFor(still) == still || cpuSeconds(w.proc.pid) - cpu < 0.1) && !hasChildren(w.proc.pid) && (!also || also()))
      return true;
    d.pumpUntil(std::min(until, Clock::now() + 50ms), [] { return false; });
  }
  return false;
}

uint32_t pixelAt(display& d, uint32_t win, int x, int y) {
  const std::vector<uint32_t> p = d.pixels(win, x, y, 1, 1);
  return p.empty() ? 0 : p[0];
}

// Where a window's Back and Next buttons are, found from its pixels: at the
// footer's left and right, inside its margins, the longest run of rows that
// differ from the margin's own column.
struct footer {
  int backX = 0, nextX = 0, y = 0;
  int top = 0;  // paints from here down are the footer's own (hover, press)
  uint32_t nextOn = 0, backOff = 0;
};

std::optional<footer> findFooter(display& d, uint32_t win) {
  const display::geometry g = d.where(win);
  const int rows = std::min(160, g.h);
  auto buttonRows = [&](int x, int edgeX, int& top, int& bottom) {
    const std::vector<uint32_t> in = d.pixels(win, x, g.h - rows, 1, rows);
    const std::vector<uint32_t> edge = d.pixels(win, edgeX, g.h - rows, 1, rows);
    if (int(in.size()) != rows || int(edge.size()) != rows) return false;
    int best = 0, start = -1;
    for (int i = 0; i <= rows; ++i) {
      const bool differs = i < rows && in[size_t(i)] != edge[size_t(i)];
      if (differs && start < 0) start = i;
      if (!differs && start >= 0) {
        if (i - start > best) {
          best = i - start;
          top = start;
          bottom = i;
        }
        start = -1;
      }
    }
    return best >= 12;
  };
  footer f;
  f.backX = 24;
  f.nextX = g.w - 24;
  int nt = 0, nb = 0, bt = 0, bb = 0;
  if (!buttonRows(f.nextX, g.w - 4, nt, nb) || !buttonRows(f.backX, 4, bt, bb)) return std::nullopt;
  f.y = g.h - rows + (nt + nb) / 2;
  f.top = g.h - rows + std::min(nt, bt) - 12;
  f.nextOn = pixelAt(d, win, f.nextX, f.y);
  f.backOff = pixelAt(d, win, f.backX, f.y);
  return f;
}

// Out of every window's way, so no hover changes what is measured.
void park(display& d) { d.pointerTo(d.width() - 1, d.height() - 1); }

// Moves the pointer onto (x, y) of the window, presses, and releases once
// the hover and the press have painted: milliseconds from the release to
// the first paint that reaches above `top`; none when nothing was painted.
std::optional<double> clickToPaint(display& d, uint32_t win, int x, int y, int top, std::string& why) {
  const display::geometry g = d.where(win);
  d.pointerTo(g.x + x, g.y + y);
  if (!d.quiet(win, stillFor(150ms), Clock::now() + patient(10s))) {
    why = "the window kept painting under the pointer";
    return std::nullopt;
  }
  d.press();
  if (!d.quiet(win, stillFor(150ms), Clock::now() + patient(10s))) {
    why = "the window kept painting while the button was held";
    return std::nullopt;
  }
  size_t seen = d.paints(win).size();
  const auto t0 = Clock::now();
  d.release();
  Clock::time_point at{};
  const bool painted = d.pumpUntil(t0 + patient(10s), [&] {
    const std::vector<paint>& p = d.paints(win);
    for (; seen < p.size(); ++seen)
      if (p[seen].y < top) {
        at = p[seen].at;
        return true;
      }
    return false;
  });
  park(d);
  if (!painted) {
    why = fmt::format("no new page was painted within 10 s of the click at ({}, {})", x, y);
    return std::nullopt;
  }
  return ms(at - t0);
}

struct idleFigure {
  double wakes = 0, cpu = 0;
};

// Wake-ups a second of all the process's threads, and the share of one
// core it used, over `span` in which nothing is asked of it.
idleFigure idleFor(display& d, pid_t pid, Clock::duration span) {
  const long s0 = switches(pid);
  const double c0 = cpuSeconds(pid);
  const auto t0 = Clock::now();
  d.pumpUntil(t0 + span, [] { return false; });
  const double sec = duration<double>(Clock::now() - t0).count();
  return {double(switches(pid) - s0) / sec, (cpuSeconds(pid) - c0) / sec * 100};
}


// A road through the wizard as far as the Review page.
struct road {
  std::string name;
  std::vector<std::string> pages;
  int gamePage = -1;  // the page where the game is dropped, if any
};

// The stand-in's folders, made once: the checkout of the build command
// line, the tools the wizard looks up on the path, the update's scenario
// with a build of this computer's own to take the update (the one base the
// Device page chooses by itself), and the player's game.
struct standIn {
  fs::path checkout, bin, updateScenario, game;
};

std::optional<standIn> makeStandIn(const fs::path& top, std::string& why) {
  standIn s;
  const fs::path fixtures = WIZARD_FIXTURES;
  const fs::path python = "/usr/bin/python3";
  fs::path git;
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (git.empty() && fs::exists(fs::path(dir) / "git")) git = fs::path(dir) / "git";
  if (!fs::exists(python) || git.empty()) {
    why = "the stand-in needs /usr/bin/python3 and git";
    return std::nullopt;
  }
  try {
    fs::remove_all(top);
    fs::create_directories(top);
    s.checkout = top / "checkout";
    fs::copy(fixtures / "qln", s.checkout, fs::copy_options::recursive);
    s.bin = top / "bin";
    fs::create_directories(s.bin);
    fs::create_symlink(fixtures / "uv", s.bin / "uv");
    // The system's own programs, not wrappers that need more of the path.
    fs::create_symlink(python, s.bin / "python3");
    fs::create_symlink(git, s.bin / "git");
    s.updateScenario = top / "update";
    fs::copy(s.checkout / "scenarios" / "update", s.updateScenario, fs::copy_options::recursive);
    fs::copy_file(fs::path(WIZARD_BENCH_DATA) / "bases-steamos.json", s.updateScenario / "bases-steamos.json",
                  fs::copy_options::overwrite_existing);
    s.game = top / "Velocitune.iso";
    std::ofstream(s.game) << "iso";
  } catch (const fs::filesystem_error& e) {
    why = std::string("the stand-in's folders: ") + e.what();
    return std::nullopt;
  }
  return s;
}

class walker {
 public:
  walker(display& d, const standIn& s, windowed& peer, const footer& peerFoot)
      : d(d), s(s), peer(peer), peerFoot(peerFoot) {}

  // One run of the road in a new wizard process: forward to Review, back to
  // Welcome, forward again, Build, the Done page and Start over.
  bool run(const road& r, const fs::path& dir, std::string& why) {
    fs::remove_all(dir);
    for (const char* sub : {"home", "config/glidex-wizard", "data", "root", "out"}) fs::create_directories(dir / sub);
    std::ofstream(dir / "config" / "glidex-wizard" / "settings.json")
        << fmt::format("{{\"path\": \"{}\", \"out\": \"{}\"}}\n", r.name, (dir / "out").string());
    const char* inherited = std::getenv("PATH");
    const std::string path = s.bin.string() + ":" + (inherited ? inherited : "/usr/bin:/bin");
    auto env = displayEnv(d, {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
                              "XDG_DATA_HOME=" + (dir / "data").string(), "PATH=" + path,
                              "https_proxy=http://127.0.0.1:9", "HTTPS_PROXY=http://127.0.0.1:9",
                              "QLN_SCENARIO=" + (r.name == "update" ? s.updateScenario.string() : std::string("ok"))});
    auto w = open(d, wrapped({wizardProgram().string(), "--game", s.checkout.string(), "--root",
                              (dir / "root").string(), "--no-update-check"}),
                  env, patient(60s), why);
    if (!w) return false;
    wiz = &*w;
    if (!settle(d, *wiz, 300ms, patient(60s))) return fail(why, "the wizard did not settle after its start");
    auto foot = findFooter(d, wiz->win);
    if (!foot) return fail(why, "the wizard's Back and Next buttons were not found at its footer");
    f = *foot;

    const size_t n = r.pages.size();
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i + 1 < n; ++i) {
        if (int(i) == r.gamePage && pass == 0) {
          if (!settle(d, *wiz, 300ms, patient(60s))) return fail(why, "getting ready did not end");
          // Dropped on the header, which takes no drop of its own: the
          // window's, as from a file manager.
          const display::geometry g = d.where(wiz->win);
          if (!d.dropFile(wiz->win, g.x + g.w / 2, g.y + 28, s.game.string(), Clock::now() + patient(10s)))
            return fail(why, "the wizard took no dropped game file");
        }
        if (!ready(true)) return fail(why, "Next did not become ready on " + r.pages[i]);
        if (pass == 0) idle(r.name + " " + r.pages[i]);
        if (!change(fmt::format("{} Next {} → {}{}", r.name, r.pages[i], r.pages[i + 1], pass ? ", again" : ""),
                    true, why))
          return false;
      }
      if (pass == 1) break;
      if (!ready(true)) return fail(why, "Next did not become ready on Review");
      idle(r.name + " " + r.pages[n - 1]);
      for (size_t i = n - 1; i > 0; --i) {
        if (!ready(false)) return fail(why, "Back did not become ready on " + r.pages[i]);
        if (!change(fmt::format("{} Back {} → {}", r.name, r.pages[i], r.pages[i - 1]), false, why)) return false;
      }
    }
    if (!ready(true)) return fail(why, "Build did not become ready on Review");
    if (!change(fmt::format("{} Build: Review → Building", r.name), true, why)) return false;
    if (!ready(false, patient(300s))) return fail(why, "the build did not end on the Done page");
    idle(r.name + " Done");
    // Again: a wake-up that comes once after the end (a last tick of the
    // build's clock) shows in the first span only, a timer left running in
    // both.
    idle(r.name + " Done, 2 s later");
    if (!change(fmt::format("{} Start over: Done → Welcome", r.name), false, why)) return false;
    wiz = nullptr;
    return true;
  }

  figures changes, idles;

 private:
  bool fail(std::string& why, std::string what) {
    why = std::move(what);
    wiz = nullptr;
    return false;
  }

  // Nothing runs, nothing paints, and the button is enabled: Next shows the
  // colour it had on the Welcome page, Back no longer the one it had there.
  bool ready(bool next, std::optional<Clock::duration> limit = {}) {
    return settle(d, *wiz, 300ms, limit.value_or(patient(60s)), [&] {
      const uint32_t px = pixelAt(d, wiz->win, next ? f.nextX : f.backX, f.y);
      return next ? px == f.nextOn : px != f.backOff;
    });
  }

  // The wizard's page change, then the peer's switch by the same button.
  bool change(const std::string& name, bool next, std::string& why) {
    auto a = clickToPaint(d, wiz->win, next ? f.nextX : f.backX, f.y, f.top, why);
    if (!a) return fail(why, "the wizard: " + why);
    if (!d.quiet(peer.win, 150ms, Clock::now() + 10s)) return fail(why, "the peer kept painting");
    auto b = clickToPaint(d, peer.win, next ? peerFoot.nextX : peerFoot.backX, peerFoot.y, peerFoot.top, why);
    if (!b) return fail(why, "the peer: " + why);
    paired& p = changes[name];
    p.a.push_back(*a);
    p.b.push_back(*b);
    return true;
  }

  void idle(const std::string& name) {
    const idleFigure a = idleFor(d, wiz->proc.pid, 2s), b = idleFor(d, peer.proc.pid, 2s);
    idles[name + ", wake-ups/s"].a.push_back(a.wakes);
    idles[name + ", wake-ups/s"].b.push_back(b.wakes);
    idles[name + ", CPU %"].a.push_back(a.cpu);
    idles[name + ", CPU %"].b.push_back(b.cpu);
  }

  display& d;
  const standIn& s;
  windowed& peer;
  const footer& peerFoot;
  windowed* wiz = nullptr;
  footer f;
};

constexpr int peerX = 800;  // the peer's window, right of the wizard's

void WindowWalk(benchmark::State& state) {
  std::string why;
  auto d = display::start(screenW, screenH, why);
  if (!d) {
    state.SkipWithError(why.c_str());
    return;
  }
  const fs::path top = tempDir() / "walk";
  auto s = makeStandIn(top, why);
  if (!s) {
    state.SkipWithError(why.c_str());
    return;
  }
  auto peer = open(*d, wrapped({peerProgram().string(), "pages"}, "WIZARD_BENCH_PEER_WRAP"), displayEnv(*d, {}), 60s, why);
  if (!peer) {
    state.SkipWithError(why.c_str());
    return;
  }
  d->move(peer->win, peerX, 0);
  park(*d);
  std::optional<footer> peerFoot;
  if (settle(*d, *peer, 300ms, 10s)) peerFoot = findFooter(*d, peer->win);
  if (!peerFoot) {
    state.SkipWithError("the peer's Back and Next buttons were not found");
    return;
  }
  const std::vector<road> roads{
      {"fresh", {"Welcome", "Your game", "Platforms", "Options", "Review"}, 1},
      {"update", {"Welcome", "Device", "Changes", "Review"}, -1},
  };
  walker w(*d, *s, *peer, *peerFoot);
  for (auto _ : state) {
    for (int run = 0; run < walkRuns(); ++run)
      for (const road& r : roads)
        if (!w.run(r, top / fmt::format("{}-{}", r.name, run), why)) {
          state.SkipWithError(fmt::format("{} road, run {}: {}", r.name, run + 1, why).c_str());
          return;
        }
  }
  print(fmt::format("Page changes: the click's release (buttons act on it) to the first paint above the footer, "
                    "ms, {} paired runs",
                    walkRuns()),
        w.changes, 1, true);
  print(fmt::format("The window left alone on each page, nothing running: all threads, over 2 s, {} paired runs",
                    walkRuns()),
        w.idles, 1, false);
  double wakes = 0;
  for (const paired& p : w.idles.rows)
    if (p.name.ends_with("wake-ups/s")) wakes = std::max(wakes, median(p.a));
  state.counters["x_peer_worst"] = worst(w.changes);
  state.counters["idle_wakeups_per_s_most"] = wakes;
}
BENCHMARK(WindowWalk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bench
