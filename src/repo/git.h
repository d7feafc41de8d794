// Running git, and the game source clone: made at the pinned release or at a
// developer's local source, moved to a new commit, marked as the wizard's own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/process.h"
#include "base/scope.h"
#include "repo/local.h"
#include "repo/mark.h"

namespace repo {

namespace fs = std::filesystem;

/// What `Ensure` did: the commit the clone stands at now, and the one it
/// stood at before ("" when it was cloned now).
struct Ensured {
  std::string Commit;
  std::string Before;
};

/// A temporary clone of a local source made by `Snapshot`.
struct Snapshotted {
  fs::path Path;       ///< the clone, "src" inside a "qln-source-" temporary folder
  std::string Commit;  ///< the commit it stands at
};

/// How to run git; every checkout operation is one of its methods.
///
///   repo::Git g{"/usr/bin/git", base::processEnvironment(), lineWriter};
///   auto r = g.Ensure(scope, "https://github.com/o/r", "v1.0", pinnedCommit, std::nullopt, root / "src");
///   if (!r) show(r.error().message());   // says what to do, e.g. "... has local changes: ..."
///
/// Texts that reach an error or `ErrLog` never carry credentials written
/// into an address ("https://user:secret@host/..." shows as "https://***@host/...").
struct Git {
  std::string Bin;                ///< the git program; a bare name is looked up on the search path
  std::vector<std::string> Vars;  ///< the environment of every run ("NAME=value"); empty: the wizard's own
  base::ByteSink ErrLog;          ///< receives git's standard error, line by line; empty: dropped

  /// One git run in `folder`: standard output with white space trimmed from
  /// both ends. A failure reads "git ARGS: CAUSE".
  [[nodiscard]] base::Result<std::string> run(const base::Scope& scope, const fs::path& folder,
                                              const std::vector<std::string>& args) const;
  /// As `run`, but standard output exactly as git wrote it (for "-z" output,
  /// where a leading or trailing blank belongs to a file name).
  [[nodiscard]] base::Result<std::string> runRaw(const base::Scope& scope, const fs::path& folder,
                                                 const std::vector<std::string>& args,
                                                 const std::vector<std::string>& extraVars = {}) const;

  /// Makes `folder` a clean clone at the pinned tag and commit, or at the
  /// local source's ref when `local` is set. Refuses, with a message that
  /// says what to do, every case that would overwrite the player's work.
  [[nodiscard]] base::Result<Ensured> Ensure(const base::Scope& scope, std::string_view address,
                                             std::string_view tag, std::string_view commit,
                                             const std::optional<Local>& local, const fs::path& folder) const;

  /// "rev-parse HEAD" in the folder; "" when that fails.
  [[nodiscard]] std::string Head(const base::Scope& scope, const fs::path& folder) const;
  /// The clone's marker, when it can be read and its origin is "repo" or "local".
  [[nodiscard]] std::optional<Mark> ReadMark(const base::Scope& scope, const fs::path& folder) const;
  /// Writes the marker (atomically, 0644; the "qln" folder 0755 when missing).
  [[nodiscard]] base::Status writeMark(const base::Scope& scope, const fs::path& folder, const Mark& m) const;
  /// GIT_DIR/qln/wizard.json, from "rev-parse --absolute-git-dir".
  [[nodiscard]] base::Result<fs::path> markPath(const base::Scope& scope, const fs::path& folder) const;

  /// The ref to build: the one given, "HEAD" for a checkout, or the one head
  /// of a bundle.
  [[nodiscard]] base::Result<std::string> LocalRef(const base::Scope& scope, const Local& local) const;
  /// Whether the checkout has uncommitted changes to tracked files (never
  /// for a bundle; a failing git counts as no).
  [[nodiscard]] bool Dirty(const base::Scope& scope, const Local& local) const;
  /// A temporary clone at the local source's ref, in a new "qln-source-"
  /// folder inside `tempBase` (empty: the system's temporary folder). The
  /// caller removes `Path.parent_path()` when done; on failure nothing is left.
  [[nodiscard]] base::Result<Snapshotted> Snapshot(const base::Scope& scope, const Local& local,
                                                   const fs::path& tempBase) const;
  /// Clones the local source into `dest` at its ref; the marker to write.
  [[nodiscard]] base::Result<Mark> cloneLocal(const base::Scope& scope, const Local& local,
                                              const fs::path& dest) const;
  /// Fetches `ref` from origin into the clone; the commit it names.
  [[nodiscard]] base::Result<std::string> fetchLocal(const base::Scope& scope, const fs::path& folder,
                                                     std::string_view ref) const;

 private:
  base::Status restoreLineEndings(const base::Scope& scope, const fs::path& folder) const;
  std::string legacyTag(const base::Scope& scope, std::string_view address, const fs::path& folder) const;
  base::Result<std::string> fresh(const base::Scope& scope, std::string_view address, std::string_view tag,
                                  std::string_view commit, const std::optional<Local>& local,
                                  const fs::path& folder) const;
  base::Result<Mark> update(const base::Scope& scope, std::string_view address, std::string_view tag,
                            std::string_view commit, std::string_view head, const fs::path& folder) const;
  base::Result<Mark> updateLocal(const base::Scope& scope, const Local& local, std::string_view head,
                                 const fs::path& folder) const;
};

/// The arguments of a release clone:
/// "clone", "--branch", TAG, "--depth", "1", "--", ADDRESS, DEST.
[[nodiscard]] std::vector<std::string> CloneArgs(std::string_view tag, std::string_view address,
                                                 std::string_view dest);

/// The refusal of a tag that no longer points at the pinned commit.
[[nodiscard]] base::Error movedTag(std::string_view address, std::string_view tag, std::string_view pinned,
                                   std::string_view found);

/// The files that "status --porcelain=v2 -z" reports as changed in the work
/// tree only ("1 .M ...") and that "diff --name-only -z HEAD" does not name:
/// changed by line-ending conversion alone. Both outputs untrimmed.
[[nodiscard]] std::vector<std::string> lineEndingOnly(std::string_view statusZ, std::string_view diffZ);

/// Whether Apple's developer tools are installed ("xcode-select -p" succeeds).
[[nodiscard]] bool HaveDeveloperTools();
/// Asks the system to install them ("xcode-select --install").
[[nodiscard]] base::Status InstallDeveloperTools();

}  // namespace repo
