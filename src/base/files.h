// Whole-file reads and writes, the one atomic write, removing a tree. No
// third-party code here, so this part also builds for Windows with mingw-w64.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "base/error.h"

namespace base {

namespace fs = std::filesystem;

/// The file's bytes; the error names the path. A file of more than `limit`
/// bytes is an error too ("read PATH: more than LIMIT bytes"), told by its
/// size before a byte of it is read, or, where the size tells nothing (a
/// device, a pipe), once the bytes read pass the limit.
///
///   auto text = base::readFile(folder / "settings.json", 1 << 20);
[[nodiscard]] Result<std::string> readFile(const fs::path& path,
                                           std::size_t limit = std::numeric_limits<std::size_t>::max());

/// As readFile, for a path that must hold a regular file: anything else
/// there (a folder, a FIFO, a device) is the error "read PATH: not a
/// regular file", told without waiting on it (a FIFO is never opened in a
/// way that waits for a writer).
///
///   auto text = base::readRegularFile(folder / "settings.json", 1 << 20);
[[nodiscard]] Result<std::string> readRegularFile(const fs::path& path,
                                                  std::size_t limit = std::numeric_limits<std::size_t>::max());

/// Writes `data` to `path` so that no reader ever sees it half-written: the
/// bytes go to a temporary file of this write's own beside the target
/// (its name, a random part and ".tmp"), created exclusively, so that two
/// writers at once never share one; it gets permissions `perms` and is then
/// renamed over the target. On failure the target is left as it was and the
/// temporary file is removed. Each write first removes the temporary files
/// of earlier writes of the same target that were killed before they could:
/// those a few minutes old that no live writer holds.
[[nodiscard]] Status writeFileAtomic(const fs::path& path, std::string_view data,
                                     fs::perms perms = fs::perms(0644));

/// The next chunk of a content; an empty chunk ends it.
using Reader = std::function<Result<std::string_view>()>;

/// Makes the parent folders (0755), creates or truncates the file with
/// `perms`, copies the content into it and closes it; the first error is
/// returned (the content's own errors unchanged).
///
///   base::Reader next = [&]() -> base::Result<std::string_view> { return readChunk(); };
///   if (auto st = base::writeFile(place, next, fs::perms(0644)); !st) return st;
[[nodiscard]] Status writeFile(const fs::path& path, const Reader& content, fs::perms perms);

/// Removes a file or folder tree; a link inside (on Windows any reparse
/// point, such as a junction) is removed itself, never followed. A path that
/// is not there is no error.
[[nodiscard]] Status removeTree(const fs::path& path);

/// Renames `from` over `to`, replacing a file that is there (also on Windows).
[[nodiscard]] Status renameOver(const fs::path& from, const fs::path& to);

/// The path in UTF-8, whatever the host's native encoding.
[[nodiscard]] std::string pathText(const fs::path& p);
/// A path from UTF-8 text.
[[nodiscard]] fs::path pathFrom(std::string_view utf8);

}  // namespace base
