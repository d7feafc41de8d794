// The build folder's texts.
#include "ready/disk.h"

#include <fmt/format.h>

#include <limits>

#include "ready/sizes.h"

namespace ready {

namespace {

// Words the build folder's sentences: which clone its marker names, how the coming build will
// reuse it, and how much room the folder takes or has gained. Commits are cut to seven characters,
// and a shorter one stays whole.
std::string_view seven(std::string_view commit) { return commit.substr(0, std::min<size_t>(7, commit.size())); }

// Clamps to the largest int64_t, because a plain cast of 2^63 or more would come out negative.
int64_t bytesOf(uint64_t n) {
  return n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                        : static_cast<int64_t>(n);
}

}  // namespace

std::string folderFound(const std::optional<repo::Mark>& mark, std::string_view game,
                        const std::optional<std::string>& localCommit) {
  if (!mark) return "";
  // The local source is tested first, so it decides the sentence even when the marker's own origin
  // is "local" too.
  if (localCommit)
    return fmt::format("Build folder found: {} at {}. The local source {} will reuse it.", game, seven(mark->Commit),
                       seven(*localCommit));
  if (mark->Origin == "local")
    return fmt::format("Build folder found: {}, a developer build at {}. This release will reuse it.", game,
                       seven(mark->Commit));
  return fmt::format("Build folder found: {} {} ({}). This release will reuse it.", game, mark->Ref,
                     seven(mark->Commit));
}

std::string diskSize(uint64_t bytes) { return fmt::format("Build folder: {}", sizeText(bytesOf(bytes))); }

std::string diskFreed(int64_t freed, uint64_t bytes) {
  return fmt::format("Freed {}. Build folder: {}", sizeText(freed), sizeText(bytesOf(bytes)));
}

}  // namespace ready
