// The found-folder sentence and the build folder's size lines.
#include <gtest/gtest.h>

#include "ready/disk.h"

namespace {

TEST(Disk, FolderFound) {
  // The sentences show the first seven digits, "0123456".
  const std::string commit = "0123456789abcdef0123456789abcdef01234567";
  struct {
    const char* name;
    // Without a marker there is no sentence at all, whether or not a local source is set.
    std::optional<repo::Mark> mark;
    std::optional<std::string> local;
    // The marker's name is shown only for a release clone under a release: "feature" and, under a
    // local source, "v1.4.0" do not appear. A commit shorter than seven digits, such as "abc", is
    // shown whole.
    std::string want;
  } cases[] = {
      {"no marker", std::nullopt, std::nullopt, ""},
      {"no marker, local source", std::nullopt, "fedcba9876", ""},
      {"a release clone", repo::Mark{"repo", "v1.4.0", commit, ""}, std::nullopt,
       "Build folder found: Velocitune v1.4.0 (0123456). This release will reuse it."},
      {"a developer clone under a release", repo::Mark{"local", "feature", commit, "checkout"}, std::nullopt,
       "Build folder found: Velocitune, a developer build at 0123456. This release will reuse it."},
      // Building from a local source wins over the marker's own origin.
      {"a release clone under a local source", repo::Mark{"repo", "v1.4.0", commit, ""}, "fedcba9876543210",
       "Build folder found: Velocitune at 0123456. The local source fedcba9 will reuse it."},
      {"a short commit", repo::Mark{"repo", "v1", "abc", ""}, std::nullopt,
       "Build folder found: Velocitune v1 (abc). This release will reuse it."},
  };
  for (const auto& c : cases) EXPECT_EQ(ready::folderFound(c.mark, "Velocitune", c.local), c.want) << c.name;
}

TEST(Disk, SizeLines) {
  // Sizes count 10^9 bytes to the GB, so 41'234'567'890 reads 41.2, and an empty folder still
  // reads 1 MB.
  EXPECT_EQ(ready::diskSize(41'234'567'890), "Build folder: 41.2 GB");
  EXPECT_EQ(ready::diskSize(0), "Build folder: 1 MB");
  // The freed bytes come first, then what is left.
  EXPECT_EQ(ready::diskFreed(3'100'000'000, 38'100'000'000), "Freed 3.1 GB. Build folder: 38.1 GB");
}

}  // namespace
