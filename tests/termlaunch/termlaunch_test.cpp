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
