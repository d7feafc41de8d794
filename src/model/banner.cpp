// The local-source banner.
#include "model/banner.h"

#include <fmt/format.h>

namespace model {

// Formats the notice; substr stops at the end of the text, so a short or even empty commit cannot
// throw.
std::string SourceBanner(std::string_view commit, bool dirty, std::string_view path) {
  std::string text = fmt::format("Local source: {}, not a release; nothing is published", commit.substr(0, 7));
  if (dirty) text += fmt::format("; uncommitted changes in {} are not built", path);
  return text;
}

}  // namespace model
