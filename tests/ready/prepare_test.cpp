// Getting ready with fakes in place of the outside calls: the order of its
// steps, its refusals, its progress lines and its step totals.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../fixtures/tempdir.h"
#include "base/files.h"
#include "base/text.h"
#include "ready/prepare.h"

namespace fs = std::filesystem;

namespace {

// Forty hex digits, of which the progress lines show the first seven: kCommit reads as 0123456 and
// kOld as fedcba9. They begin differently so that a "moved from" line can't pass with the two
// commits swapped.
const std::string kCommit = "0123456789abcdef0123456789abcdef01234567";
const std::string kOld = "fedcba9876543210fedcba9876543210fedcba98";

// The url is built from f.name and not from the parameter, because name has been moved from by
// then. An empty host list, the default, makes the download count for every host.
gamecfg::Fetch extra(std::string name, std::string dest, std::vector<std::string> hosts = {}) {
  gamecfg::Fetch f;
  f.name = std::move(name);
  f.url = "https://example.org/" + f.name + ".zip";
  f.sha256 = "ab";
  f.dest = std::move(dest);
  f.hosts = std::move(hosts);
  return f;
}

// Two extra downloads, one of them for macOS only, so a Windows host gets one and a macOS host
// two. Tests change their own copy, as this returns a fresh config on each call.
gamecfg::Config config() {
  gamecfg::Config c;
  c.game.slug = "glidex";
  c.release = {"https://example.org/port", "v1.2", kCommit, false};
  c.targets = {"windows", "steamos"};
  c.fetch = {extra("textures", "assets/tex"), extra("mac-only", "assets/mac", {"macos"})};
  return c;
}

// The gaps matter as much as the entries. MinGit is pinned for Windows alone, and uv has no
// linux-arm64 entry, which the case "no uv pinned for this host" relies on for its refusal.
fetch::Pins pins() {
  fetch::Pins p;
  p.uv.version = "0.13.1";
  p.uv.assets["windows-amd64"] = {"https://example.org/uv-win.zip", "aa", 10};
  p.uv.assets["linux-amd64"] = {"https://example.org/uv-linux.tar.gz", "bb", 10};
  p.mingit.version = "2.56.0.windows.2";
  p.mingit.assets["windows-amd64"] = {"https://example.org/mingit.zip", "cc", 10};
  return p;
}

// Makes the parent folders first, since an ofstream creates none. The stream is a temporary and
// closes at the end of its statement, so the file is complete on return.
void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// The world outside getting ready, as the test wants it; every call it
// gets is noted in `events`, with the progress lines and steps.
struct world {
  // Declared before root, which is built from it: members are initialised in the order of their
  // declaration.
  testfs::TempDir tmp{"ready-prepare"};
  fs::path root = tmp.dir / "Build";
  std::vector<std::string> events;
  // An empty path in uv or git means that the tool is not on the search path. Only the text of
  // these paths is handed on, so nothing needs to exist there.
  fs::path uv = "/opt/bin/uv";
  fs::path git = "/usr/bin/git";
  // Empty unless a test sets it. The overlap tests put the saves folder here and the fake
  // expandData hands it back.
  fs::path data;
  // 100 GiB, well over the 15 GiB the build asks for. The cast comes before the shift, as 100 <<
  // 30 does not fit a 32-bit int. Being a Result, it can also hold an error, to play a failed
  // look-up.
  base::Result<uint64_t> free = uint64_t(100) << 30;
  // False makes the fake MinGit archive unpack without its cmd/git.exe.
  bool gitInArchive = true;
  // The commit the clone ends at, then the one it was at before. An empty second value reads as
  // "cloned at", the same commit twice as "already at", and two different ones as "moved from ...
  // to ...".
  repo::Ensured ensured{kCommit, ""};
  std::string gitStderr;  // what the fake clone writes to git's error log

  // Paths in events read ROOT for the build folder.
  std::string rel(const fs::path& p) const { return rooted(base::pathText(p)); }
  // Replaces each occurrence, as one line may name the folder twice. The loop ends because ROOT
  // does not contain the folder's path. The root must not be empty: an empty text is found at 0
  // every time and the loop would never end.
  std::string rooted(std::string s) const {
    const std::string r = base::pathText(root);
    for (size_t at; (at = s.find(r)) != std::string::npos;) s.replace(at, r.size(), "ROOT");
    return s;
  }

  // The lambdas hold a pointer to this world and read its fields when they are called, not when
  // they are made. Fields may therefore be changed after calls(), but the world must outlive the
  // result and stay where it is.
  ready::outside calls() {
    ready::outside c;
    // Ignores the text it is given, so the folder configured for a host decides only whether there
    // is a data folder, and `data` decides which one.
    c.expandData = [this](std::string_view) { return data; };
    c.uvOnPath = [this](const base::Scope&) { return uv; };
    c.lookPath = [this](std::string_view name) { return name == "git" ? git : fs::path(); };
    // Stands in for download and unpacking: it notes the url and the target, then lays out files
    // according to the target's last name, uv or git. Checksum and size are not looked at.
    c.install = [this](const base::Scope&, base::http::Client&, std::string_view url, std::string_view,
                       int64_t, const fetch::Progress& p, const fs::path& target) -> base::Status {
      events.push_back("install " + std::string(url) + " -> " + rel(target));
      if (target.filename() == "uv") {
        // Both program names are laid out, one level down, whatever the host. The code being
        // tested has to look inside the folder and choose by host: uv.exe on Windows, uv
        // elsewhere.
        touch(target / "uv-x86_64" / "uv.exe");
        touch(target / "uv-x86_64" / "uv");
      }
      if (target.filename() == "git") {
        // Written in either case, so an archive without cmd/git.exe is still a filled folder and
        // not an empty one.
        touch(target / "etc" / "gitconfig");
        if (gitInArchive) touch(target / "cmd" / "git.exe");
      }
      // One report with all 10 of 10 bytes done. It gives the line "uv: 100% of 0.0 MB", since 10
      // bytes round to 0.0.
      p(10, 10);
      return {};
    };
    // A fixed environment instead of the test machine's own, so the PATH built from it can be
    // compared as a whole text.
    c.environ = [] { return std::vector<std::string>{"PATH=/usr/bin", "HOME=/home/p"}; };
    c.free = [this](const fs::path& p) {
      // Noted before the answer is given, so a refusal for lack of space still shows "free ROOT"
      // as its last event.
      events.push_back("free " + rel(p));
      return free;
    };
    // Makes no clone. It notes the source, tag, folder and git program it was asked for and
    // answers with `ensured`. A local source, when there is one, shows its URL in place of the
    // release's address.
    c.ensure = [this](const repo::Git& g, const base::Scope&, std::string_view address, std::string_view tag,
                      std::string_view, const std::optional<repo::Local>& local,
                      const fs::path& folder) -> base::Result<repo::Ensured> {
      events.push_back("ensure " + (local ? local->URL() : std::string(address)) + " " + std::string(tag) + " " +
                       rel(folder) + " with " + rooted(g.Bin));
      // Sent before the answer, as git would write while it works. The indented lines therefore
      // stand between the "ensure" event and the "game:" line.
      if (!gitStderr.empty()) g.ErrLog(gitStderr);
      return ensured;
    };
    c.entry = [this](const base::Scope&, base::http::Client&, const fs::path& clone, const fetch::Progress&,
                     const gamecfg::Fetch& f) -> base::Status {
      // Holds no destination; that is covered by the "fetch: ... into ..." line said just before
      // it.
      events.push_back("entry " + f.name + " in " + rel(clone));
      return {};
    };
    c.doctor = [this](const runner::Runner&, const base::Scope&, const runner::ErrorSink&)
        -> base::Result<runner::Doctor> {
      events.push_back("doctor");
      return runner::Doctor{};
    };
    return c;
  }

  // Runs getting ready with this world's fakes and puts its lines and steps into the same list as
  // the calls. One list is what lets a test see how they interleave, for example that "step 3/4"
  // comes after the clone is reported.
  base::Result<ready::Env> prepare(const gamecfg::Config& cfg, const hostinfo::Host& host, const fs::path& dev = {},
                                   const std::optional<repo::Local>& local = std::nullopt) {
    ready::Say say = [this](const std::string& l) { events.push_back(rooted(l)); };
    ready::Step step = [this](int64_t done, int64_t total) {
      events.push_back("step " + std::to_string(done) + "/" + std::to_string(total));
    };
    return ready::Prepare(base::Scope(), cfg, pins(), root, dev, local, say, step, calls(), host);
  }
};

// One run and all it should leave behind. The events are compared for refused runs too, where they
// show how far the run got before it stopped.
struct prepareCase {
  std::string name;
  // Changes a fresh world and config before the run; null leaves both at their defaults.
  std::function<void(world&, gamecfg::Config&)> setup;
  hostinfo::Host host;
  std::string dev;                   // a developer checkout
  std::optional<repo::Local> local;  // a local source
  std::vector<std::string> events;
  std::string err;  // the error's text; empty for success
};

// The total is three (uv, git and the game) plus the downloads for this host: 3 + 1 = 4 on Windows
// with the default config, 3 + 2 = 5 for macOS. It is fixed from the first step on, so a run
// refused after step 2 has already said 2/4.
TEST(Prepare, StepsInOrder) {
  // Used by the case of a private game. Its branch, feature, appears in the "game:" line where the
  // release's tag would stand.
  const repo::Local local{"/home/dev/port", "feature", false};
  const std::vector<prepareCase> cases = {
      {"the release, tools on the search path",
       nullptr,
       hostinfo::windowsHost,
       "",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/4", "git: /usr/bin/git", "step 2/4", "free ROOT",
        "game: https://example.org/port v1.2 into ROOT/src",
        "ensure https://example.org/port v1.2 ROOT/src with /usr/bin/git", "game: cloned at 0123456",
        "step 3/4", "fetch: textures into assets/tex", "entry textures in ROOT/src", "step 4/4"},
       ""},
      {"tools installed from their pins, on Windows",
       [](world& w, gamecfg::Config& c) {
         // With both tools missing, each is installed under ROOT/tools and found there before its
         // step is counted, so the install and progress lines come ahead of "step 1/3" and "step
         // 2/3".
         w.uv.clear();
         w.git.clear();
         // Without downloads the total falls to 3 and the expected list ends at the clone.
         c.fetch.clear();
       },
       hostinfo::windowsHost,
       "",
       std::nullopt,
       {"uv: 0.13.1 from https://example.org/uv-win.zip",
        "install https://example.org/uv-win.zip -> ROOT/tools/uv", "  uv: 100% of 0.0 MB",
        "uv: ROOT/tools/uv/uv-x86_64/uv.exe", "step 1/3",
        "git: MinGit 2.56.0.windows.2 from https://example.org/mingit.zip",
        "install https://example.org/mingit.zip -> ROOT/tools/git", "  MinGit: 100% of 0.0 MB",
        "git: ROOT/tools/git/cmd/git.exe", "step 2/3", "free ROOT",
        "game: https://example.org/port v1.2 into ROOT/src",
        "ensure https://example.org/port v1.2 ROOT/src with ROOT/tools/git/cmd/git.exe",
        "game: cloned at 0123456", "step 3/3"},
       ""},
      {"uv from its pin elsewhere: no .exe, and the extra downloads of this host",
       [](world& w, gamecfg::Config&) { w.uv.clear(); },
       hostinfo::Host{.target = "macos", .pinsKey = "linux-amd64", .fetchHost = "macos"},
       "",
       std::nullopt,
       {"uv: 0.13.1 from https://example.org/uv-linux.tar.gz",
        "install https://example.org/uv-linux.tar.gz -> ROOT/tools/uv", "  uv: 100% of 0.0 MB",
        "uv: ROOT/tools/uv/uv-x86_64/uv", "step 1/5", "git: /usr/bin/git", "step 2/5", "free ROOT",
        "game: https://example.org/port v1.2 into ROOT/src",
        "ensure https://example.org/port v1.2 ROOT/src with /usr/bin/git", "game: cloned at 0123456",
        "step 3/5", "fetch: textures into assets/tex", "entry textures in ROOT/src", "step 4/5",
        "fetch: mac-only into assets/mac", "entry mac-only in ROOT/src", "step 5/5"},
       ""},
      {"the developer road: no space test, no clone, no downloads, three steps",
       nullptr,
       hostinfo::windowsHost,
       "/home/dev/port",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/3", "git: /usr/bin/git", "step 2/3",
        "game: /home/dev/port (developer mode: the checkout as it is)", "step 3/3"},
       ""},
      {"an existing clone already at the pin, git's error output said indented",
       [](world& w, gamecfg::Config& c) {
         // The same commit before and after: the clone was there and did not have to move. ensure
         // is still called, for it is what finds this out.
         w.ensured = {kCommit, kCommit};
         // Four things in one text: a line ending in \r\n loses its \r, a plain \n splits, an
         // empty line is left out, and the last line is said although no line break closes it.
         w.gitStderr = "warning: one\r\nhint: two\n\nthe last, unended";
         c.fetch.clear();
       },
       hostinfo::windowsHost,
       "",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/3", "git: /usr/bin/git", "step 2/3", "free ROOT",
        "game: https://example.org/port v1.2 into ROOT/src",
        "ensure https://example.org/port v1.2 ROOT/src with /usr/bin/git", "  warning: one", "  hint: two",
        "  the last, unended", "game: already at 0123456", "step 3/3"},
       ""},
      {"a clone moved to the pin",
       [](world& w, gamecfg::Config& c) {
         // Different commits before and after make this a move, and the line names both: from
         // fedcba9 to 0123456.
         w.ensured = {kCommit, kOld};
         c.fetch.clear();
       },
       hostinfo::windowsHost,
       "",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/3", "git: /usr/bin/git", "step 2/3", "free ROOT",
        "game: https://example.org/port v1.2 into ROOT/src",
        "ensure https://example.org/port v1.2 ROOT/src with /usr/bin/git",
        "game: moved from fedcba9 to 0123456; the build folder is kept", "step 3/3"},
       ""},
      {"a local source is cloned, also for a private game without a tag",
       [](world&, gamecfg::Config& c) {
         // The same private game is refused further down when it has no local source. Here the
         // source takes the place of address and tag. The tag that reaches ensure is empty, hence
         // the two spaces in the expected "ensure" event.
         c.private_ = true;
         c.release = {"", "", "", true};
         c.fetch.clear();
       },
       hostinfo::windowsHost,
       "",
       local,
       {"uv: /opt/bin/uv", "step 1/3", "git: /usr/bin/git", "step 2/3", "free ROOT",
        "game: /home/dev/port feature into ROOT/src (local source)",
        "ensure file:///home/dev/port  ROOT/src with /usr/bin/git", "game: cloned at 0123456", "step 3/3"},
       ""},
      {"15 GiB free exactly is enough",
       [](world& w, gamecfg::Config& c) {
         // The limit itself, 15 × 1,073,741,824 = 16,106,127,360 bytes, passes. The case below it
         // by one byte is refused, so the two together pin the comparison to "less than".
         w.free = uint64_t(15) << 30;
         c.fetch.clear();
       },
       hostinfo::windowsHost,
       "",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/3", "git: /usr/bin/git", "step 2/3", "free ROOT",
        "game: https://example.org/port v1.2 into ROOT/src",
        "ensure https://example.org/port v1.2 ROOT/src with /usr/bin/git", "game: cloned at 0123456", "step 3/3"},
       ""},
      {"a free-space look-up that fails skips the test",
       [](world& w, gamecfg::Config& c) {
         // An unknown amount of free space must not block a build. The error is neither returned
         // nor said: the events are those of an ordinary run.
         w.free = base::fail("statfs: no such device");
         c.fetch.clear();
       },
       hostinfo::windowsHost,
       "",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/3", "git: /usr/bin/git", "step 2/3", "free ROOT",
        "game: https://example.org/port v1.2 into ROOT/src",
        "ensure https://example.org/port v1.2 ROOT/src with /usr/bin/git", "game: cloned at 0123456", "step 3/3"},
       ""},
      {"one byte short of 15 GiB",
       [](world& w, gamecfg::Config&) { w.free = (uint64_t(15) << 30) - 1; },
       hostinfo::windowsHost,
       "",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/4", "git: /usr/bin/git", "step 2/4", "free ROOT"},
       "the build folder's disk has 16.1 GB free; the build needs about 16.1 GB: free some space or pick another "
       "folder"},
      {"a private game is refused before a missing tag",
       [](world&, gamecfg::Config& c) {
         // Both reasons to refuse are present, and the message shows which is tested first. The
         // space test comes before either, as "free ROOT" is already in the events.
         c.private_ = true;
         c.release.tag.clear();
       },
       hostinfo::windowsHost,
       "",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/4", "git: /usr/bin/git", "step 2/4", "free ROOT"},
       "this game has no public repo to clone: run the wizard with --game DIR on your checkout"},
      {"a release without a tag",
       [](world&, gamecfg::Config& c) { c.release = {"https://example.org/port", "", "", true}; },
       hostinfo::windowsHost,
       "",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/4", "git: /usr/bin/git", "step 2/4", "free ROOT"},
       "this developer build names no release tag to clone: run it with --game DIR"},
      {"no uv pinned for this host",
       [](world& w, gamecfg::Config&) { w.uv.clear(); },
       hostinfo::Host{.target = "steamos", .pinsKey = "linux-arm64", .fetchHost = "linux"},
       "",
       std::nullopt,
       {},
       "no uv download pinned for linux-arm64"},
      {"a MinGit archive without cmd/git.exe",
       [](world& w, gamecfg::Config&) {
         // The install itself succeeds and reports 100%, yet step 2 is not counted: a tool's step
         // is said only once its program has been found.
         w.git.clear();
         w.gitInArchive = false;
       },
       hostinfo::windowsHost,
       "",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/4", "git: MinGit 2.56.0.windows.2 from https://example.org/mingit.zip",
        "install https://example.org/mingit.zip -> ROOT/tools/git", "  MinGit: 100% of 0.0 MB"},
       "the MinGit download holds no cmd/git.exe"},
      {"no git elsewhere than Windows: MinGit does not apply",
       [](world& w, gamecfg::Config&) { w.git.clear(); },
       hostinfo::linuxHost,
       "",
       std::nullopt,
       {"uv: /opt/bin/uv", "step 1/4"},
       "This computer has no git on its search path. Install git, then press Retry."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so events, files and changed fields from one can't reach the
    // next.
    world w;
    gamecfg::Config cfg = config();
    if (c.setup) c.setup(w, cfg);
    auto env = w.prepare(cfg, c.host, c.dev, c.local);
    // Compared before the result is looked at. The ASSERTs below leave the whole test when they
    // fail, and the list of events is the best clue to what went wrong.
    EXPECT_EQ(w.events, c.events);
    if (c.err.empty()) {
      ASSERT_TRUE(env) << env.error().message();
    } else {
      ASSERT_FALSE(env);
      EXPECT_EQ(env.error().message(), c.err);
    }
  }
}

// Looks at the returned Env rather than the events: first with both tools installed from their
// pins, then on the developer road with both found on the search path.
TEST(Prepare, TheEnvOfPinnedTools) {
  world w;
  w.uv.clear();
  w.git.clear();
  auto env = w.prepare(config(), hostinfo::windowsHost);
  ASSERT_TRUE(env) << env.error().message();
  EXPECT_EQ(env->Root, w.root);
  EXPECT_EQ(env->Game, w.root / "src");
  EXPECT_EQ(env->UV, w.root / "tools" / "uv" / "uv-x86_64" / "uv.exe");
  EXPECT_EQ(env->Git, w.root / "tools" / "git" / "cmd" / "git.exe");
  // The order, uv before git, carries over to the PATH tested below.
  EXPECT_EQ(env->Dirs, (std::vector<fs::path>{w.root / "tools" / "uv" / "uv-x86_64", w.root / "tools" / "git" / "cmd"}));
  EXPECT_EQ(env->Checked, 3) << "uv, MinGit and the one extra download of this host";
  EXPECT_FALSE(env->Dev);
  // Commit and Before are the two values of the fake's `ensured`; an empty Before tells a first
  // clone.
  EXPECT_EQ(env->Commit, kCommit);
  EXPECT_EQ(env->Before, "");
  // The runner holds its paths as text, so both sides go through pathText to get the same
  // separators.
  EXPECT_EQ(env->Runner.UV, base::pathText(env->UV));
  EXPECT_EQ(env->Runner.Game, base::pathText(env->Game));
  EXPECT_EQ(env->Runner.Slug, "glidex");
  // The pinned tools' folders lead the search path (Windows' separator), the
  // uv folders lie in the build folder's tools.
  const auto& e = env->Runner.Env;
  // The whole entry is compared, so the old value /usr/bin must be kept and must come last. In
  // front of it the programs of the same name would win over the pinned ones.
  EXPECT_NE(std::find(e.begin(), e.end(),
                      "PATH=" + base::pathText(env->Dirs[0]) + ";" + base::pathText(env->Dirs[1]) + ";/usr/bin"),
            e.end());
  EXPECT_NE(std::find(e.begin(), e.end(), "UV_CACHE_DIR=" + base::pathText(w.root / "tools" / "uv-cache")), e.end());
  EXPECT_TRUE(fs::is_directory(w.root));

  // Tools from the search path count nothing and add no folders.
  world path;
  auto dev = path.prepare(config(), hostinfo::windowsHost, "/home/dev/port");
  ASSERT_TRUE(dev);
  EXPECT_TRUE(dev->Dev);
  EXPECT_EQ(dev->Game, "/home/dev/port");
  EXPECT_TRUE(dev->Dirs.empty());
  EXPECT_EQ(dev->Checked, 0);
  // The checkout is taken as it is and ensure is not called, so no commit is known.
  EXPECT_EQ(dev->Commit, "");
  EXPECT_EQ(dev->Runner.Game, "/home/dev/port");
}

// Building in a folder that holds the saves, or lies within them, would mix the two, so either
// direction is refused. The refusal must come first: even making the build folder would already
// write among the saves.
TEST(Prepare, AnOverlapWithTheSavesIsRefusedBeforeAnythingIsMade) {
  struct overlapCase {
    std::string name;
    hostinfo::Host host;
    std::function<void(world&)> place;  // sets root and data
    bool refused;
  };
  const std::vector<overlapCase> cases = {
      {"inside, in other letter case", hostinfo::linuxHost,
       [](world& w) {
         // Only the case differs, Saves against saves, and the host is Linux. The comparison
         // ignores letter case there too, which errs on the side of refusing.
         w.data = w.tmp.dir / "Saves";
         w.root = w.tmp.dir / "saves" / "build";
       },
       true},
      {"holding the data folder", hostinfo::linuxHost,
       [](world& w) {
         // The other direction: the build folder is the parent and the saves lie in it.
         w.data = w.tmp.dir / "b" / "saves";
         w.root = w.tmp.dir / "b";
       },
       true},
      {"a Windows data folder that is the build folder", hostinfo::windowsHost,
       [](world& w) {
         // Equal only after letter case, the two kinds of slash and the slash at the end have been
         // evened out. The test must work on the text, since these paths mean nothing to a file
         // system other than Windows'.
         w.data = "C:\\Users\\p\\AppData\\Local\\Velocitune";
         w.root = "c:/users/p/appdata/local/velocitune/";
       },
       true},
      {"a sibling whose name begins with the data folder's", hostinfo::linuxHost,
       [](world& w) {
         // As text, "saves" is the beginning of "saves-build", yet neither folder holds the other.
         // Whole path parts have to be compared, not leading characters.
         w.data = w.tmp.dir / "saves";
         w.root = w.tmp.dir / "saves-build";
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world w;
    c.place(w);
    gamecfg::Config cfg = config();
    // The entry must be there for this host or the overlap is not tested. Its value plays no part,
    // as the fake expandData returns w.data instead.
    cfg.data[std::string(c.host.target)] = "%LOCALAPPDATA%\\Velocitune";
    auto env = w.prepare(cfg, c.host);
    if (!c.refused) {
      EXPECT_TRUE(env) << env.error().message();
      continue;
    }
    ASSERT_FALSE(env);
    // The typed error gives callers both folders without taking the message apart, and both are as
    // they were entered, not evened out for the comparison.
    const auto* o = base::as<ready::OverlapError>(env.error());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Root, base::pathText(w.root));
    EXPECT_EQ(o->Data, base::pathText(w.data));
    EXPECT_EQ(env.error().message(), "the install folder " + o->Root + " overlaps the game's data folder " + o->Data +
                                         " (saves and settings): pick another folder");
    // Not even the "uv:" line has been said, so the refusal precedes the first tool.
    EXPECT_TRUE(w.events.empty());
    EXPECT_FALSE(fs::exists(w.root)) << "nothing is made on disk";
  }

  // Without a data folder for this host the test is skipped.
  world w;
  // The folders overlap just as in the first case above, but the config has an entry for macOS
  // only and the host is Windows, so the run goes through.
  w.data = w.tmp.dir / "saves";
  w.root = w.tmp.dir / "saves" / "build";
  gamecfg::Config cfg = config();
  cfg.data["macos"] = "~/Library/Velocitune";
  EXPECT_TRUE(w.prepare(cfg, hostinfo::windowsHost));
}

TEST(Prepare, TooLittleSpaceCarriesItsNumbers) {
  world w;
  w.free = (uint64_t(15) << 30) - 1;
  auto env = w.prepare(config(), hostinfo::windowsHost);
  ASSERT_FALSE(env);
  // The error is wrapped first, as callers may do; its type has to be found through the added
  // text.
  const auto* s = base::as<ready::SpaceError>(base::wrap("getting ready", env.error()));
  ASSERT_NE(s, nullptr);
  // The message rounds both numbers to 16.1 GB, so only these fields show the difference of one
  // byte.
  EXPECT_EQ(s->Need, 16'106'127'360u);
  EXPECT_EQ(s->Free, 16'106'127'359u);
}

TEST(Prepare, AnExtraDownloadMustStayInsideTheClone) {
  // Ways out of the clone: climbing with .., absolute paths, a drive with and without a slash,
  // backslashes, a network share, a Windows device name and an empty text. In "assets/../../up"
  // the first .. only cancels assets and the second one leaves the clone.
  const std::vector<std::string> bad = {"../outside", "assets/../../up", "/etc/cron.d/x", "C:/Windows/x",
                                        "C:evil",     "assets\\..\\..\\up", "\\\\host\\share\\x", "NUL",
                                        ""};
  for (const auto& dest : bad) {
    SCOPED_TRACE(dest);
    // The Windows forms are refused on Linux too, where a backslash or C: would be an ordinary
    // part of a name. A config is thus judged alike on both hosts, apart from the device name.
    for (const hostinfo::Host& host : {hostinfo::windowsHost, hostinfo::linuxHost}) {
      if (dest == "NUL" && !host.windows()) continue;  // an ordinary name elsewhere
      world w;
      gamecfg::Config cfg = config();
      cfg.fetch = {extra("textures", dest)};
      auto env = w.prepare(cfg, host);
      ASSERT_FALSE(env);
      EXPECT_EQ(env.error().message(),
                "fetch textures: dest " + base::quote(dest) + " is not a path inside the clone");
      for (const auto& e : w.events) EXPECT_FALSE(base::startsWith(e, "entry ")) << "nothing is fetched";
    }
  }
  world w;
  gamecfg::Config cfg = config();
  cfg.fetch = {extra("textures", "assets/tex/pack")};
  EXPECT_TRUE(w.prepare(cfg, hostinfo::windowsHost));
  // A good dest is joined to the clone folder as it stands, nested folders included.
  EXPECT_EQ(*ready::fetchPlace("/b/src", cfg.fetch[0], hostinfo::windowsHost), fs::path("/b/src/assets/tex/pack"));
}

TEST(Prepare, StepTotals) {
  gamecfg::Config cfg = config();  // one download for every host, one for macOS only
  EXPECT_EQ(ready::prepareTotal(cfg, {}, hostinfo::windowsHost), 4);
  EXPECT_EQ(ready::prepareTotal(cfg, {}, hostinfo::macArmHost), 5);
  // The config still has a download for Windows, but the developer road fetches nothing: 3, not 4.
  EXPECT_EQ(ready::prepareTotal(cfg, "/home/dev/port", hostinfo::windowsHost), 3);
  cfg.fetch.clear();
  EXPECT_EQ(ready::prepareTotal(cfg, {}, hostinfo::windowsHost), 3);
}

// An empty Step must be left uncalled, as calling an empty std::function throws. The three lines
// are those for uv, git and the game.
TEST(Prepare, WithoutAStepCallbackOnlyTheLinesAreSaid) {
  world w;
  std::vector<std::string> lines;
  auto env = ready::Prepare(base::Scope(), config(), pins(), w.root, "/dev/port", std::nullopt,
                            [&](const std::string& l) { lines.push_back(l); }, {}, w.calls(), hostinfo::windowsHost);
  ASSERT_TRUE(env);
  EXPECT_EQ(lines.size(), 3u);
}

TEST(Prepare, TheHostCheckFollowsAndTheEnvIsKeptWhenItFails) {
  world w;
  std::vector<std::string> lines;
  ready::outside calls = w.calls();
  // Replaces the noting fake by one that writes error output and then fails. The text mixes \n
  // with \r\n and has no line break at its end.
  calls.doctor = [](const runner::Runner& r, const base::Scope&, const runner::ErrorSink& sink)
      -> base::Result<runner::Doctor> {
    EXPECT_EQ(r.Slug, "glidex");
    sink("Traceback (most recent call last):\n  File \"glidex.py\"\r\nImportError: no module");
    return base::fail("./glidex doctor --json: exit status 1: ImportError: no module");
  };
  auto say = [&](const std::string& l) { lines.push_back(l); };
  ready::readyResult r =
      ready::prepareAndDoctor(base::Scope(), config(), pins(), w.root, "/dev/port", std::nullopt, say, {}, calls,
                              hostinfo::windowsHost);
  // The Env and the error come back together: getting ready has worked, and only the host check
  // failed, so its result stays usable.
  ASSERT_TRUE(r.env);
  EXPECT_TRUE(r.env->Dev);
  EXPECT_FALSE(r.doctor);
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err->message(), "./glidex doctor --json: exit status 1: ImportError: no module");
  // Seven lines are expected in all, three from getting ready and four from the host check; only
  // the latter are compared. Each line of error output gets two spaces in front and keeps its own,
  // so the File line ends up with four.
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"doctor: ./glidex doctor --json", "  Traceback (most recent call last):",
                                            "    File \"glidex.py\"", "  ImportError: no module"}))
      << "the last line of the error output is said although it has no line break";

  // A getting-ready error: no Env, no answer, and the host check is not asked.
  world full;
  // 1 GiB is far below the 15 needed, so the run stops at the space test.
  full.free = uint64_t(1) << 30;
  ready::readyResult f = ready::prepareAndDoctor(base::Scope(), config(), pins(), full.root, {}, std::nullopt, say, {},
                                                 full.calls(), hostinfo::windowsHost);
  EXPECT_FALSE(f.env || f.doctor);
  ASSERT_TRUE(f.err);
  EXPECT_NE(base::as<ready::SpaceError>(*f.err), nullptr);
  EXPECT_EQ(std::count(full.events.begin(), full.events.end(), "doctor"), 0);

  // An answer.
  world ok;
  ready::readyResult a = ready::prepareAndDoctor(base::Scope(), config(), pins(), ok.root, {}, std::nullopt, say, {},
                                                 ok.calls(), hostinfo::windowsHost);
  // With an answer from the host check, Env and Doctor are both set and there is no error.
  EXPECT_TRUE(a.env && a.doctor && !a.err);
}

TEST(Prepare, SeedPathAndProgramNames) {
  EXPECT_EQ(ready::SeedPath("/b"), fs::path("/b/wizard-seed.toml"));
  EXPECT_EQ(ready::exe("uv", hostinfo::windowsHost), "uv.exe");
  EXPECT_EQ(ready::exe("uv", hostinfo::linuxHost), "uv");
}

}  // namespace
