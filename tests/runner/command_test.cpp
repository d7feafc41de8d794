// The runner's environment, command lines, display form, slug reading and
// the run-to-completion error text.
#include <gtest/gtest.h>

#include "base/files.h"
#include "fixture.h"
#include "runner/command.h"
#include "runner/runner.h"

namespace {

using namespace runner;
using V = std::vector<std::string>;

TEST(Environ, DropListAndAppendOrder) {
  const V base = {"HOME=/home/p",      "Path=C:\\Windows",  "pythonutf8=0",        "VIRTUAL_ENV=/venv",
                  "UV_CACHE_DIR=/c",   "GIT_CONFIG_COUNT=3", "PYTHONIOENCODING=x", "PYTHONUNBUFFERED=0",
                  "UV_NO_MODIFY_PATH=0", "UV_PYTHON_INSTALL_BIN=1", "UV_PYTHON_INSTALL_DIR=/p",
                  "UV_PROJECT_ENVIRONMENT=/e", "GIT_CONFIG_KEY_0=user.name", "LANG=C.UTF-8", "NOEQUALS"};
  const V kept = {"HOME=/home/p", "GIT_CONFIG_KEY_0=user.name", "LANG=C.UTF-8", "NOEQUALS"};
  const V python = {"PYTHONUNBUFFERED=1", "PYTHONIOENCODING=utf-8", "PYTHONUTF8=1"};
  const V git = {"GIT_CONFIG_COUNT=1", "GIT_CONFIG_KEY_0=core.longpaths", "GIT_CONFIG_VALUE_0=true"};
  auto cat = [](std::initializer_list<V> parts) {
    V out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };

  // The Windows form: ";" between the folders, the name always "PATH".
  EXPECT_EQ(Environ(base, "", {"D:\\tools\\uv"}, ';'),
            cat({kept, {"PATH=D:\\tools\\uv;C:\\Windows"}, python, git}));
  // Elsewhere the host's own separator.
  EXPECT_EQ(Environ({"PATH=/usr/bin:/bin", "PATH=/opt/bin"}, "", {"/t/uv", "/t/git"}, ':'),
            cat({{"PATH=/t/uv:/t/git:/opt/bin"}, python, git}));
  // With a tools folder the four uv entries come between.
  EXPECT_EQ(Environ({"PATH=/bin"}, "/t", {}, ':'),
            cat({{"PATH=/bin"}, python,
                 {"UV_CACHE_DIR=/t/uv-cache", "UV_PYTHON_INSTALL_DIR=/t/python", "UV_PYTHON_INSTALL_BIN=0",
                  "UV_NO_MODIFY_PATH=1"},
                 git}));
  // An empty inherited search path adds nothing.
  EXPECT_EQ(Environ({"PATH="}, "", {}, ':'), cat({{"PATH="}, python, git}));
  EXPECT_EQ(Environ({}, "", {"/a"}, ':').front(), "PATH=/a");
  EXPECT_EQ(base::pathListSeparator, ':');
}

TEST(Environ, AppendedGitEntriesWinInTheChild) {
  auto dump = runnertest::tempDir("envdump") / "env.json";
  auto r = runnertest::fakeRunner("ok", {"QLN_ENV_DUMP=" + dump.string()});
  r.Env.insert(r.Env.begin(), "GIT_CONFIG_KEY_0=user.name");
  r.Env = Environ(r.Env, "", {"/first"});
  auto out = r.Output(base::Scope(), nullptr, {"wizard", "font", "--json"});
  ASSERT_TRUE(out) << out.error().message();
  auto text = base::readFile(dump);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("GIT_CONFIG_KEY_0": "core.longpaths")"), std::string::npos);
  EXPECT_NE(text->find("/first:"), std::string::npos);  // (a Python shim may put its own folders first)
  EXPECT_NE(text->find(R"("PYTHONUNBUFFERED": "1")"), std::string::npos);
}

TEST(Command, ArgumentListAndProcess) {
  Runner r{"/t/uv", "/src/glidex", "glidex", {"A=1"}};
  EXPECT_EQ(r.Command({"doctor", "--json"}),
            (V{"/t/uv", "run", "--no-project", "--quiet", "--python", "3.12", "python", "/src/glidex/glidex.py",
               "doctor", "--json"}));
  auto c = r.cmd({"doctor"});
  EXPECT_EQ(c.program, "/t/uv");
  EXPECT_EQ(c.args.back(), "doctor");
  EXPECT_EQ(c.dir, "/src/glidex");
  EXPECT_EQ(c.env, V{"A=1"});
  EXPECT_EQ(c.creationFlags, base::createNoWindow | base::createNewProcessGroup);
}

TEST(Display, QuotesOnlyWhatNeedsIt) {
  const std::vector<std::pair<V, std::string>> cases = {
      {{"package", "windows", "--out", "C:\\My Games\\out"},
       R"(./glidex package windows --out "C:\\My Games\\out")"},
      {{""}, R"(./glidex "")"},
      {{"a\tb", "it's", "say \"hi\"", "C:\\plain"}, R"(./glidex "a\tb" "it's" "say \"hi\"" C:\plain)"},
  };
  for (const auto& [args, want] : cases) EXPECT_EQ(Display("glidex", args), want);
}

TEST(CommandName, LeadingWords) {
  const std::vector<std::pair<V, std::string>> cases = {
      {{"enhance", "hud", "--jobs", "4"}, "enhance hud"},
      {{"import", "/games/v.iso"}, "import"},
      {{"--plain", "package"}, ""},
      {{"clean", "--bundles"}, "clean"},
      {{"package", "windows", "Rest"}, "package windows"},
      {{"a-1", "9lives"}, "a-1"},
      {{}, ""},
  };
  for (const auto& [args, want] : cases) EXPECT_EQ(CommandName(args), want);
}

TEST(SlugOf, GameSection) {
  auto dir = runnertest::tempDir("slug");
  struct Case {
    std::string toml, want;
  };
  const std::vector<Case> cases = {
      {"[game]\nslug = \"glidex\"  # the entry\n", "glidex"},
      {"slug = \"outside\"\n[ game ]\n  slug=\"in_side-2\"\n", "in_side-2"},
      {"[other]\nslug = \"nope\"\n[game]\nname = \"x\"\n", ""},
      {"[game]\nslug = \"_under\"\nslug = \"-dash\"\nslug = \"Upper\"\n", ""},
      {"[game]\r\nslug = \"crlf\"\r\n", "crlf"},
      {"[game.extra]\nslug = \"sub\"\n", ""},
  };
  for (const auto& c : cases) {
    runnertest::writeText(dir / "game.toml", c.toml);
    auto s = SlugOf(dir);
    if (c.want.empty()) {
      ASSERT_FALSE(s) << c.toml;
      EXPECT_EQ(s.error().message(), dir.string() + "/game.toml has no [game] slug");
    } else {
      ASSERT_TRUE(s) << c.toml << s.error().message();
      EXPECT_EQ(*s, c.want);
    }
  }
  EXPECT_EQ(*SlugOf(runnertest::kFixtures + "/qln"), "glidex");
  std::filesystem::remove(dir / "game.toml");
  EXPECT_FALSE(SlugOf(dir));  // the read error as it is
}

// The error text of a failed run to completion, with the 398-byte rule.
TEST(Output, ErrorText) {
  auto dir = runnertest::tempDir("stderr");
  auto r = runnertest::fakeRunner(dir.string());
  runnertest::writeText(dir / "font.json", "{\"font\": \"F\"}");
  runnertest::writeText(dir / "font.exit", "3");
  struct Case {
    std::string err, tail;
  };
  const std::string l398(398, 'a'), l399(399, 'b');
  const std::vector<Case> cases = {
      {"first\n" + l398 + "\n\n", l398},
      {"first\n" + l399 + "\n", "first\n" + l399},
      {"  only line  \n", "only line"},
      {"", ""},
      {"error: https://me:t0ken@index.example/simple: 401\n", "error: https://***@index.example/simple: 401"},
  };
  for (const auto& c : cases) {
    runnertest::writeText(dir / "font.stderr", c.err);
    std::string sunk, partial;
    auto out = r.Output(base::Scope(), [&](std::string_view b) { sunk += b; }, {"wizard", "font", "--json"},
                        &partial);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().message(), "./glidex wizard font --json: exit status 3: " + c.tail);
    auto* exit = base::as<base::ExitStatus>(out.error());
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->code, 3);
    EXPECT_EQ(sunk, c.err);
    EXPECT_EQ(partial, "{\"font\": \"F\"}");  // the output so far is still there
  }
  // A uv that refuses its arguments: the message comes from its stderr.
  auto bad = runnertest::fakeRunner("ok", {"FAKE_UV_EXIT=2"});
  auto out = bad.Output(base::Scope(), nullptr, {"doctor", "--json"});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message(), "./glidex doctor --json: exit status 2: uv: failing as asked");
}

// A child that the command line leaves behind, holding the output open,
// does not hold up the answer: reading stops after a short grace and the
// error sink is told.
TEST(Output, LingeringChildIsCutOffAndLogged) {
  auto dir = runnertest::tempDir("linger");
  runnertest::writeText(dir / "font.json", R"({"font": "F"})");
  runnertest::writeText(dir / "font.linger", "30");
  auto pidfile = dir / "pids";
  auto r = runnertest::fakeRunner(dir.string(), {"QLN_PIDFILE=" + pidfile.string()});
  std::string sunk;
  auto started = std::chrono::steady_clock::now();
  auto f = r.Font(base::Scope(), [&](std::string_view b) { sunk += b; });
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  for (long pid : runnertest::pidsOf(pidfile, "grandchild")) ::kill(pid_t(pid), SIGKILL);
  ASSERT_TRUE(f) << f.error().message();
  EXPECT_EQ(f->Font, "F");
  EXPECT_EQ(sunk,
            "runner: ./glidex wizard font --json exited but a process it started kept its output open; "
            "stopped reading\n");
}

// A deadline on a run to completion ends uv's whole tree: the call returns
// at the deadline and the command line and its child do not live on.
TEST(Output, DeadlineEndsTheWholeTree) {
  auto pidfile = runnertest::tempDir("deadline") / "pids";
  auto r = runnertest::fakeRunner("slow", {"QLN_PIDFILE=" + pidfile.string()});
  auto started = std::chrono::steady_clock::now();
  // Long enough for Python to start on a busy machine; the doctor sleeps 60 s.
  auto out = r.Output(base::Scope().withTimeout(std::chrono::seconds(4)), nullptr, {"doctor", "--json"});
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(out);
  EXPECT_TRUE(base::is(out.error(), base::errDeadlineExceeded)) << out.error().message();
  EXPECT_LT(took, std::chrono::seconds(9));
  auto qln = runnertest::pidsOf(pidfile, "qln");
  auto grandchild = runnertest::pidsOf(pidfile, "grandchild");
  ASSERT_EQ(qln.size(), 1u);
  ASSERT_EQ(grandchild.size(), 1u);
  EXPECT_TRUE(runnertest::goneWithin(qln[0], std::chrono::seconds(3)));
  EXPECT_TRUE(runnertest::goneWithin(grandchild[0], std::chrono::seconds(3)));
}

}  // namespace
