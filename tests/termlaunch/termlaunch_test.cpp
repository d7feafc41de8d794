#include <gtest/gtest.h>

#include <set>

#include "termlaunch/termlaunch.h"

namespace {

termlaunch::LookPath only(std::set<std::string> present) {
  return [present](std::string_view name) -> std::string {
    return present.count(std::string(name)) ? "/usr/bin/" + std::string(name) : "";
  };
}

const std::string tail = "; echo; printf 'Done. Press Enter to close this window. '; read _";

TEST(Pick, TakesTheFirstTerminalInOrderWithItsOwnArgumentForm) {
  const std::string cmd = "sudo apt-get install -y \"$@\"";
  struct Case {
    std::set<std::string> present;
    std::string program;
    std::string lead;
  } cases[] = {
      {{"xterm", "gnome-terminal"}, "/usr/bin/gnome-terminal", "--"},
      {{"xterm"}, "/usr/bin/xterm", "-e"},
      {{"xterm", "konsole", "x-terminal-emulator"}, "/usr/bin/konsole", "-e"},
      {{"x-terminal-emulator", "gnome-terminal"}, "/usr/bin/x-terminal-emulator", "-e"},
  };
  for (const auto& c : cases) {
    auto l = termlaunch::Pick(cmd, {"git", "python3-venv"}, only(c.present));
    ASSERT_TRUE(l) << l.error().message();
    EXPECT_EQ(l->Program, c.program);
    std::vector<std::string> want = {c.lead, "sh", "-c", cmd + tail, "sh", "git", "python3-venv"};
    EXPECT_EQ(l->Args, want);
  }
}

TEST(Pick, OutsideTextStaysOutOfTheScript) {
  // A path with blanks, quotes and shell syntax reaches the script only as a
  // positional parameter; the script text is the caller's fixed command.
  const std::string nasty = "/home/a b/it's $(rm -rf ~); `x`/install.sh";
  auto l = termlaunch::Pick("sh \"$1\"", {nasty, "two words"}, only({"xterm"}));
  ASSERT_TRUE(l);
  ASSERT_EQ(l->Args.size(), 7u);
  EXPECT_EQ(l->Args[3], "sh \"$1\"" + tail);
  EXPECT_EQ(l->Args[5], nasty);
  EXPECT_EQ(l->Args[6], "two words");
}

TEST(Pick, NoTerminalNamesAllFour) {
  auto l = termlaunch::Pick("true", {}, only({}));
  ASSERT_FALSE(l);
  EXPECT_EQ(l.error().message(),
            "no terminal program found (konsole, x-terminal-emulator, gnome-terminal or xterm): run "
            "the command yourself");
}

}  // namespace

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(Open, StartsTheTerminalAndArgumentsReachTheScriptUnchanged) {
  fs::path dir = fs::temp_directory_path() / ("termlaunch-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A stand-in terminal: drops its "-e" and runs the inner command line.
  {
    std::ofstream f(dir / "konsole");
    f << "#!/bin/sh\n[ \"$1\" = -e ] || exit 9\nshift\nexec \"$@\" </dev/null\n";
  }
  fs::permissions(dir / "konsole", fs::perms(0755));
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  fs::path out = dir / "out";
  auto st = termlaunch::Open("o=\"$1\"; shift; printf '[%s]' \"$@\" > \"$o.tmp\"; mv \"$o.tmp\" \"$o\"",
                             {out.string(), "two  words", "it's $(touch pwned); `x`"});
  ::setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(st) << st.error().message();
  for (int i = 0; i < 100 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream f(out);
  std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "[two  words][it's $(touch pwned); `x`]");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
  fs::remove_all(dir);
}

}  // namespace
