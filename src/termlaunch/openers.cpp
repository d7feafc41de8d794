// The system openers' command lines and the folder rules in front of them.
#include "termlaunch/openers.h"

#include "base/files.h"
#include "base/text.h"

namespace termlaunch {

namespace fs = std::filesystem;

opener urlOpener(std::string_view host, std::string_view url) {
  if (host == "windows") return {"rundll32", {"url.dll,FileProtocolHandler", std::string(url)}};
  if (host == "macos") return {"open", {std::string(url)}};
  return {"xdg-open", {std::string(url)}};
}

opener pathOpener(std::string_view host, const fs::path& folder) {
  std::string p = base::pathText(folder);
  if (host == "windows") return {"explorer", {p}};
  if (host == "macos") return {"open", {p}};
  return {"xdg-open", {p}};
}

fs::path folderOf(const fs::path& p) {
  std::error_code ec;
  if (fs::is_directory(p, ec)) return p;
  fs::path parent = p.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

base::Status OpenPath(const fs::path& p, const starter& start, std::string_view host) {
  std::error_code ec;
  fs::path folder = fs::absolute(folderOf(p), ec);
  if (ec) folder = folderOf(p);
  // Windows' file manager reads a "/" as the start of a switch.
  folder.make_preferred();
  // The Mac's opener starts an app bundle (a folder) instead of showing it.
  if (host == "macos" && base::endsWith(base::toLowerASCII(base::pathText(folder.filename())), ".app"))
    folder = folder.parent_path();
  return start(pathOpener(host, folder));
}

}  // namespace termlaunch
