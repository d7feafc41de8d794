// Start-up: exit codes and texts of the built program, and, in process, what
// the window receives and how broken built-in data is reported.
#include "app/startup.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/flags.h"
#include "base/files.h"
#include "base/process.h"
#include "base/scope.h"

namespace {

namespace fs = std::filesystem;

struct Ran {
  // Stays -1 in meaning for a run that ended without an exit status, so it cannot be mistaken for
  // one of the program's own codes.
  int code = -1;
  std::string out, err;
};

// Runs the built wizard with the arguments, in `dir` when given, with the
// environment entries of `extra` added.
Ran wizard(const std::vector<std::string>& args, const fs::path& dir = {},
           const std::vector<std::string>& extra = {}) {
  base::Command c;
  c.program = WIZARD_EXE;
  c.args = args;
  c.dir = dir;
  // The extra entries go after the inherited ones, and dedupEnv() then settles names that occur in
  // both, such as PATH or TMPDIR.
  if (!extra.empty()) {
    auto env = base::processEnvironment();
    env.insert(env.end(), extra.begin(), extra.end());
    c.env = base::dedupEnv(env, false);
  }
  base::Scope scope;
  auto r = base::runCapture(c, scope);
  Ran ran{0, r.out, r.err};
  if (!r.status) {
    // A nonzero exit arrives as an error in `status`. An ExitStatus carries the program's code;
    // any other error, such as a failed start, becomes -1.
    auto* x = base::as<base::ExitStatus>(r.status.error());
    ran.code = x ? x->code : -1;
  }
  return ran;
}

// A fresh folder for one test's files.
fs::path scratch(const std::string& name) {
  // The name keeps the tests of one process apart and the process id keeps parallel runs apart.
  // Removing first clears what an earlier process with the same id may have left.
  fs::path d = fs::temp_directory_path() / ("wizard-startup-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Version and help end with 0, a wrong command line with 2. The parser's own errors appear twice,
// first with the usage text and then on the program's "wizard: " line, while the others appear
// once. Help prints to the error stream even though it succeeds. A bad flag after -version still
// fails, because the whole line is parsed before the version is printed.
TEST(Program, ExitCodesAndTexts) {
  const std::string usage = app::usage();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out, err;
  } cases[] = {
      {{"--version"}, 0, "v2026.11.3\n", ""},
      {{"-version", "-dry"}, 0, "v2026.11.3\n", ""},
      {{"-h"}, 0, "", usage},
      {{"--help", "--version"}, 0, "", usage},
      {{"-version", "-bogus"}, 2, "", "flag provided but not defined: -bogus\n" + usage +
                                          "wizard: flag provided but not defined: -bogus\n"},
      {{"-root"}, 2, "", "flag needs an argument: -root\n" + usage + "wizard: flag needs an argument: -root\n"},
      {{"-source", "s", "-game", "g", "-config", "c"}, 2, "", "wizard: --source and --game: pick one\n"},
      {{"-source", "s", "-game", "g", "stray"}, 2, "", "wizard: --source and --game: pick one\n"},
      {{"-dry", "stray"}, 2, "", "wizard: unexpected argument \"stray\"\n"},
  };
  for (const auto& c : cases) {
    Ran r = wizard(c.args);
    std::string name = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.code, c.code) << name;
    EXPECT_EQ(r.out, c.out) << name;
    EXPECT_EQ(r.err, c.err) << name;
  }
}

#if !defined(__APPLE__)
TEST(Program, NoDisplayIsSaidPlainly) {
  // The inherited values are overridden with empty ones, which the program must treat as not set.
  // QT_QPA_PLATFORM is among them because a Qt platform chosen there, such as offscreen, needs no
  // display.
  const std::vector<std::string> none{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
  Ran r = wizard({"-no-update-check"}, {}, none);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "wizard: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set): start it in a "
            "desktop session, or use --dry to print what a build would run\n");
  fs::path d = scratch("nodisplay");
  Ran dry = wizard({"-dry", "-root", (d / "root").string()}, {}, none);  // the printout needs no display
  EXPECT_EQ(dry.code, 0) << dry.err;
  fs::remove_all(d);
}
#endif

TEST(Program, ConfigFileErrorsAndDry) {
  fs::path d = scratch("config");
  // This is valid JSON that breaks many rules at once. The expected text shows that checking goes
  // on after the first problem and lists each one on its own indented line under a single heading.
  std::ofstream(d / "bad.json") << R"({"schema": 2, "game": {"slug": ""}, "targets": []})";
  std::ofstream(d / "broken.json") << "{";
  Ran bad = wizard({"-config", (d / "bad.json").string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err,
            "wizard: wizard config:\n"
            "  schema is 2, this wizard reads 1\n"
            "  game.slug \"\" is not a slug\n"
            "  game.name is empty\n"
            "  release.repo is empty (only a private game may omit it)\n"
            "  release has no tag and commit (only a developer config may omit them)\n"
            "  targets is empty\n");
  Ran broken = wizard({"-config", (d / "broken.json").string()});
  EXPECT_EQ(broken.code, 1);
  // Only the start is compared, so the wording of the JSON error may change freely.
  EXPECT_TRUE(broken.err.starts_with("wizard: wizard config: ")) << broken.err;
  Ran missing = wizard({"-config", (d / "none.json").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_TRUE(missing.err.starts_with("wizard: ")) << missing.err;
  // The message has to name the file, or the user could not tell which path was wrong.
  EXPECT_NE(missing.err.find("none.json"), std::string::npos) << missing.err;

  Ran dry = wizard({"--dry", "--root", (d / "root").string()});
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_TRUE(dry.out.starts_with("Velocitune build wizard v2026.11.3 (release v2026.11.3 ")) << dry.out;
  EXPECT_NE(dry.out.find("build folder: " + (d / "root").string() + "\n"), std::string::npos) << dry.out;
  EXPECT_TRUE(dry.out.ends_with("seed: none (every option at its default)\n")) << dry.out;
  EXPECT_FALSE(fs::exists(d / "root"));  // the printout changes nothing on disk
  fs::remove_all(d);
}

// What run() hands to the window, captured by a stand-in window.
struct Captured {
  // Empty means that the window was never opened, which is how the tests check that run() stopped
  // early.
  std::optional<app::StartOptions> opts;
  app::Window window() {
    // The returned function keeps a pointer to this object, so the object has to outlive the run()
    // call. Its 0 is what run() passes on as the exit code.
    return [this](const app::StartOptions& o, std::ostream&) {
      opts = o;
      return 0;
    };
  }
};

// Standard output is thrown away, and `err` is overwritten on each call rather than appended to.
// Without `builtins`, the program's own built-in data is used.
int runIn(const std::vector<std::string>& args, Captured& cap, std::string* err = nullptr,
          app::Builtins builtins = {}) {
  std::ostringstream out, e;
  int code = app::run(args, out, e, cap.window(), builtins);
  if (err) *err = e.str();
  return code;
}

TEST(Run, WindowOptions) {
  fs::path d = scratch("options");
  fs::create_directories(d / "base");
  fs::path cwd = fs::current_path();
  // The relative names below (base, g, cfg.json) are resolved against this folder. The working
  // folder belongs to the whole process, so it is put back at the end.
  fs::current_path(d);

  Captured cap;
  EXPECT_EQ(runIn({"-root", "R", "-no-dialog", "-no-update-check", "-patch-from", "base", "-game", "g",
                   "-config", (d / "none.json").string()},
                  cap),
            1);  // the config file is missing: no window
  EXPECT_FALSE(cap.opts);

  // The built-in config written out as a file is a config known to be valid, so this run differs
  // from the failed one above in the config file alone.
  std::ofstream(d / "cfg.json") << gamecfg::embeddedBytes();
  EXPECT_EQ(runIn({"-root", "R", "-no-dialog", "-no-update-check", "-patch-from", "base", "-game", "g", "-config",
                   "cfg.json"},
                  cap),
            0);
  ASSERT_TRUE(cap.opts);
  EXPECT_EQ(cap.opts->Cfg.game.slug, "glidex");
  EXPECT_EQ(cap.opts->Version, "v2026.11.3");
  // The root is handed on as typed, unlike the game and patch folders below, which are made
  // absolute.
  EXPECT_EQ(cap.opts->Root, "R");
  EXPECT_TRUE(cap.opts->NoDialog);
  EXPECT_TRUE(cap.opts->NoUpdateCheck);
  // The folder g was never created: the game folder is made absolute whether it exists or not. For
  // the patch folder existence matters, as the last run of this test shows.
  EXPECT_EQ(cap.opts->DevGame, base::pathText(fs::absolute(d / "g").lexically_normal()));
  EXPECT_EQ(cap.opts->PatchFrom, base::pathText(fs::absolute(d / "base").lexically_normal()));
  EXPECT_FALSE(cap.opts->Source);
  EXPECT_FALSE(cap.opts->Update);  // no --source: no release to compare with
  EXPECT_EQ(cap.opts->Pins.uv.version, "0.13.1");

  // Dots and a trailing separator are cleaned away like any other part.
  cap.opts.reset();
  EXPECT_EQ(runIn({"-patch-from", "./base/", "-game", "g/./", "-config", "cfg.json"}, cap), 0);
  ASSERT_TRUE(cap.opts);
  EXPECT_EQ(cap.opts->DevGame, base::pathText(fs::absolute(d / "g").lexically_normal()));
  EXPECT_EQ(cap.opts->PatchFrom, base::pathText(fs::absolute(d / "base").lexically_normal()));

  cap.opts.reset();
  EXPECT_EQ(runIn({"-patch-from", "not-there"}, cap), 0);
  ASSERT_TRUE(cap.opts);
  EXPECT_EQ(cap.opts->PatchFrom, "not-there");  // a path that does not exist stays as typed
  EXPECT_EQ(cap.opts->DevGame, "");
  // Leaves the folder before it is removed, since some systems refuse to delete a working folder.
  fs::current_path(cwd);
  fs::remove_all(d);
}

TEST(Run, BrokenBuiltIns) {
  Captured cap;
  std::string err;
  // The config is good here, so the failure can come from the pins alone, and the message must
  // name them.
  EXPECT_EQ(runIn({}, cap, &err, {.pins = "{", .config = gamecfg::embeddedBytes()}), 1);
  EXPECT_TRUE(err.starts_with("wizard: pins.json: ")) << err;
  EXPECT_EQ(runIn({"-version"}, cap, &err, {.pins = "{", .config = "{"}), 0);  // nothing is loaded

  // Blank text and an empty object count as having no config, not as a broken one, and get a
  // message that tells developers and players what to do.
  for (const char* none : {"", " \n", "{}"}) {
    EXPECT_EQ(runIn({}, cap, &err, {.pins = fetch::pinsJSON(), .config = none}), 1);
    EXPECT_EQ(err,
              "wizard: this is a developer build with no game config: pass --game DIR or --config FILE (players: "
              "download the wizard from the game's release page)\n");
  }
  // One field is enough to make this a config that is checked. Its schema is right, so the first
  // complaint is about the slug, whereas the bad file in ConfigFileErrorsAndDry starts with the
  // schema.
  EXPECT_EQ(runIn({}, cap, &err, {.pins = fetch::pinsJSON(), .config = R"({"schema": 1})"}), 1);
  EXPECT_TRUE(err.starts_with("wizard: wizard config:\n  game.slug")) << err;
  // `cap` was shared and never reset, so this covers all the runs above, the one with -version
  // included.
  EXPECT_FALSE(cap.opts);
}

// Called without an argument, updateRelease() reads the built-in config. Text that is absent or
// broken, or that belongs to a developer config, gives no release instead of an error.
TEST(Run, UpdateRelease) {
  EXPECT_TRUE(app::updateRelease());
  EXPECT_EQ(app::updateRelease()->tag, "v2026.11.3");
  EXPECT_FALSE(app::updateRelease(""));
  EXPECT_FALSE(app::updateRelease("{"));
  std::string dev(gamecfg::embeddedBytes());
  // 12 is the length of the text searched for, from the first quote to the end of "false". If the
  // built-in config were written with other spacing, find() would give npos and replace() would
  // throw.
  dev.replace(dev.find("\"dev\": false"), 12, "\"dev\": true");
  EXPECT_FALSE(app::updateRelease(dev));
}

}  // namespace

namespace {

// The result is the raw status of std::system(), not an exit code, so it is only good for
// comparing with 0.
int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

// Counts direct children only. A directory entry's path is not empty, so each one adds 1; a folder
// that does not exist makes the iterator throw.
size_t entries(const fs::path& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().empty() ? 0 : 1;
  return n;
}

TEST(Run, LocalSourceIsSnapshottedAndRemoved) {
  fs::path d = scratch("source");
  fs::path repo = d / "port";
  fs::create_directories(repo);
  // The identity is passed on the command line because a commit fails on a computer where git has
  // none configured. The blank at the end lets the subcommand be appended.
  const std::string git = "git -C '" + repo.string() + "' -c user.name=t -c user.email=t@t ";
  ASSERT_EQ(sh(git + "init -q && echo a > '" + (repo / "f").string() + "' && " + git + "add f && " + git +
               "commit -q -m one"),
            0);
  // Written after the commit, so the checkout is dirty while its commit still holds the old
  // content.
  std::ofstream(repo / "f") << "changed\n";
  std::ofstream(d / "cfg.json") << gamecfg::embeddedBytes();

  // The snapshot goes to the temporary folder: a private one here, so that
  // what is left behind can be seen.
  fs::path tmp = d / "tmp";
  fs::create_directories(tmp);
  const char* oldTmp = std::getenv("TMPDIR");
  // Copied before setenv(), which may invalidate the pointer that getenv() returned.
  std::string saved = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  Captured cap;
  std::string err;
  // Passing -config means the checkout, which holds just the one file, is not asked for a config.
  EXPECT_EQ(runIn({"-source", repo.string(), "-config", (d / "cfg.json").string()}, cap, &err), 0) << err;
  ASSERT_TRUE(cap.opts);
  ASSERT_TRUE(cap.opts->Source);
  // The full SHA-1 name in hexadecimal, not a shortened one.
  EXPECT_EQ(cap.opts->Source->Commit.size(), 40u);
  // The argument had no "#ref" part, so the current commit of the checkout is used.
  EXPECT_EQ(cap.opts->Source->Local.Ref, "HEAD");
  EXPECT_TRUE(cap.opts->Source->Dirty);
  // Uncommitted changes are a warning: the run still opened the window and ended with 0.
  EXPECT_EQ(err, "wizard: uncommitted changes in " + cap.opts->Source->Local.Path + " are not built\n");
  ASSERT_TRUE(cap.opts->Update);  // with --source the window compares against the built-in release
  EXPECT_EQ(cap.opts->Update->tag, "v2026.11.3");
  // The snapshot is already gone when run() returns. The config file and the checkout lie outside
  // `tmp`, so they do not disturb the count.
  EXPECT_EQ(entries(tmp), 0u);
  // An unset variable and an empty one are different things to later tests, so the original state
  // is restored, not just the value.
  if (oldTmp)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");

  cap.opts.reset();
  EXPECT_EQ(runIn({"-source", (d / "missing").string()}, cap, &err), 1);
  EXPECT_TRUE(err.starts_with("wizard: ")) << err;
  EXPECT_FALSE(cap.opts);
  fs::remove_all(d);
}

}  // namespace

namespace {

// A folder holding the fake uv as "uv", for the front of PATH.
fs::path fakeUVDir(const fs::path& scratchDir) {
  fs::path bin = scratchDir / "bin";
  fs::create_directories(bin);
  // Throws if the link is already there, so call this once for each fresh scratch folder.
  fs::create_symlink(fs::path(WIZARD_FIXTURES) / "uv", bin / "uv");
  return bin;
}

// The fake comes first and so hides an installed uv, while the rest of the search path is kept for
// tools such as git.
std::string pathWith(const fs::path& bin) {
  const char* p = std::getenv("PATH");
  return "PATH=" + bin.string() + ":" + (p ? p : "");
}

TEST(Program, GameCheckoutReportsItsConfig) {
  fs::path d = scratch("game");
  fs::path bin = fakeUVDir(d);
  const fs::path fixtures(WIZARD_FIXTURES);

  // A relative --game folder is asked relative to the working folder and
  // printed absolute.
  Ran dry = wizard({"-dry", "-game", "qln", "-root", (d / "root").string()}, fixtures, {pathWith(bin)});
  EXPECT_EQ(dry.code, 0) << dry.err;
  // The line break in front ties the match to the start of a line.
  EXPECT_NE(dry.out.find("\ngame: " + (fixtures / "qln").string() + " (developer mode)\n"), std::string::npos)
      << dry.out;

  // The version is one step below the minimum of 0.5.31, so this tests the limit itself.
  Ran old = wizard({"-dry", "-game", "qln"}, fixtures, {pathWith(bin), "FAKE_UV_VERSION=0.5.30"});
  EXPECT_EQ(old.code, 1);
  EXPECT_EQ(old.err, "wizard: developer mode needs uv 0.5.31 or newer on PATH\n");

  // The scratch folder holds no game.toml, and the message has to name that file.
  Ran noSlug = wizard({"-dry", "-game", d.string()}, {}, {pathWith(bin)});
  EXPECT_EQ(noSlug.code, 1);
  EXPECT_TRUE(noSlug.err.starts_with("wizard: ")) << noSlug.err;
  EXPECT_NE(noSlug.err.find("game.toml"), std::string::npos) << noSlug.err;

  Ran broken = wizard({"-dry", "-game", "qln"}, fixtures, {pathWith(bin), "QLN_SCENARIO=fail"});
  EXPECT_EQ(broken.code, 1);
  EXPECT_TRUE(broken.err.starts_with("wizard: ")) << broken.err;
  fs::remove_all(d);
}

TEST(Program, LocalSourceCheckoutReportsItsConfig) {
  fs::path d = scratch("srccfg");
  fs::path bin = fakeUVDir(d);
  fs::path repo = d / "port";
  fs::create_directories(repo);
  const fs::path qln = fs::path(WIZARD_FIXTURES) / "qln";
  // Both files have to be committed, because uncommitted content is not part of what --source
  // builds.
  fs::copy_file(qln / "game.toml", repo / "game.toml");
  fs::copy_file(qln / "glidex.py", repo / "glidex.py");
  const std::string git = "git -C '" + repo.string() + "' -c user.name=t -c user.email=t@t ";
  ASSERT_EQ(sh(git + "init -q && " + git + "add . && " + git + "commit -q -m one"), 0);
  fs::path tmp = d / "tmp";
  fs::create_directories(tmp);
  // TMPDIR goes to the child process only, so nothing has to be restored here, unlike in
  // LocalSourceIsSnapshottedAndRemoved. The scenario is named by its path among the fixtures,
  // because that folder is not copied into the repository.
  const std::vector<std::string> env{pathWith(bin), "TMPDIR=" + tmp.string(),
                                     "QLN_SCENARIO=" + (qln / "scenarios" / "ok").string()};

  Ran dry = wizard({"-dry", "-source", repo.string(), "-root", (d / "root").string()}, {}, env);
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_NE(dry.out.find("\nLocal source: "), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("\nclone: git clone --no-checkout -- file://"), std::string::npos) << dry.out;
  EXPECT_EQ(entries(tmp), 0u);  // the snapshot is gone before the printout

  Ran old = wizard({"-dry", "-source", repo.string()}, {}, {pathWith(bin), "TMPDIR=" + tmp.string(),
                                                           "FAKE_UV_VERSION=0.5.0"});
  EXPECT_EQ(old.code, 1);
  EXPECT_EQ(old.err, "wizard: --source needs uv 0.5.31 or newer on PATH\n");
  // A run that fails on the uv version must leave no snapshot behind either.
  EXPECT_EQ(entries(tmp), 0u);
  fs::remove_all(d);
}

}  // namespace
