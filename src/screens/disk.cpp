// The Welcome page's line on the clone the build folder already holds.
#include <QLabel>

#include "ready/disk.h"
#include "repo/mark.h"
#include "screens/wizard.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

void Wizard::showFolderFound() {
  guiOnly();
  if (!welcome.foundLabel) return;
  std::optional<std::string> local = opt.Source ? std::optional<std::string>(opt.Source->Commit) : std::nullopt;
  std::string line = ready::folderFound(repo::MarkIn(root / "src"), opt.Cfg.game.name, local);
  welcome.foundLabel->setText(qs(line));
  welcome.foundLabel->setVisible(!line.empty());
}

}  // namespace screens
