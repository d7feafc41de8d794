// The marker a clone made by the wizard carries in its git folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace repo {

/// Who made a clone and where it stands, stored as "qln/wizard.json" inside
/// the clone's git folder.
///
///   repo::Mark{"repo", "v2026.11.3", "0123abcd..."}   // a clone of the pinned release
///   repo::Mark{"local", "feature", "89ab...", "checkout"}
struct Mark {
  std::string Origin;  ///< "origin": "repo" (pinned release) or "local" (developer's source)
  std::string Ref;     ///< "ref": the tag or the ref asked for
  std::string Commit;  ///< "commit": the full commit id
  std::string Via;     ///< "via": "bundle" or "checkout" for a local source; omitted when empty

  bool operator==(const Mark&) const = default;
};

/// The marker's JSON text: two-space indentation and a final line feed.
[[nodiscard]] std::string markText(const Mark& m);
/// The marker read from JSON text, when it parses and its origin is "repo" or
/// "local".
[[nodiscard]] std::optional<Mark> parseMark(std::string_view text);

/// The marker of the clone in `folder`, read without running git from
/// folder/.git/qln/wizard.json; only a marker that parses, has origin "repo"
/// or "local" and a commit is accepted. Cheap enough for the window's thread.
[[nodiscard]] std::optional<Mark> MarkIn(const std::filesystem::path& folder);

}  // namespace repo
