// A developer's local source: a git checkout or bundle given as PATH[#REF].
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace repo {

/// A developer's local source.
///
///   auto l = repo::ParseSource("/home/me/port#feature");
///   // l->Path == "/home/me/port", l->Ref == "feature", l->Bundle == false
struct Local {
  std::string Path;     ///< absolute path of the checkout folder or the bundle file (UTF-8)
  std::string Ref;      ///< the ref to build; "" until resolved when none was given
  bool Bundle = false;  ///< the path is a file (a git bundle), not a folder

  /// The address git clones from: a bundle's path as it is; for a folder
  /// "file://" and the path with forward slashes and a leading "/".
  [[nodiscard]] std::string URL() const;
  /// "bundle" or "checkout".
  [[nodiscard]] std::string Via() const;
};

/// Reads the `source` option's value, PATH or PATH#REF (the last "#" splits).
/// The path must exist; a folder must hold a ".git" entry; a file is taken as
/// a bundle without being looked into. A ref that begins with "-" is refused,
/// so it can never reach git as an option.
[[nodiscard]] base::Result<Local> ParseSource(std::string_view value);

/// Refuses a ref or tag that git would read as an option.
[[nodiscard]] base::Status checkRef(std::string_view what, std::string_view ref);

}  // namespace repo
