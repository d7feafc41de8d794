// The Welcome page: the fresh-or-update cards, the build and output
// folders with their checks, the newer-wizard switch, and saving settings.
#include "screens/welcome.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/files.h"
#include "kit/choice.h"
#include "kit/copy.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/tip.h"
#include "screens/dialogs.h"
#include "screens/frame.h"
#include "screens/mainwindow.h"
#include "screens/wizard.h"
#include "screens/work.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The help line under the cards, per path.
std::string pathHelpText(const std::string& path) {
  if (path == "fresh")
    return "A complete installer: for a first install, a new device, or to start over. Your saves and settings on "
           "the device are kept.";
  if (path == "update")
    return "A small update for a device that already has a build made with this wizard. Only what changed is "
           "copied.";
  return "Pick one to see what it makes.";
}

// A quiet hint line (the Options page's hint text has the same look).
quietText* hintLine(const QString& text) {
  quietText* q = newQuiet("placeholder", "helperText", false);
  q->setWrap(true);
  q->SetText(text);
  return q;
}

void setPathLabel(pathLabel* l, const fs::path& p) {
  if (l) l->SetText(qs(base::pathText(p)));
}

// One folder of the fold: a bold name with a quiet note at its right, then
// the folder's path with a "Change…" button that runs `change`. Gives the
// path's label; `id` names it, and "change" + `id` names the button.
pathLabel* folderRow(QVBoxLayout* into, const QString& name, const QString& note, const QString& id,
                     QObject* owner, std::function<void()> change) {
  auto* head = new QWidget;
  auto* top = new QHBoxLayout(head);
  top->setContentsMargins(0, 8, 0, 0);
  top->addWidget(bold(name));
  quietText* q = newQuiet("placeholder", "", false);
  q->setWrap(true);
  q->SetText(note);
  top->addWidget(q, 1);
  into->addWidget(head);

  auto* row = new QHBoxLayout;
  auto* label = new pathLabel;
  label->setObjectName(id + "Label");
  auto* button = new QPushButton(QString::fromUtf8("Change\u2026"));
  button->setObjectName("change" + id.left(1).toUpper() + id.mid(1));
  QObject::connect(button, &QPushButton::clicked, owner, [change = std::move(change)] { change(); });
  // The path's first line stands level with the button's text.
  auto* at = new QWidget;
  auto* atCol = new QVBoxLayout(at);
  atCol->setContentsMargins(
      0, std::max(0, (button->sizeHint().height() - label->fontMetrics().lineSpacing()) / 2), 0, 0);
  atCol->addWidget(label);
  row->addWidget(at, 1);
  row->addWidget(button, 0, Qt::AlignTop);
  into->addLayout(row);
  return label;
}

}  // namespace

// ---- the view -------------------------------------------------------------------

void welcomeView::setFoldersOpen(bool open) {
  if (!folders) return;
  folders->setProperty("open", open);
  folders->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  foldersBody->setVisible(open);
}

bool welcomeView::foldersOpen() const { return folders && folders->property("open").toBool(); }

void welcomeView::revealClash() {
  if (!scroll || !outNote) return;
  QPointer<QScrollArea> area(scroll);
  QPointer<QWidget> note(outNote), box(updateBox);
  QTimer::singleShot(0, scroll, [area, note, box] {
    // The fold may have just opened: let its layout settle first, so the
    // positions below are the final ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!area || !note || !note->isVisible()) return;
    // The box under the warning first, then the warning itself, so that a
    // viewport too short for both keeps the warning's top in sight.
    if (box && box->isVisible()) area->ensureWidgetVisible(box, 0, 8);
    area->ensureWidgetVisible(note, 0, 8);
  });
}

// ---- the page ---------------------------------------------------------------------

page Wizard::welcomePage() {
  auto* scroll = new QScrollArea;
  welcome.scroll = scroll;
  scroll->setObjectName("welcome");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { hideTip(*this); });

  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 8, 8);
  col->setSpacing(10);
  // Handed to the scroll area while still empty: the area sizes its content
  // when it gets it, and the full page is laid out once, styled, on show.
  scroll->setWidget(inner);

  const QString game = qs(opt.Cfg.game.name);
  QLabel* head = bold(welcomeHeading(game));
  head->setWordWrap(true);
  QFont hf = head->font();
  hf.setPixelSize(static_cast<int>(themeSize(head, "subHeadingText")));
  head->setFont(hf);
  col->addWidget(head);

  QStringList targets;
  for (const auto& t : opt.Cfg.targets) targets << qs(t);
  col->addWidget(para(welcomeIntro(game, targets)));

  auto* statements = new QWidget;
  auto* grid = new QGridLayout(statements);
  grid->setContentsMargins(0, 4, 0, 4);
  grid->addWidget(newTipItem(tips, stockIcon("storage", "foreground"), "No game inside.", noGameText(game)), 0, 0, Qt::AlignTop);
  grid->addWidget(newTipItem(tips, stockIcon("download", "foreground"), "Downloads only what it needs.",
                             "The free build tools and the game's source code come from their official sites, and "
                             "each download is checked against a known checksum."),
                  0, 1, Qt::AlignTop);
  grid->addWidget(newTipItem(tips, stockIcon("visibilityOff", "foreground"), "Sends nothing of yours.",
                             "Your game, your files and your settings stay on this computer. Apart from the "
                             "downloads above, the only other request is a check for a newer wizard, which you can "
                             "turn off below."),
                  0, 2, Qt::AlignTop);
  col->addWidget(statements);

  col->addWidget(pathChoice());

  // "Folders and updates", folded away at first.
  welcomeView& v = welcome;
  v.folders = new QToolButton;
  v.folders->setObjectName("folders");
  v.folders->setText("Folders and updates");
  // Open or closed is kept in the "open" property: a checked tool button
  // would draw itself pressed.
  v.folders->setProperty("open", false);
  v.folders->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  v.folders->setArrowType(Qt::RightArrow);
  v.folders->setAutoRaise(true);
  v.folders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  v.foldersBody = new QWidget;
  v.foldersBody->hide();
  QObject::connect(v.folders, &QToolButton::clicked, this, [this] {
    folderRows();
    welcome.setFoldersOpen(!welcome.foldersOpen());
  });
  auto* fold = new QVBoxLayout(v.foldersBody);
  fold->setContentsMargins(18, 0, 0, 0);

  col->addWidget(v.folders);
  col->addWidget(v.foldersBody);
  col->addStretch(1);

  // Folded away, the rows can wait for the window's first paint, unless a
  // clash is to be shown in them now.
  if (!opt.LatePages || !outClash().empty()) folderRows();

  page p;
  p.title = "Welcome";
  p.obj = scroll;
  p.enter = [this] { showOutClash(); };
  p.ready = [this] { return !st->Path.empty() && !root.empty() && !out.empty() && outClash().empty(); };
  return p;
}

void Wizard::folderRows() {
  guiOnly();
  welcomeView& v = welcome;
  if (v.rootLabel || !v.foldersBody) return;
  auto* fold = static_cast<QVBoxLayout*>(v.foldersBody->layout());
  v.rootLabel = folderRow(fold, "Build folder",
                          qs(fmt::format("The tools, the source code and the build go here. About {} GB.", 15)),
                          "root", this, [this] { pickRoot(); });
  setPathLabel(v.rootLabel, root);
  v.foundLabel = para("");
  v.foundLabel->hide();
  fold->addWidget(v.foundLabel);

  v.outLabel = folderRow(fold, "Output folder", qs(fmt::format("The finished game bundle goes here. About {} GB.", 4)),
                         "out", this, [this] { pickOut(); });
  setPathLabel(v.outLabel, out);
  v.outNote = newQuiet("error", "", true);
  v.outNote->setWrap(true);
  v.outNote->setObjectName("outNote");
  v.outNote->hide();
  fold->addWidget(v.outNote);

  v.updateBox = new QCheckBox("Check for a newer wizard");
  v.updateBox->setObjectName("updateBox");
  QObject::connect(v.updateBox, &QCheckBox::toggled, this, [this](bool on) {
    settings.no_update_check = !on;
    saveSettings();
  });
  v.updateBox->setChecked(!settings.no_update_check);
  fold->addWidget(v.updateBox);

  if (firstRun) {
    QLabel* unsigned_ = para("This program is not signed; the release page lists each download's SHA256.");
    unsigned_->setObjectName("unsignedLine");
    fold->addWidget(unsigned_);
  }

  showOutClash();
  showFolderFound();
}

QWidget* Wizard::pathChoice() {
  welcome.pathTiles.clear();
  auto* w = new QWidget;
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 6, 0, 6);
  col->addWidget(heading("What do you want to make?"));
  auto* gridW = new QWidget;
  auto* grid = new QGridLayout(gridW);
  grid->setContentsMargins(0, 0, 0, 0);
  struct cardText {
    const char* key;
    const char* title;
    const char* sub;
    const char* icon;
  };
  const cardText cards[] = {
      {"fresh", "Fresh build", "A complete installer", "fileApplication"},
      {"update", "Update build", "A small update for a build you have", "viewRefresh"},
  };
  int column = 0;
  for (const cardText& c : cards) {
    std::string key = c.key;
    choiceCard* card = newChoiceCard(stockIcon(c.icon, "primary"), c.title, c.sub, false, [this, key] { setPath(key); });
    card->setObjectName(QString("path-") + c.key);
    welcome.pathTiles[key] = card;
    grid->addWidget(card, 0, column++);
  }
  col->addWidget(gridW);
  welcome.pathHelp = hintLine("");
  welcome.pathHelp->setObjectName("pathHelp");
  col->addWidget(welcome.pathHelp);
  syncPath();
  return w;
}

void Wizard::syncPath() {
  for (auto& [key, card] : welcome.pathTiles) card->setOn(key == st->Path);
  if (welcome.pathHelp) welcome.pathHelp->SetText(qs(pathHelpText(st->Path)));
}

void Wizard::setPath(const std::string& path) {
  guiOnly();
  if (path != st->Path) {
    st->Path = path;
    settings.path = path;
    saveSettings();
  }
  syncPath();
  if (!pages.empty()) refreshNav();
}

std::string Wizard::outClash() const {
  fs::path data;
  auto it = opt.Cfg.data.find(std::string(hostTarget()));
  if (it != opt.Cfg.data.end()) data = hostinfo::ExpandData(it->second);
  return hostinfo::OutClash(out, root, data, base::pathFrom(st->Dump));
}

void Wizard::showOutClash() {
  quietText* note = welcome.outNote;
  if (!note) return;
  QString text = outClashText(qs(outClash()));
  if (text.isEmpty()) {
    note->SetText("");
    note->hide();
    return;
  }
  note->SetText(text);
  note->show();
  welcome.setFoldersOpen(true);
  // The warning is why Start stays off, so the player is shown it; but a
  // page that is only being built (a start with the clash saved) opens at
  // its top, where the player begins to read.
  if (welcome.scroll && welcome.scroll->isVisible()) welcome.revealClash();
}

void Wizard::saveSettings() {
  if (auto ok = hostinfo::SaveSettings(setDir, settings); !ok) Logf("settings: {}", ok.error().message());
}

void Wizard::setRoot(const std::string& folder) {
  guiOnly();
  if (folder.empty()) return;
  root = base::pathFrom(folder);
  settings.root = folder;
  saveSettings();
  setPathLabel(welcome.rootLabel, root);
  if (outDefault) {
    hostinfo::OutDir od = hostinfo::DefaultOut(root);
    out = od.dir;
    if (!od.reason.empty()) Logf("output folder: {}; using {}", od.reason, base::pathText(od.dir));
    setPathLabel(welcome.outLabel, out);
  }
  showOutClash();
  showFolderFound();
  env.reset();
  doctor.reset();
  if (checking) {
    checks.dropRun();
    checking = false;
    checksErr.reset();
  }
  // The chip no longer speaks for this folder: an earlier "ready" goes too.
  showChip();
  refreshNav();
}

void Wizard::setOut(const std::string& folder) {
  guiOnly();
  if (folder.empty()) return;
  out = base::pathFrom(folder);
  settings.out = folder;
  outDefault = false;
  saveSettings();
  setPathLabel(welcome.outLabel, out);
  showOutClash();
  if (cur == pReview) review.fillSummary();
  refreshNav();
}

void Wizard::pickDir(const std::string& title, const fs::path& start, std::function<void(const std::string&)> then) {
  guiOnly();
  if (!opt.NoDialog) {
    // The native chooser blocks the GUI thread until it closes; an empty
    // answer is a cancel, which the actions ignore.
    QString dir = QFileDialog::getExistingDirectory(win, qs(title), qs(base::pathText(start)));
    // Qt answers with "/" everywhere; the folder is kept and shown as the
    // system writes it.
    then(dir.isEmpty() ? std::string() : QDir::toNativeSeparators(dir).toStdString());
    return;
  }
  // The toolkit's own chooser: over the window like the other dialogs, with
  // no title and no start folder of its own; a cancel does nothing.
  auto* d = new QFileDialog(win);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setFileMode(QFileDialog::Directory);
  d->setOption(QFileDialog::ShowDirsOnly, true);
  d->setOption(QFileDialog::DontUseNativeDialog, true);
  // Set after the mode, which would otherwise give it a caption of Qt's.
  d->setWindowTitle(QString());
  QObject::connect(d, &QFileDialog::fileSelected, this, [then = std::move(then)](const QString& dir) {
    if (!dir.isEmpty()) then(QDir::toNativeSeparators(dir).toStdString());
  });
  showOver(d);
}

void Wizard::pickRoot() {
  pickDir("Build folder", root, [this](const std::string& p) { setRoot(p); });
}

void Wizard::pickOut() {
  pickDir("Output folder", out, [this](const std::string& p) { setOut(p); });
}

}  // namespace screens
