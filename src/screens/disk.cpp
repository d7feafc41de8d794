// The build folder's two small services: the Welcome page's line on the
// clone it already holds, and the Done page's size line with "Free space".
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "ready/disk.h"
#include "repo/mark.h"
#include "screens/dialogs.h"
#include "screens/mainwindow.h"
#include "screens/wizard.h"

namespace screens {

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Measures the build folder in the background; the answer of measure `gen`
// is shown only while it is the latest. After a clean, `freed` says how
// much it freed.
void measure(Wizard& w, uint64_t gen, std::optional<int64_t> freed) {
  auto size = w.treeSize;
  fs::path dir = w.root;
  QPointer<QObject> guard(&w);
  auto shown = [&w, gen, freed](uint64_t bytes) {  // GUI thread only
    if (w.diskRun != gen || !w.done.diskLabel) return;
    w.done.diskLabel->setText(qs(freed ? ready::diskFreed(*freed, bytes) : ready::diskSize(bytes)));
  };
  w.async([size, dir, guard, shown] {
    uint64_t bytes = size ? size(dir) : 0;
    onGui(guard, [shown, bytes] { shown(bytes); });
  });
}

}  // namespace

void Wizard::showFolderFound() {
  guiOnly();
  if (!welcome.foundLabel) return;
  std::optional<std::string> local = opt.Source ? std::optional<std::string>(opt.Source->Commit) : std::nullopt;
  std::string line = ready::folderFound(repo::MarkIn(root / "src"), opt.Cfg.game.name, local);
  welcome.foundLabel->setText(qs(line));
  welcome.foundLabel->setVisible(!line.empty());
}

void Wizard::showDisk() {
  guiOnly();
  if (!done.diskLabel) return;
  uint64_t gen = ++diskRun;
  done.diskLabel->setText(qs(ready::diskMeasuring));
  measure(*this, gen, std::nullopt);
}

void Wizard::freeSpace() {
  guiOnly();
  auto* q = new QMessageBox(QMessageBox::Question, qs(ready::freeTitle), qs(ready::freeText),
                            QMessageBox::Yes | QMessageBox::No, win);
  q->setObjectName("freeConfirm");
  q->setAttribute(Qt::WA_DeleteOnClose);
  q->setTextFormat(Qt::PlainText);
  QObject::connect(q, &QMessageBox::finished, this, [this, q](int) {
    if (q->clickedButton() == q->button(QMessageBox::Yes)) runClean();
  });
  showOver(q);
}

void Wizard::runClean() {
  guiOnly();
  if (!env) return;
  runner::Runner r = env->Runner;
  done.freeBtn->setEnabled(false);
  done.diskLabel->setText(qs(ready::diskFreeing));
  auto hook = cleanRun;
  QPointer<QObject> guard(this);
  // Every clean's answer is shown: a clean has no generation of its own.
  auto answer = [this](const base::Result<int64_t>& freed) {  // GUI thread only
    done.freeBtn->setEnabled(true);
    if (!freed) {
      Logf("free space: {}", freed.error().message());
      done.diskLabel->setText(qs(ready::diskNotFreed));
      return;
    }
    Logf("free space: {} bytes", *freed);
    // A measure still under way counts what the clean deleted: drop it.
    measure(*this, ++diskRun, *freed);
  };
  async([hook, r, guard, answer] {
    base::Result<int64_t> freed =
        hook ? hook(r) : base::Result<int64_t>(base::fail("no clean to run"));
    onGui(guard, [answer, freed] { answer(freed); });
  });
}

}  // namespace screens
