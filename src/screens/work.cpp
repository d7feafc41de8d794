// Starting the system's openers, and the address check in front of the browser.
#include "screens/work.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <fmt/format.h>

#include "base/text.h"

namespace screens {

// Turns an opener's program and argument list into a detached process, and refuses an unsuitable
// address before any process exists. OpenURL returns checkURL's error without calling `start`;
// otherwise the starter's own status is the result. Success from startDetached means only that the
// program was started, not that it showed anything.
base::Status startDetached(const termlaunch::opener& o) {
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

base::Status checkURL(std::string_view url) {
  QUrl u(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
  std::string scheme = base::toLowerASCII(u.scheme().toStdString());
  if (!u.isValid() || (scheme != "http" && scheme != "https") || u.host().isEmpty() ||
      url.find_first_of("\r\n\t ") != std::string_view::npos)
    return base::fail(fmt::format("open {}: only web addresses (http or https) are opened", base::quote(url)));
  return {};
}

base::Status OpenURL(std::string_view url, const termlaunch::starter& start, std::string_view host) {
  if (auto ok = checkURL(url); !ok) return ok;
  return start(termlaunch::urlOpener(host, url));
}

}  // namespace screens
