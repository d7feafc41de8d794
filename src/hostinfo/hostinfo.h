// What the wizard asks of this computer's folders: the settings file, the
// default build and output folders, overlaps, free space, volumes and sizes.
// Every function is safe to call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "hostinfo/paths.h"

namespace hostinfo {

namespace fs = std::filesystem;

/// The platforms chosen: read from a JSON list of strings or from one
/// non-empty string; anything else reads as an empty list.
using Targets = std::vector<std::string>;

/// The saved settings (settings.json). Empty fields are not written.
struct Settings {
  std::string root;              ///< "root": the build folder chosen
  std::string out;               ///< "out": the output folder chosen
  bool no_update_check = false;  ///< "no_update_check"
  std::string path;              ///< "path": "fresh" or "update"
  int jobs = 0;                  ///< "jobs"
  Targets targets;               ///< "targets"
  bool operator==(const Settings&) const = default;
};

/// Looks up an environment variable; empty when unset.
using Getenv = std::function<std::string(std::string_view)>;
[[nodiscard]] std::string envValue(std::string_view name);

// --- settings ---------------------------------------------------------------

/// The per-user configuration folder joined with slug + "-wizard", else the
/// temporary folder joined with that name.
[[nodiscard]] fs::path SettingsDir(std::string_view slug);
/// The most bytes a settings file holds: a few paths and words take a few
/// hundred. A bigger file is no settings of ours and is not read, so a
/// stray huge one costs the start nothing.
inline constexpr std::size_t settingsLimit = std::size_t(1) << 20;

/// A line for the log.
using Note = std::function<void(const std::string&)>;

/// The settings in folder/settings.json; a missing, unreadable, corrupt or
/// too big file (see settingsLimit), or anything there that is not a
/// regular file, gives empty settings, and a field of the wrong type is
/// skipped. A file that is there but cannot be read, is too big or is no
/// regular file (a folder, a FIFO: never waited on) is told to `note`.
///
///   z.settings = hostinfo::LoadSettings(dir, [&](const std::string& l) { log.write(l); });
[[nodiscard]] Settings LoadSettings(const fs::path& folder, const Note& note = {});
/// Makes the folder and replaces settings.json atomically (through a
/// temporary file of its own beside it, so two wizards saving at once never
/// leave a torn file).
[[nodiscard]] base::Status SaveSettings(const fs::path& folder, const Settings& s);
/// The JSON text SaveSettings writes: two-space indent and a final newline.
[[nodiscard]] std::string settingsText(const Settings& s);
/// Settings from JSON text, as LoadSettings reads them.
[[nodiscard]] Settings parseSettings(std::string_view text);

// --- default folders ----------------------------------------------------------

/// The default build folder: LOCALAPPDATA (else ~/AppData/Local) on Windows,
/// XDG_DATA_HOME (else ~/.local/share) on Linux, ~/Library/Application
/// Support on macOS, joined with slug + "-ferrin"; with no home folder to
/// stand on, the temporary folder joined with that name.
[[nodiscard]] fs::path DefaultRoot(std::string_view slug);
[[nodiscard]] std::string defaultRoot(std::string_view slug, std::string_view system, const Getenv& env,
                                      std::string_view home, std::string_view temp);

/// An output folder and why it is not the first choice (empty when it is).
struct OutDir {
  fs::path dir;
  std::string reason;
};

/// The saved output folder when it is there, else DefaultOut with a note
/// naming the saved folder.
[[nodiscard]] OutDir ResolveOut(const std::string& saved, const fs::path& root);
/// "dist" beside the program, or "dist" in the build folder with the reason.
[[nodiscard]] OutDir DefaultOut(const fs::path& root);

/// The values of ProgramFiles, ProgramFiles(x86), ProgramW6432, SystemRoot.
using SystemVars = std::map<std::string, std::string>;

/// The candidate folder beside the program and the reason against it.
struct Candidate {
  std::string dir;
  std::string reason;
};
[[nodiscard]] Candidate outCandidate(std::string_view system, std::string_view program,
                                     std::string_view temp, const SystemVars& vars);
/// outCandidate's folder + "dist" when it has no reason and can be written
/// (probed with a ".wizard-" file), else root + "dist" with the reason.
[[nodiscard]] OutDir defaultOut(const fs::path& root, std::string_view system, std::string_view program,
                                std::string_view temp, const SystemVars& vars);
/// Whether the cleaned path is the cleaned root or lies below it.
[[nodiscard]] bool within(std::string_view path, std::string_view root, bool foldCase,
                          PathRules r = hostRules);

// --- the game's and the output's folders ---------------------------------------

/// A game config's data-folder form as a path: "~/rest" under the home
/// folder, "%VAR%rest" under the variable's value, anything else cleaned;
/// empty when the home folder or the variable is missing.
[[nodiscard]] fs::path ExpandData(std::string_view form);
[[nodiscard]] std::string expandData(std::string_view form, PathRules r, const Getenv& env,
                                     std::string_view home);

/// Whether one folder is, holds or lies inside the other (case ignored).
[[nodiscard]] bool Overlaps(std::string_view a, std::string_view b, PathRules r);
[[nodiscard]] bool Overlaps(const fs::path& a, const fs::path& b);

/// The protected folder the output folder clashes with: "data", "src",
/// "dump" or "" (tested in that order).
[[nodiscard]] std::string OutClash(const fs::path& out, const fs::path& root, const fs::path& data,
                                   const fs::path& game);

// --- space and volumes --------------------------------------------------------

/// The path or its nearest existing ancestor.
[[nodiscard]] base::Result<fs::path> existing(const fs::path& p);
/// Bytes free to this user on the volume of the path's nearest existing
/// ancestor.
[[nodiscard]] base::Result<uint64_t> Free(const fs::path& p);
[[nodiscard]] bool IsDir(const fs::path& p);
/// Whether both paths' nearest existing ancestors lie on one volume.
[[nodiscard]] bool SameVolume(const fs::path& a, const fs::path& b);
/// Whether two Windows volume names ("C:", "\\host\share") are one volume:
/// compared without regard to case; false when either is empty.
[[nodiscard]] bool sameVolumeName(std::string_view a, std::string_view b);
/// Bytes of the regular files under the folder; links are never followed.
[[nodiscard]] uint64_t TreeSize(const fs::path& folder);
/// The bytes an output bundle needs: the game's size plus 1 GiB.
[[nodiscard]] constexpr uint64_t BundleNeed(uint64_t gameSize) { return gameSize + (uint64_t(1) << 30); }
/// Whether this computer is a Steam Deck (never on Windows).
[[nodiscard]] bool IsDeck();

// --- host facts (per system, in the _posix/_windows files) ---------------------

/// The home folder, or empty.
[[nodiscard]] std::string homeDir();
/// The per-user configuration folder, or empty when there is none.
[[nodiscard]] std::string userConfigDir();
/// The running program's path with links resolved.
[[nodiscard]] base::Result<fs::path> programPath();

}  // namespace hostinfo
