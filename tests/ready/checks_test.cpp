// The check rows from the host check's answer, and the player's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "ready/checks.h"
#include "ready/sizes.h"

namespace {

// A row as text, one field a line, so a whole list compares as one golden text.
std::string describe(const std::vector<ready::checkRow>& rows) {
  // An empty Detail, Raw, Actions or Err prints no line, so a golden text without such a line also
  // pins that the field is empty. Target keeps its place even when blank: a row for no platform
  // reads "|  |" there.
  std::string s;
  for (const auto& r : rows) {
    // The state goes in as the enum's number. In the goldens 0 stands with a row still being
    // checked, 1 ready, 2 fetched by the build, 3 attention and 4 failed, so reordering rowState
    // changes every golden text here.
    s += "# " + r.Name + " | " + r.Status + " | " + r.Target + " | " + std::to_string(int(r.State)) +
         (r.Open ? " | open" : "") + "\n";
    if (!r.Detail.empty()) s += "detail: " + r.Detail + "\n";
    for (const auto& l : r.Raw) s += "raw: " + l + "\n";
    // Kind and Command are joined by one blank, so the kind "sudo" with the command "sudo apt
    // install nsis" reads "action: sudo sudo apt install nsis".
    for (const auto& a : r.Actions) s += "action: " + a.Kind + " " + a.Command + "\n";
    // This is the error's full text with what was wrapped around it, while Detail holds the
    // player's sentence; the golden can thus show that both are kept.
    if (r.Err) s += "err: " + r.Err->message() + "\n";
  }
  return s;
}

// The rows for the platforms come out in the order of this list, so the order is part of what the
// golden texts compare.
gamecfg::Config config(std::vector<std::string> targets = {"windows", "macos", "steamos"}) {
  gamecfg::Config c;
  c.game.slug = "glidex";
  // The commit is the same as the one in env(). A source row that is not Ready therefore gets that
  // from the answer's lines or from the Env's Dev and Local, not from a differing commit.
  c.release = {"https://example.org/port", "v1.2", "0123456789abcdef0123456789abcdef01234567", false};
  c.targets = std::move(targets);
  return c;
}

// Game is the folder named in the source row's detail. Git becomes a raw line of its own under
// "Build tools", so with this Env that row has one line more than the answer gave it.
ready::Env env() {
  ready::Env e;
  e.Root = "/b";
  e.Game = "/b/src";
  e.UV = "/usr/bin/uv";
  e.Git = "/usr/bin/git";
  e.Commit = "0123456789abcdef0123456789abcdef01234567";
  return e;
}

// An answer as a Linux host's check gives it: a tool missing, one without
// its environment yet, a toolkit behind its pin with a warning, makensis
// needed by the Windows target, low memory, a note.
runner::Doctor answer() {
  runner::Doctor d;
  // Order matters: an indented line belongs to the entry above it, and a warning is placed by what
  // it follows or speaks of. Of the three warnings here one ends up under "Game source", one under
  // "This computer" and one under "Notes". The "python:" line shows up in no row.
  d.Lines = {
      "uv:         0.6.3 (/usr/bin/uv)",
      "cmake:      missing (the build fetches it)",
      "ninja:      1.11.1 (/usr/bin/ninja)",
      "tools py:   no environment yet",
      "toolkit:    v3.1 at 89ab12 (pinned v3.2)",
      "warning:    the toolkit checkout is behind its pin",
      "llvm-mingw: 20240619 (/opt/llvm-mingw)",
      "makensis:   missing",
      "  install it with: sudo apt install nsis",
      "cli:        v0.9.2 (the pin)",
      "lock:       in sync",
      "memory:     16.0 GB (3.1 GB free)",
      "cores:      8",
      "disk:       120.5 GB free at /b",
      "build jobs: 1",
      "warning: memory is low: 3.1 GB free",
      "warning: ccache is not installed; rebuilds take longer",
      "python:     3.12.3",
  };
  // An empty list means the target can be built on this computer, as for steamos here. That
  // differs from a target left out of the map, which the rows report as no target of this game.
  d.Blockers = {
      {"windows", {"makensis: sudo apt install nsis"}},
      {"macos", {"a Mac app needs a macOS host (this is linux)"}},
      {"steamos", {}},
  };
  // A problem that ends in ".xbe" is about the player's game files, not the tools, and no row of
  // the golden text mentions it.
  d.Problems = {"missing default.xbe"};
  // The sentences of the "This computer" row are made from these numbers, not from the text lines
  // above, which are only shown raw. Sizes are counted in units of 10^9 bytes: 120'500'000'000
  // reads "120.5 GB".
  runner::Resources r;
  r.Cores = 8;
  r.MemTotal = 16'000'000'000;
  r.MemAvailable = 3'100'000'000;
  r.DiskFree = 120'500'000'000;
  r.DiskNeed = 40'000'000'000;
  r.Jobs = 1;
  // The same warning is in the lines as well. The line stays as raw text, while this copy is
  // turned into the paragraph that starts "Little memory is free".
  r.Warnings = {"memory is low: 3.1 GB free"};
  d.Resources = r;
  return d;
}

TEST(CheckRows, ARealisticAnswer) {
  // The fixed order of the rows is tools, source, one row per target, computer, notes. The tools'
  // detail names cmake and Python but not makensis, although its raw line says missing: the
  // Windows row already asks the player for it, and the build does not fetch it there.
  EXPECT_EQ(describe(ready::checkRows(config(), env(), answer(), std::nullopt, false)),
            R"(# Build tools | Fetched when the build starts |  | 2
detail: The build fetches these itself: cmake, Python for the tools.
raw: uv:         0.6.3 (/usr/bin/uv)
raw: cmake:      missing (the build fetches it)
raw: ninja:      1.11.1 (/usr/bin/ninja)
raw: tools py:   no environment yet
raw: toolkit:    v3.1 at 89ab12 (pinned v3.2)
raw: llvm-mingw: 20240619 (/opt/llvm-mingw)
raw: makensis:   missing
raw:   install it with: sudo apt install nsis
raw: git:        /usr/bin/git
# Game source | Not at the release's version |  | 3
detail: https://example.org/port v1.2 in /b/src
raw: warning:    the toolkit checkout is behind its pin
raw: cli:        v0.9.2 (the pin)
raw: lock:       in sync
# Build for Windows | Needs something first | windows | 3
detail: Making a Windows setup program needs NSIS (makensis). Run this in a terminal (it asks for your password there): sudo apt install nsis
action: sudo sudo apt install nsis
# Build for macOS | Needs something first | macos | 3
detail: A Mac app can only be built on a Mac. Pick another platform, or run this wizard on a Mac.
# Build for Steam Deck or Linux | Can be built on this computer | steamos | 1
# This computer | Short of memory or disk space |  | 3
detail: Memory: 16.0 GB (3.1 GB free now). Cores: 8. Disk: 120.5 GB free. The build will compile one file at a time.

Little memory is free, so the build compiles one file at a time and takes longer. Closing other programs (a browser, a game) lets it go faster.
raw: memory:     16.0 GB (3.1 GB free)
raw: cores:      8
raw: disk:       120.5 GB free at /b
raw: build jobs: 1
raw: warning: memory is low: 3.1 GB free
# Notes | Worth knowing |  | 3
raw: warning: ccache is not installed; rebuilds take longer
)");
}

TEST(CheckRows, FailedOrNotYetAnswered) {
  // An error, even with an answer, gives the one failure row; a NeedError's
  // action comes with it when it has a kind.
  const base::Error need =
      base::wrap("getting ready", ready::NeedError::make("Install Apple's tools first.", {"clt", "xcode-select --install"}));
  // Detail and the action come from the NeedError inside the wrapping, so "getting ready: " is
  // seen only in the err line. The full answer passed along leaves no trace in the rows.
  EXPECT_EQ(describe(ready::checkRows(config(), env(), answer(), need, false)),
            "# Getting ready | Could not finish |  | 4 | open\n"
            "detail: Install Apple's tools first.\n"
            "action: clt xcode-select --install\n"
            "err: getting ready: Install Apple's tools first.\n");
  const base::Error plain("git clone: network unreachable");
  // An action without a kind would give the player a button that does nothing known, so an empty
  // one leaves Actions empty.
  auto rows = ready::checkRows(config(), std::nullopt, std::nullopt, ready::NeedError::make("No git.", {}), false);
  // The check has to stop the test here, since the next line reads rows[0] and an empty vector has
  // none.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].Actions.empty());
  // An error of no special type gets one fixed sentence. Its own text, such as "network
  // unreachable", is not put in Detail.
  rows = ready::checkRows(config(), std::nullopt, std::nullopt, plain, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Detail, "Something went wrong while getting ready.");
  EXPECT_TRUE(rows[0].hasDetail());

  // While checking: the two rows and one per target, nothing else.
  EXPECT_EQ(describe(ready::checkRows(config({"windows", "steamos"}), env(), std::nullopt, std::nullopt, false)),
            "# Build tools | Checking\u2026 |  | 0\n"
            "# Game source | Checking\u2026 |  | 0\n"
            "# Build for Windows | Checking\u2026 | windows | 0\n"
            "# Build for Steam Deck or Linux | Checking\u2026 | steamos | 0\n");
  // Without targets the tools and source rows remain. A row still being checked has nothing to
  // unfold, unlike the failure row above.
  rows = ready::checkRows(config({}), std::nullopt, std::nullopt, std::nullopt, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rows[0].hasDetail() || rows[1].hasDetail());
}

TEST(CheckRows, WhereLinesGo) {
  struct lineCase {
    std::string name;
    std::vector<std::string> lines;
    std::map<std::string, std::vector<std::string>> blockers;
    std::vector<std::string> problems;
    std::string want;  // the rows but the platform rows: name, status, lines behind it (the Env's git among them), detail
  };
  // Platform rows are the ones with a Target, and they are dropped so that each case shows only
  // where the lines went. Raw is reduced to its size, which is enough to tell a line that moved to
  // another row.
  auto brief = [](const std::vector<ready::checkRow>& rows) {
    std::string s;
    for (const auto& r : rows)
      if (r.Target.empty()) s += r.Name + ": " + r.Status + " (" + std::to_string(r.Raw.size()) + ") " + r.Detail + "\n";
    return s;
  };
  // The counts include the Env's git line. In the first two cases "(2)" is makensis and git; only
  // the blocker decides whether the tool is left to the player or fetched. In the third,
  // default.xbe is set aside and "toolkit not fetched" alone changes the status, while the detail
  // stays as it was. In the fourth, just the first warning after the cli line goes with it, giving
  // "(2)"; the next lands in Notes. In the last, the stray line is counted in no row: one is git,
  // the other the lock.
  const std::vector<lineCase> cases = {
      {"makensis missing is left to the platform row that names it",
       {"makensis: missing"},
       {{"windows", {"makensis: brew install makensis"}}},
       {},
       "Build tools: Ready (2) Every build tool is in place.\nGame source: Ready (0) https://example.org/port v1.2 in /b/src\n"},
      {"makensis missing is fetched when no platform names it",
       {"makensis: missing"},
       {{"windows", {}}},
       {},
       "Build tools: Fetched when the build starts (2) The build fetches these itself: makensis.\n"
       "Game source: Ready (0) https://example.org/port v1.2 in /b/src\n"},
      {"a problem outside the game files means something is still fetched",
       {"uv: 0.6.3"},
       {{"windows", {}}},
       {"default.xbe", "toolkit not fetched"},
       "Build tools: Fetched when the build starts (2) Every build tool is in place.\n"
       "Game source: Ready (0) https://example.org/port v1.2 in /b/src\n"},
      {"a cli off its pin, and a warning after it",
       {"cli: v0.9.1, not the pin v0.9.2", "warning: refresh it", "warning: unrelated"},
       {{"windows", {}}},
       {},
       "Build tools: Ready (1) Every build tool is in place.\n"
       "Game source: Not at the release's version (2) https://example.org/port v1.2 in /b/src\n"
       "Notes: Worth knowing (1) \n"},
      {"a failed lock; a continuation line first is an entry of its own",
       {"  stray continuation", "lock: failed to resolve"},
       {{"windows", {}}},
       {},
       "Build tools: Ready (1) Every build tool is in place.\n"
       "Game source: Not at the release's version (1) https://example.org/port v1.2 in /b/src\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runner::Doctor d;
    d.Lines = c.lines;
    d.Blockers = c.blockers;
    d.Problems = c.problems;
    // The answer has no Resources and the config one target, so the rows left after brief are the
    // tools, the source and, if a line found no other place, the notes.
    EXPECT_EQ(brief(ready::checkRows(config({"windows"}), env(), d, std::nullopt, false)), c.want);
  }

  // A target the answer does not name cannot be built; no resources, no
  // "This computer" row.
  runner::Doctor d;
  // steamos is in the config below but not in this map, which is the case under test.
  d.Blockers = {{"windows", {}}};
  auto rows = ready::checkRows(config({"windows", "steamos"}), std::nullopt, d, std::nullopt, false);
  // Two fixed rows and two platforms make four, so rows[3] is steamos, the second target, and
  // rows[1] the game source.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].Detail, "not a target of this game");
  EXPECT_EQ(rows[3].State, ready::rowState::attention);
  EXPECT_EQ(rows[1].Detail, "") << "no Env, no source text";
}

TEST(CheckRows, TheGameSourceFromTheEnv) {
  runner::Doctor d;
  d.Blockers = {{"windows", {}}};
  // With the plain Env this line alone gives "Not at the release's version". The two cases show
  // how a developer's checkout adds to that status and a local source replaces it.
  d.Lines = {"cli: v0.9.1, not the pin v0.9.2"};
  ready::Env dev = env();
  dev.Dev = true;
  // In developer mode the sources are used where they are, so the detail names this path and no
  // clone.
  dev.Game = "/home/dev/port";
  ready::Env local = env();
  // The detail needs both places: this path is where the source comes from, and Game, still
  // /b/src, is where it is cloned. The commit is cut to twelve digits, and the name "feature" is
  // not shown.
  local.Local = repo::Local{"/home/dev/port", "feature", false};
  struct envCase {
    ready::Env e;
    std::string status, detail;
  };
  for (const auto& c : std::vector<envCase>{
           {dev, "Not at the release's version (developer mode)", "/home/dev/port, as it is (developer mode)"},
           {local, "A local source, not a release",
            "/home/dev/port at 0123456789ab, cloned into /b/src (local source)"},
       }) {
    auto rows = ready::checkRows(config({"windows"}), c.e, d, std::nullopt, false);
    EXPECT_EQ(rows[1].Status, c.status);
    EXPECT_EQ(rows[1].Detail, c.detail);
    EXPECT_EQ(rows[1].State, ready::rowState::attention);
  }
}

TEST(ComputerRow, SentencesAndWarnings) {
  runner::Resources r;
  // Every other number is left at its default, and the row must say "unknown" for it rather than
  // show a zero. Missing numbers alone do not ask for attention: the state stays ready.
  r.Jobs = 8;
  auto row = ready::computerRow(r, {});
  EXPECT_EQ(row.Detail,
            "Memory: unknown (unknown free now). Cores: unknown. Disk: unknown free. The build will compile 8 files at "
            "a time.");
  EXPECT_EQ(row.State, ready::rowState::ready);
  EXPECT_EQ(row.Status, "Enough memory and disk space");
  // Zero jobs reads the same as one. The sentence has a singular form for both, so the player
  // never sees "0 files at a time".
  r.Jobs = 0;
  EXPECT_TRUE(base::endsWith(ready::computerRow(r, {}).Detail, "The build will compile one file at a time."));

  r.DiskFree = 9'000'000'000;
  // The first two warnings are replaced by sentences for players and the third, which has no such
  // sentence, is passed on word for word. Each becomes a paragraph after a blank line, in this
  // order. DiskNeed is not set, so the text says "unknown" although the warning names 40 GB:
  // numbers are taken from the fields.
  r.Warnings = {"disk: 9.0 GB free, 40 GB needed", "generate needs about 6 GB of memory", "swap is off"};
  // The second argument only fills Raw. Its "build jobs: 0" has no part in the Detail, which goes
  // by r.Jobs.
  row = ready::computerRow(r, ready::parseLines({"disk: 9.0 GB", "build jobs: 0"}));
  EXPECT_EQ(row.State, ready::rowState::attention);
  EXPECT_EQ(row.Status, "Short of memory or disk space");
  EXPECT_EQ(row.Raw, (std::vector<std::string>{"disk: 9.0 GB", "build jobs: 0"}));
  EXPECT_EQ(row.Detail,
            "Memory: unknown (unknown free now). Cores: unknown. Disk: 9.0 GB free. The build will compile one file at "
            "a time.\n\n"
            "The build folder's disk has 9.0 GB free and the build needs about unknown. Free some space before you "
            "start: the build stops if there is not enough.\n\n"
            "One step of the build needs a lot of memory on its own. Close other programs before you start, or the "
            "computer may slow down a lot.\n\n"
            "swap is off");
}

TEST(PlainBlocker, PlayersWords) {
  struct blockerCase {
    std::string blocker;
    // Whether Homebrew is installed. It decides if the button can install the packages or must
    // first bring up Homebrew's own installer.
    bool brew;
    std::string want;
  };
  const std::string nsis = "Making a Windows setup program needs NSIS (makensis). ";
  // The command is found inside the blocker, so "run xcode-select --install first" counts, as does
  // a second blank after "makensis:". Package names are split at blanks and joined again: "sdl2
  // libpng  " gives "sdl2, libpng". With no package named, or for a tool without a sentence of its
  // own, the blocker comes back unchanged. Only a makensis command run with sudo speaks of a
  // password in a terminal the player opens.
  const std::vector<blockerCase> cases = {
      {"run xcode-select --install first", false,
       "Apple's Command Line Tools are not installed. They bring git and the compiler. The button opens Apple's "
       "installer; it takes a few minutes, and this page checks again when it is done."},
      {"Homebrew: brew install sdl2 libpng  ", true,
       "Some libraries from Homebrew are missing: sdl2, libpng. The button installs them; no password is needed."},
      {"Homebrew: brew install sdl2 libpng", false,
       "The build needs a few libraries from Homebrew, which is not installed. The button opens Homebrew's installer "
       "in Terminal, where it asks for your password."},
      {"Homebrew: brew install", true, "Homebrew: brew install"},
      {"makensis: brew install makensis", false,
       nsis + "It comes from Homebrew, which is not installed yet: the button opens Homebrew's installer in Terminal, "
              "where it asks for your password. Then this page offers NSIS."},
      {"makensis:  brew install makensis", true, nsis + "The button installs it."},
      {"makensis: sudo dnf install mingw32-nsis", false,
       nsis + "Run this in a terminal (it asks for your password there): sudo dnf install mingw32-nsis"},
      {"makensis: podman run nsis", false, nsis + "On this system it runs in a container: podman run nsis"},
      {"macos: needs a macOS host", false,
       "A Mac app can only be built on a Mac. Pick another platform, or run this wizard on a Mac."},
      {"llvm-mingw: missing", true, "llvm-mingw: missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::plainBlocker(c.blocker, c.brew), c.want) << c.blocker;
}

TEST(PlainPrepare, PlayersWords) {
  struct prepareCase {
    base::Error err;
    std::string want;
  };
  // The type of the error is found through any wrapping, and a type without a sentence falls back
  // to the fixed one. Sizes for the player count 2^30 bytes to the GB: 3 << 29 is 1.5 times 2^30,
  // so "1.5 GB". The same 15 << 30 bytes are 16'106'127'360, which the log's text below gives as
  // "16.1 GB".
  const std::vector<prepareCase> cases = {
      {base::wrap("getting ready", ready::SpaceError::make(uint64_t(3) << 29, uint64_t(15) << 30)),
       "The build folder's disk has 1.5 GB free and this needs about 15.0 GB. Free some space, or pick another build "
       "folder on the Welcome page."},
      {ready::OverlapError::make("C:\\Games\\Velocitune\\build", "C:\\Games\\Velocitune"),
       "The build folder C:\\Games\\Velocitune\\build and the game's saves folder C:\\Games\\Velocitune overlap. Pick "
       "another build folder on the Welcome page, so your saves stay apart from the build."},
      {base::wrap("outer", ready::NeedError::make("Install git first.")), "Install git first."},
      {base::Error("git clone: network unreachable"), "Something went wrong while getting ready."},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::plainPrepare(c.err), c.want) << c.err.message();
  // The log's own text counts 10^9 bytes to the GB.
  EXPECT_EQ(ready::SpaceError::make(0, uint64_t(15) << 30).message(),
            "the build folder's disk has 0.0 GB free; the build needs about 16.1 GB: free some space or pick another "
            "folder");
}

TEST(CheckTexts, SmallPieces) {
  // Below 10^9 bytes the size is in whole MB, rounded, and the unit is chosen before rounding;
  // that is why 999'999'999 gives "1000 MB" and not "1.0 GB". The result is at least 1 MB, for
  // zero and negative sizes too.
  for (const auto& [bytes, want] : std::vector<std::pair<int64_t, std::string>>{
           {999'999'999, "1000 MB"},
           {1'000'000'000, "1.0 GB"},
           {1, "1 MB"},
           {0, "1 MB"},
           {-5, "1 MB"},
           {1'499'999, "1 MB"},
           {1'500'000, "2 MB"},
           {1'234'567'890, "1.2 GB"}})
    EXPECT_EQ(ready::sizeText(bytes), want) << bytes;

  // The word "missing" counts anywhere in the value and in any case. "no" counts only as a word of
  // its own at the start, so "no venv" is missing while "none" and "nothing" are not.
  for (const auto& [value, want] : std::vector<std::pair<std::string, bool>>{{"Missing", true},
                                                                             {"no venv", true},
                                                                             {"none", false},
                                                                             {"3.28 (cmake missing parts)", true},
                                                                             {"1.11.1", false},
                                                                             {"nothing", false}})
    EXPECT_EQ(ready::isMissing(value), want) << value;

  // Four lines make three entries. The first is indented but has nothing above it to continue, so
  // it starts an entry; the tab line joins "key". The key ends at the first colon, and later
  // colons stay in the value. Key and Value are trimmed, while Raw keeps the lines as they came.
  auto l = ready::parseLines({"  first", "key : value: more ", "\tcont", "bare line"});
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].Key, "first");
  EXPECT_EQ(l[1].Key, "key");
  EXPECT_EQ(l[1].Value, "value: more");
  EXPECT_EQ(l[1].Raw, (std::vector<std::string>{"key : value: more ", "\tcont"}));
  EXPECT_EQ(l[2].Key, "bare line");
  EXPECT_EQ(l[2].Value, "");

  // The name may sit inside a longer word; no word boundary is asked for.
  EXPECT_TRUE(ready::mentions({"a", "xmakensisx"}, "makensis"));
  EXPECT_FALSE(ready::mentions({}, "makensis"));
  // A target without a title is shown by its own id.
  EXPECT_EQ(ready::targetName("switch"), "switch");
  // Every target a game config may list has its title, and the rows name
  // a platform by that one table.
  EXPECT_EQ(ready::buildTitles().size(), gamecfg::knownTargets().size());
  // With the sizes equal, finding each known target in the table also shows that the table has no
  // title for an unknown one.
  for (const std::string& t : gamecfg::knownTargets()) {
    // at() throws on a missing key, so the test stops here first and names the target.
    ASSERT_EQ(ready::buildTitles().count(t), 1u) << t;
    EXPECT_EQ(ready::targetName(t), ready::buildTitles().at(t));
  }
  // Only the end of the text counts, so "c.xbe.bak" is left out, and the order is kept.
  EXPECT_EQ(ready::dumpProblems({"a.xbe", "b", "c.xbe.bak", "d.xbe"}), (std::vector<std::string>{"a.xbe", "d.xbe"}));
  EXPECT_DOUBLE_EQ(ready::gib(uint64_t(15) << 30), 15.0);

  EXPECT_EQ(ready::lookOf(ready::rowState::checking).spins, true);
  // The fetched state is the one whose icon has another colour than its text, which is why the two
  // are compared apart.
  for (const auto& [state, color, icon, iconColor] :
       std::vector<std::tuple<ready::rowState, std::string, std::string, std::string>>{
           {ready::rowState::ready, "success", "confirm", "success"},
           {ready::rowState::fetched, "placeholder", "info", "primary"},
           {ready::rowState::attention, "warning", "warning", "warning"},
           {ready::rowState::failed, "error", "error", "error"}}) {
    ready::stateLook look = ready::lookOf(state);
    EXPECT_EQ(look.color, color);
    EXPECT_EQ(look.icon, icon);
    EXPECT_EQ(look.iconColor, iconColor);
    EXPECT_FALSE(look.spins);
  }
}

}  // namespace
