// The system's openers, and the safety rules in front of them.
#include "screens/work.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <fmt/format.h>

#include "base/files.h"
#include "base/text.h"
#include "ready/host.h"

namespace screens {

namespace fs = std::filesystem;

std::string_view hostTarget() {
  static const std::string target = ready::thisHost().target;  // one answer for the whole program
  return target;
}

base::Status startDetached(const opener& o) {
  QProcess p;
  p.setProgram(QString::fromStdString(o.program));
  QStringList args;
  for (const auto& a : o.args) args << QString::fromStdString(a);
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  if (!p.startDetached()) return base::fail(fmt::format("start {}: {}", o.program, p.errorString().toStdString()));
  return {};
}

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

base::Status checkURL(std::string_view url) {
  QUrl u(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
  std::string scheme = base::toLowerASCII(u.scheme().toStdString());
  if (!u.isValid() || (scheme != "http" && scheme != "https") || u.host().isEmpty() ||
      url.find_first_of("\r\n\t ") != std::string_view::npos)
    return base::fail(fmt::format("open {}: only web addresses (http or https) are opened", base::quote(url)));
  return {};
}

fs::path folderOf(const fs::path& p) {
  std::error_code ec;
  if (fs::is_directory(p, ec)) return p;
  fs::path parent = p.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

base::Status OpenURL(std::string_view url, const starter& start, std::string_view host) {
  if (auto ok = checkURL(url); !ok) return ok;
  return start(urlOpener(host, url));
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

}  // namespace screens
