// The one-line notice about a developer's local source, shown by the dry
// printout and in the window's header.
#pragma once

#include <string>
#include <string_view>

namespace model {

/// "Local source: <7-char commit>, not a release; nothing is published",
/// followed by "; uncommitted changes in <path> are not built" when dirty.
/// A commit shorter than seven characters is shown whole.
[[nodiscard]] std::string SourceBanner(std::string_view commit, bool dirty, std::string_view path);

}  // namespace model
