// Whole-file reads and the one atomic write. No third-party code here, so
// this part also builds for Windows with mingw-w64.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace base {

namespace fs = std::filesystem;

/// The file's bytes; the error names the path.
[[nodiscard]] Result<std::string> readFile(const fs::path& path);

/// Writes `data` to `path` so that no reader ever sees it half-written: the
/// bytes go to `path` + ".tmp" beside it, get permissions `perms`, and the
/// temporary file is then renamed over the target. On failure the target is
/// left as it was and the temporary file is removed.
[[nodiscard]] Status writeFileAtomic(const fs::path& path, std::string_view data,
                                     fs::perms perms = fs::perms(0644));

/// Renames `from` over `to`, replacing a file that is there (also on Windows).
[[nodiscard]] Status renameOver(const fs::path& from, const fs::path& to);

/// The path in UTF-8, whatever the host's native encoding.
[[nodiscard]] std::string pathText(const fs::path& p);
/// A path from UTF-8 text.
[[nodiscard]] fs::path pathFrom(std::string_view utf8);

}  // namespace base
