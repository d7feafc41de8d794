// Path rules of Windows and POSIX as pure functions on UTF-8 text, so that the
// Windows behaviour (drive letters, backslashes, device names) is the same and
// testable on every host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hostinfo {

enum class PathRules { posix, windows };

/// The rules of the system this program was built for.
#ifdef _WIN32
inline constexpr PathRules hostRules = PathRules::windows;
#else
inline constexpr PathRules hostRules = PathRules::posix;
#endif

/// The rules of a system named "windows", "darwin", "linux", ...
[[nodiscard]] PathRules rulesOf(std::string_view system);

/// '\\' on Windows, '/' elsewhere.
[[nodiscard]] char separator(PathRules r);

/// The shortest equivalent path by lexical processing: repeated separators,
/// "." elements and ".." after a name are removed; on Windows every slash
/// becomes a backslash and the volume name ("C:", "\\host\share") is kept.
///   cleanPath("a//b/../c", posix) == "a/c";  cleanPath("C:/x/./y", windows) == "C:\\x\\y"
[[nodiscard]] std::string cleanPath(std::string_view p, PathRules r = hostRules);

/// The leading volume name: "C:" or "\\host\share" on Windows, "" elsewhere.
[[nodiscard]] std::string volumeName(std::string_view p, PathRules r = hostRules);

/// Whether the path is absolute (on Windows: a volume name and a root).
[[nodiscard]] bool isAbs(std::string_view p, PathRules r = hostRules);

/// Whether the path stays inside the folder it is taken relative to: not
/// empty, not rooted, no ".." leading out of it, and on Windows no colon and
/// no reserved device name (NUL, CON, COM1, ...) in any element.
[[nodiscard]] bool isLocal(std::string_view p, PathRules r = hostRules);

/// `a` and `b` joined by the separator and cleaned; an empty part is skipped.
[[nodiscard]] std::string joinPath(std::string_view a, std::string_view b, PathRules r = hostRules);

/// The path without its last element, cleaned ("." when nothing is left).
[[nodiscard]] std::string dirPath(std::string_view p, PathRules r = hostRules);
/// The last element ("." for an empty path, the separator for the root).
[[nodiscard]] std::string basePath(std::string_view p, PathRules r = hostRules);

/// `targ` relative to `base` (both cleaned first), or none when it cannot be
/// expressed (different volumes, one rooted and one not, or `base` reaching up
/// past what is known). On Windows names are compared without regard to case.
///   relPath("/a", "/a/b/c") == "b/c";  relPath("/a/b", "/a/c") == "../c"
[[nodiscard]] std::optional<std::string> relPath(std::string_view base, std::string_view targ,
                                                 PathRules r = hostRules);

/// Whether a relative path from `relPath` stays in its base ("." counts).
[[nodiscard]] bool staysInside(std::string_view rel, PathRules r = hostRules);

/// Where a build's manifest.json lies on a device of the target, for the
/// player to find: the game's data folder (trailing separators cut) and the
/// app's name filled in; "" for a target without one.
///   manifestPlace("macos", "", "Velo") == "Velo.app/Contents/Resources/manifest.json"
[[nodiscard]] std::string manifestPlace(std::string_view target, std::string_view dataDir, std::string_view app);

}  // namespace hostinfo
