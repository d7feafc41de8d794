// The window's file and folder chooser.
#include "screens/chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "base/files.h"
#include "screens/dialogs.h"

namespace screens {

namespace {

// Asks the player for one file or folder and hands the chosen path to a callback. filterFor turns
// the ask into a name filter, then choose either blocks in a static QFileDialog call or shows a
// self-deleting dialog and returns while it is open. Both ways pass the path through native, and a
// cancel never reaches the callback.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The path as the system writes it: Qt answers with "/" everywhere.
std::string native(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

}  // namespace

nameFilter filterFor(const chooseAsk& ask, std::string_view target, bool native) {
  if (ask.filter.empty()) return {};
  const bool foldsCase = native && (target == "windows" || target == "macos");
  QStringList globs;
  for (const std::string& p : ask.patterns) {
    QString glob = qs(p);
    if (!foldsCase) {
      QString any;
      // Each letter becomes a bracket pair, so *.iso turns into *.[iI][sS][oO]; stars, dots and
      // digits stay as they are.
      for (QChar c : glob) any += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
      glob = any;
    }
    globs << glob;
  }
  // Both values go in with one call, so a %1 or %2 inside the filter's name is not expanded again.
  return {QStringLiteral("%1 (%2)").arg(qs(ask.filter), globs.join(QLatin1Char(' '))), !foldsCase};
}

void choose(QWidget* over, bool noDialog, const chooseAsk& ask, std::function<void(const std::string&)> then,
            std::string_view target) {
  const nameFilter f = filterFor(ask, target, !noDialog);
  QFileDialog::Options o;
  if (f.hideDetails) o |= QFileDialog::HideNameFilterDetails;
  if (ask.folder) o |= QFileDialog::ShowDirsOnly;
  if (!noDialog) {
    const QString title = qs(ask.title);
    const QString start = ask.start.empty() ? QString() : qs(base::pathText(ask.start));
    const QString got = ask.folder ? QFileDialog::getExistingDirectory(over, title, start, o)
                                   : QFileDialog::getOpenFileName(over, title, start, f.text, nullptr, o);
    if (!got.isEmpty()) then(native(got));
    return;
  }
  auto* d = new QFileDialog(over);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setFileMode(ask.folder ? QFileDialog::Directory : QFileDialog::ExistingFile);
  d->setOptions(o | QFileDialog::DontUseNativeDialog);
  if (!f.text.isEmpty()) d->setNameFilter(f.text);
  // Set after the mode, which would otherwise give it a caption of Qt's.
  d->setWindowTitle(QString());
  // The callback moves into the connection because the answer comes after choose has returned; the
  // connection ends with the dialog.
  QObject::connect(d, &QFileDialog::fileSelected, d, [then = std::move(then)](const QString& path) {
    if (!path.isEmpty()) then(native(path));
  });
  showOver(d);
}

}  // namespace screens
