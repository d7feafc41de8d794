/*
 * Checks path functions that work on strings alone, with Windows or POSIX rules passed as an
 * argument, so one run covers both. Tables pair inputs with exact results, and EXPECT lets later
 * rows run after a failure. The last test covers where each platform's manifest is said to lie.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hostinfo/paths.h"

namespace {

using hostinfo::PathRules;
constexpr auto W = PathRules::windows;
constexpr auto P = PathRules::posix;

TEST(Paths, CleanOnBothRules) {
  struct Case { const char* in; PathRules r; const char* want; };
  // In a//b/./c/.. the empty and dot parts drop out and .. removes c, leaving a/b. A .. at a root
  // vanishes, but a leading .. in a relative path stays, having nothing to cancel.
  const Case cases[] = {
      {"", P, "."},
      {"a//b/./c/..", P, "a/b"},
      {"/../x", P, "/x"},
      {"../../a", P, "../../a"},
      {"a/../..", P, ".."},
      {"C:/x/./y/", W, "C:\\x\\y"},
      {"c:", W, "c:."},
      {"C:\\..\\a", W, "C:\\a"},
      {"a\\b/../c", W, "a\\c"},
      {"\\\\host\\share\\x\\..", W, "\\\\host\\share\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(hostinfo::cleanPath(c.in, c.r), c.want) << c.in;
}

TEST(Paths, LocalMeansItCannotLeaveItsBase) {
  struct Case { const char* in; PathRules r; bool want; };
  // Depth decides: a/../../b goes 1, 0, -1 and so leaves its base. On Windows a device name counts
  // even below a directory or with an extension, but console is no match for con.
  const Case cases[] = {
      {"a/b", P, true},          {"a/../b", P, true},     {".", P, true},
      {"", P, false},            {"/etc/passwd", P, false}, {"a/../../b", P, false},
      {"..", P, false},          {"a\\..\\..\\b", P, true},  // a name with backslashes on POSIX
      {"a\\b", W, true},         {"C:x", W, false},       {"C:\\x", W, false},
      {"\\x", W, false},         {"a\\..\\..\\b", W, false}, {"NUL", W, false},
      {"dir/nul.txt", W, false}, {"com1", W, false},       {"console", W, true},
      {"a:b", W, false},
  };
  for (const auto& c : cases) EXPECT_EQ(hostinfo::isLocal(c.in, c.r), c.want) << c.in;
}

TEST(Paths, RelativePaths) {
  struct Case { const char* base; const char* targ; PathRules r; std::optional<std::string> want; };
  // Whole elements are compared, so games is no parent of games2. Windows ignores case yet keeps
  // the target's spelling; nullopt means no relative path exists.
  const Case cases[] = {
      {"/a", "/a/b/c", P, "b/c"},
      {"/a/b", "/a/c", P, "../c"},
      {"/a", "/a", P, "."},
      {"/a", "b", P, std::nullopt},
      {"C:\\A", "c:\\a\\B", W, "B"},
      {"C:\\a", "D:\\a", W, std::nullopt},
      {"C:\\games", "C:\\games2", W, "..\\games2"},
  };
  for (const auto& c : cases) EXPECT_EQ(hostinfo::relPath(c.base, c.targ, c.r), c.want) << c.base << " " << c.targ;
}

TEST(Paths, VolumesDirsAndBases) {
  EXPECT_EQ(hostinfo::volumeName("c:\\x", W), "c:");
  EXPECT_EQ(hostinfo::volumeName("//host/share/x", W), "\\\\host\\share");
  EXPECT_EQ(hostinfo::volumeName("/x", P), "");
  EXPECT_EQ(hostinfo::dirPath("C:\\a\\b.exe", W), "C:\\a");
  EXPECT_EQ(hostinfo::dirPath("/opt/x/wizard", P), "/opt/x");
  EXPECT_EQ(hostinfo::dirPath("wizard", P), ".");
  EXPECT_EQ(hostinfo::basePath("/a/b.app/", P), "b.app");
  EXPECT_EQ(hostinfo::joinPath("C:\\x", "dist", W), "C:\\x\\dist");
}

}  // namespace

TEST(Paths, ManifestPlaces) {
  using hostinfo::manifestPlace;
  EXPECT_EQ(manifestPlace("windows", "ignored", "Velo"),
            "%LOCALAPPDATA%\\Programs\\Velo\\versions\\<the version in current.txt>\\manifest.json");
  EXPECT_EQ(manifestPlace("macos", "x", "Velo"), "Velo.app/Contents/Resources/manifest.json");
  // Trailing separators of both kinds are stripped before current is appended.
  EXPECT_EQ(manifestPlace("steamos", "~/.local/share/velo//\\", "Velo"), "~/.local/share/velo/current/manifest.json");
  EXPECT_EQ(manifestPlace("linux", "x", "y"), "");
}
