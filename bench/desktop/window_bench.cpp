// The window as a player meets it, measured from outside the programs on a
// display of the benchmark's own: the wizard program and a bare Qt peer
// program, each started as its own process and driven in turn.
//
// - WindowStart: exec of the program to its window mapped, and its CPU time
//   and memory once it has settled; the peer shows one line of text.
// - WindowWalk: both roads walked with the stand-in build command line,
//   every click held as a person holds a button (and one let go at once),
//   timed from its release to the first paint above the footer (the next
//   page's pixels) and to the last paint before the window is still, with
//   the paints counted between, each paired with the peer's own page switch
//   by the same button; the wizard's
//   memory on Review once a road is walked; and on every page reached, with
//   nothing running, the wake-ups of all the wizard's threads against the
//   peer's.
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

// The element of `v` of that name, added at its end the first time, so
// rows keep the order they were first measured in.
template <class T>
T& named(std::vector<T>& v, const std::string& name) {
  for (T& e : v)
    if (e.name == name) return e;
  v.push_back(T{name});
  return v.back();
}

class figures {
 public:
  paired& operator[](const std::string& name) { return named(rows, name); }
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

// How long a person holds a button down: the window hears the press that
// long before the release it acts on.
constexpr Clock::duration held = 100ms;
// A click is over once the window has painted nothing for this long after
// the click's first paint of the page.
constexpr Clock::duration settledAfter = 300ms;

// One paint of a program as the display sees it: Qt puts each rectangle of
// the region it drew to the window one after another, and the display
// reports each one; what comes within `sameFlush` of the part before is the
// same paint. Milliseconds after the release, and the rectangle it covers.
struct flush {
  double at = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
constexpr Clock::duration sameFlush = 2ms;

std::vector<flush> flushes(const std::vector<paint>& p, size_t from, Clock::time_point released) {
  std::vector<flush> out;
  Clock::time_point prev{};
  for (size_t i = from; i < p.size(); ++i) {
    if (out.empty() || p[i].at - prev > sameFlush) {
      out.push_back({ms(p[i].at - released), p[i].x, p[i].y, p[i].x + p[i].w, p[i].y + p[i].h});
    } else {
      flush& f = out.back();
      f.x0 = std::min(f.x0, p[i].x);
      f.y0 = std::min(f.y0, p[i].y);
      f.x1 = std::max(f.x1, p[i].x + p[i].w);
      f.y1 = std::max(f.y1, p[i].y + p[i].h);
    }
    prev = p[i].at;
  }
  return out;
}

// Milliseconds from a click's release to its first paint of the page, and
// to the last paint before the window went still, and the paints between;
// none for a click whose end is not waited for.
struct clickTimes {
  double first = 0;
  std::optional<double> last;
  Clock::time_point released;
  size_t from = 0;  // the window's first paint after the release
  std::vector<flush> painted;
  // Those that reach above the footer: the page's. A paint of the footer
  // alone is the button's own look (a stock button draws itself let go as
  // it acts, before the page it shows).
  size_t pagePaints = 0;
};

// WIZARD_BENCH_TRACE, when set, prints every paint of the wizard's clicks
// and of the peer's: when after the release, and where, to tell what keeps
// a page from being still.
bool tracing() {
  const char* t = std::getenv("WIZARD_BENCH_TRACE");
  return t && *t;
}

void trace(display& d, uint32_t win, const std::string& name, const clickTimes& t) {
  const std::vector<paint>& p = d.paints(win);
  fmt::print("{}\n", name);
  for (size_t i = t.from; i < p.size(); ++i)
    fmt::print("  {:8.1f} ms  {} × {} at ({}, {})\n", ms(p[i].at - t.released), p[i].w, p[i].h, p[i].x, p[i].y);
  std::fflush(stdout);
}

// Moves the pointer onto (x, y) of the window, lets the hover paint, presses
// for `hold` (0: lets go at once) and releases: the first paint after the
// release that reaches above `top` is the page's. With `settles`, the
// pointer stays on the button until the window has been still for
// `settledAfter`; a paint anywhere in the window until then belongs to the
// click (the button's own release and whatever the new page still draws).
std::optional<clickTimes> click(display& d, uint32_t win, int x, int y, int top, Clock::duration hold, bool settles,
                                std::string& why) {
  const display::geometry g = d.where(win);
  d.pointerTo(g.x + x, g.y + y);
  if (!d.quiet(win, stillFor(150ms), Clock::now() + patient(10s))) {
    why = "the window kept painting under the pointer";
    return std::nullopt;
  }
  d.press();
  // Under a profiler the hold grows with the program's slowness, so it gets
  // as far through the press as it would at full speed.
  if (hold > Clock::duration::zero()) d.pumpUntil(Clock::now() + patient(hold), [] { return false; });
  const size_t from = d.paints(win).size();
  size_t seen = from;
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
  if (!painted) {
    park(d);
    why = fmt::format("no new page was painted within 10 s of the click at ({}, {})", x, y);
    return std::nullopt;
  }
  clickTimes t{ms(at - t0), std::nullopt, t0, from};
  if (settles) {
    if (!d.quiet(win, stillFor(settledAfter), at + patient(60s))) {
      park(d);
      why = fmt::format("the window kept painting for 60 s after the click at ({}, {})", x, y);
      return std::nullopt;
    }
    t.last = ms(d.paints(win).back().at - t0);
    t.painted = flushes(d.paints(win), from, t0);
    t.pagePaints =
        size_t(std::count_if(t.painted.begin(), t.painted.end(), [&](const flush& f) { return f.y0 < top; }));
  }
  park(d);
  return t;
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

// One click of a road, run by run: the wizard's times (a) and the peer's
// (b) from the release to the first paint and to the last. A click waits on
// something outside the window when a program the wizard started (the
// stand-in) ran during it; the build's click is never still, so its end is
// not waited for.
struct clickRow {
  std::string name;
  bool building = false;
  size_t asked = 0;  // runs in which a program the wizard started ran during the click
  paired first, last;
  paired paints;  // the page's paints from the release until still
  // The wizard's runs of this click that painted the page more than once.
  struct repaint {
    int run = 0;  // from 1
    bool asked = false;
    size_t pagePaints = 0;
    std::vector<flush> paints;  // the footer's own too
  };
  std::vector<repaint> repainted;

  // Whether the click waited on the window's own work alone in every run.
  bool own() const { return !building && asked == 0; }
  std::string waitsOn() const {
    if (building) return "the build";
    if (asked == 0) return "nothing";
    if (asked == first.a.size()) return "stand-in";
    return fmt::format("stand-in {}/{}", asked, first.a.size());
  }
};

struct roadFigures {
  std::string name;
  std::vector<clickRow> clicks;
  paired rss;  // MiB, on Review once the road has been walked
};

class walker {
 public:
  walker(display& d, const standIn& s, windowed& peer, const footer& peerFoot)
      : d(d), s(s), peer(peer), peerFoot(peerFoot) {}

  // One run of the road in a new wizard process: forward to Review, back to
  // Welcome, forward again, one Back let go at once and Next again, Build,
  // the Done page and Start over.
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
    roadFigures& fig = named(walked, r.name);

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
        if (!change(fig, fmt::format("Next {} → {}{}", r.pages[i], r.pages[i + 1], pass ? ", again" : ""), true,
                    held, why))
          return false;
      }
      if (pass == 1) break;
      if (!ready(true)) return fail(why, "Next did not become ready on Review");
      idle(r.name + " " + r.pages[n - 1]);
      for (size_t i = n - 1; i > 0; --i) {
        if (!ready(false)) return fail(why, "Back did not become ready on " + r.pages[i]);
        if (!change(fig, fmt::format("Back {} → {}", r.pages[i], r.pages[i - 1]), false, held, why))
          return false;
      }
    }
    if (!ready(true)) return fail(why, "Next did not become ready on Review, again");
    // Where a player stops to read before the build, with every page of the
    // road visited twice.
    fig.rss.a.push_back(memoryOf(wiz->proc.pid).rss);
    fig.rss.b.push_back(memoryOf(peer.proc.pid).rss);
    // A click let go at once leaves the window no hold to work in. The way
    // back to Review is not timed: it is a visit again, timed above.
    if (!change(fig, fmt::format("Back {} → {}, let go at once", r.pages[n - 1], r.pages[n - 2]), false,
                Clock::duration::zero(), why))
      return false;
    if (!ready(true)) return fail(why, "Next did not become ready on " + r.pages[n - 2]);
    if (!click(d, wiz->win, f.nextX, f.y, f.top, held, true, why))
      return fail(why, "Next back to Review, the wizard: " + why);
    if (!ready(true)) return fail(why, "Build did not become ready on Review");
    if (!change(fig, "Build: Review → Building", true, held, why, false)) return false;
    if (!ready(false, patient(300s))) return fail(why, "the build did not end on the Done page");
    idle(r.name + " Done");
    // Again: a wake-up that comes once after the end (a last tick of the
    // build's clock) shows in the first span only, a timer left running in
    // both.
    idle(r.name + " Done, 2 s later");
    if (!change(fig, "Start over: Done → Welcome", false, held, why)) return false;
    wiz = nullptr;
    return true;
  }

  std::vector<roadFigures> walked;
  figures idles;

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

  // The wizard's click, then the peer's switch by the same button held as
  // long. The end of a click that starts the build is not waited for.
  bool change(roadFigures& fig, const std::string& name, bool next, Clock::duration hold, std::string& why,
              bool settles = true) {
    const double children = childCpuSeconds(wiz->proc.pid);
    auto a = click(d, wiz->win, next ? f.nextX : f.backX, f.y, f.top, hold, settles, why);
    if (!a) return fail(why, name + ", the wizard: " + why);
    // A program the wizard started ran during the click, or still runs.
    const bool asked = childCpuSeconds(wiz->proc.pid) > children || hasChildren(wiz->proc.pid);
    if (tracing()) trace(d, wiz->win, name + (asked ? ", a program ran" : ""), *a);
    if (!d.quiet(peer.win, 150ms, Clock::now() + 10s)) return fail(why, "the peer kept painting");
    auto b = click(d, peer.win, next ? peerFoot.nextX : peerFoot.backX, peerFoot.y, peerFoot.top, hold, true, why);
    if (!b) return fail(why, name + ", the peer: " + why);
    if (tracing()) trace(d, peer.win, name + ", the peer", *b);
    clickRow& row = named(fig.clicks, name);
    row.building = !settles;
    row.asked += asked;
    row.first.a.push_back(a->first);
    row.first.b.push_back(b->first);
    if (a->last) {
      row.last.a.push_back(*a->last);
      row.paints.a.push_back(double(a->pagePaints));
      if (a->pagePaints > 1) row.repainted.push_back({int(row.first.a.size()), asked, a->pagePaints, a->painted});
    }
    row.last.b.push_back(*b->last);
    row.paints.b.push_back(double(b->pagePaints));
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

// What a player is to see of a click, and a window's memory:
// - every click's first paint no later than the peer's (the median of the
//   pair-by-pair ratios at most 1);
// - a click that waits on nothing outside the window still within 12 ms at
//   the median, and within one 60 Hz frame in at least 8 runs of 9;
// - such a click paints the page once, settled, in every run: a second
//   paint is a first frame that was not what the page settled to;
// - at most 48 MiB resident on Review once a road is walked.
constexpr double settleMs = 12, frameMs = 1000.0 / 60, rssMiB = 48;

size_t withinFrame(const std::vector<double>& v) {
  return size_t(std::count_if(v.begin(), v.end(), [](double x) { return x <= frameMs; }));
}

// "yes", or what the row misses.
std::string verdict(const clickRow& r) {
  std::string miss;
  auto add = [&](const std::string& m) { miss += (miss.empty() ? "no: " : "; ") + m; };
  if (const std::vector<double> q = ratios(r.first); !q.empty() && median(q) > 1.0) add("first paint after the peer's");
  if (r.own() && !r.last.a.empty()) {
    if (median(r.last.a) > settleMs) add(fmt::format("still after {:.1f} ms", median(r.last.a)));
    if (withinFrame(r.last.a) * 9 < r.last.a.size() * 8) add("too few runs within a frame");
    if (!r.repainted.empty()) add(fmt::format("painted more than once in {} runs", r.repainted.size()));
  }
  return miss.empty() ? "yes" : miss;
}

void print(const roadFigures& r, int runs) {
  fmt::print("\nThe {} road: ms from the click's release (buttons act on it) to the first paint above the footer "
             "and to the last paint before {:.0f} ms without one; held {:.0f} ms unless let go at once; median "
             "(range) of {} paired runs\n",
             r.name, ms(settledAfter), ms(held), runs);
  auto row = [](auto&&... cells) {
    fmt::print("  {:<38} {:<14} {:<16} {:<16} {:<16} {:<16} {:<16} {:<9} {:<10} {:<10} {}\n", cells...);
  };
  row("click", "waits on", "first: wizard", "first: peer", "wizard/peer", "last: wizard", "last: peer", "in frame",
      "paints: w", "paints: p", "meets the targets");
  for (const clickRow& c : r.clicks)
    row(c.name, c.waitsOn(), spread(c.first.a, 1), spread(c.first.b, 1), spread(ratios(c.first), 2),
        spread(c.last.a, 1), spread(c.last.b, 1),
        c.last.a.empty() ? "-" : fmt::format("{}/{}", withinFrame(c.last.a), c.last.a.size()), spread(c.paints.a, 0),
        spread(c.paints.b, 0), verdict(c));
  row("Rss on Review, MiB", "", spread(r.rss.a, 1), spread(r.rss.b, 1), spread(ratios(r.rss), 2), "", "", "", "", "",
      !r.rss.a.empty() && median(r.rss.a) <= rssMiB ? "yes" : "no");
  // Where a click painted the page more than once, each paint: when after
  // the release, and the rectangle it covered.
  for (const clickRow& c : r.clicks)
    for (const clickRow::repaint& p : c.repainted) {
      std::string list;
      for (const flush& f : p.paints)
        list += fmt::format("{}{:.1f} ms {}×{} at ({}, {})", list.empty() ? "" : "; ", f.at, f.x1 - f.x0,
                            f.y1 - f.y0, f.x0, f.y0);
      fmt::print("  {}: the wizard painted the page {} times in run {}{}: {}\n", c.name, p.pagePaints, p.run,
                 p.asked ? ", a program ran" : "", list);
    }
  std::fflush(stdout);
}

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
  auto peer = open(*d, wrapped({peerProgram().string(), "wizard"}, "WIZARD_BENCH_PEER_WRAP"), displayEnv(*d, {}), 60s, why);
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
  const display::geometry pg = d->where(peer->win);
  fmt::print("\nThe peer: a QStackedWidget wizard of {} × {}, five pages of about forty widgets and one style "
             "sheet. A click waits on the stand-in in the runs where a program the wizard started ran during it, "
             "else on nothing outside the window; the build's end is not waited for. Targets: first paint no later "
             "than the peer's (median ratio ≤ 1); a click that waits on nothing still within {:.0f} ms at the "
             "median and within a frame ({:.1f} ms) in 8 runs of 9; Rss on Review ≤ {:.0f} MiB.\n",
             pg.w, pg.h, settleMs, frameMs, rssMiB);
  double ratio = 0, still = 0, rss = 0;
  for (const roadFigures& r : w.walked) {
    print(r, walkRuns());
    for (const clickRow& c : r.clicks) {
      if (const std::vector<double> q = ratios(c.first); !q.empty()) ratio = std::max(ratio, median(q));
      if (c.own() && !c.last.a.empty()) still = std::max(still, median(c.last.a));
    }
    if (!r.rss.a.empty()) rss = std::max(rss, median(r.rss.a));
  }
  print(fmt::format("The window left alone on each page, nothing running: all threads, over 2 s, {} paired runs",
                    walkRuns()),
        w.idles, 1, false);
  double wakes = 0;
  for (const paired& p : w.idles.rows)
    if (p.name.ends_with("wake-ups/s")) wakes = std::max(wakes, median(p.a));
  state.counters["x_peer_worst"] = ratio;
  state.counters["still_ms_worst"] = still;
  state.counters["rss_mib_most"] = rss;
  state.counters["idle_wakeups_per_s_most"] = wakes;
}
BENCHMARK(WindowWalk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bench
