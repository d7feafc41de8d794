// The Welcome page: the fresh-or-update cards, the build and output
// folders with their checks and the clone the build folder holds, the
// newer-wizard switch, and the newer-wizard check with its notice.
#include "screens/welcome.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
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

#include <thread>

#include <fmt/format.h>

#include "base/files.h"
#include "kit/text.h"
#include "kit/choice.h"
#include "kit/copy.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/tip.h"
#include "ready/disk.h"
#include "repo/mark.h"
#include "screens/checks.h"
#include "screens/chooser.h"
#include "screens/dialogs.h"
#include "screens/pagekit.h"
#include "screens/work.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace fs = std::filesystem;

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
  button->setAccessibleDescription(name);  // which folder it changes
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

page& welcomeView::welcomePage(kit::tipLayer* tips) {
  guiOnly();
  scroll = new QScrollArea;
  scroll->setObjectName("welcome");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [tips] {
    if (tips) tips->hide(nullptr);
  });

  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 8, 8);
  col->setSpacing(10);
  // Handed to the scroll area while still empty: the area sizes its content
  // when it gets it, and the full page is laid out once, styled, on show.
  scroll->setWidget(inner);

  const QString game = qs(w.opt.Cfg.game.name);
  QLabel* head = bold(welcomeHeading(game));
  head->setWordWrap(true);
  QFont hf = head->font();
  hf.setPixelSize(static_cast<int>(themeSize(head, "subHeadingText")));
  head->setFont(hf);
  col->addWidget(head);

  QStringList targets;
  for (const auto& t : w.opt.Cfg.targets) targets << qs(t);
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
  folders = new QToolButton;
  folders->setObjectName("folders");
  folders->setText("Folders and updates");
  // Open or closed is kept in the "open" property: a checked tool button
  // would draw itself pressed.
  folders->setProperty("open", false);
  folders->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  folders->setArrowType(Qt::RightArrow);
  folders->setAutoRaise(true);
  folders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  foldersBody = new QWidget;
  foldersBody->hide();
  QObject::connect(folders, &QToolButton::clicked, this, [this] {
    folderRows();
    setFoldersOpen(!foldersOpen());
  });
  auto* fold = new QVBoxLayout(foldersBody);
  fold->setContentsMargins(18, 0, 0, 0);

  col->addWidget(folders);
  col->addWidget(foldersBody);
  col->addStretch(1);

  // Folded away, the rows can wait for the window's first paint, unless a
  // clash is to be shown in them now.
  if (!w.opt.LatePages || !w.outClash().empty()) folderRows();

  title = "Welcome";
  obj = scroll;
  return *this;
}

bool welcomeView::ready() const {
  return !w.st->Path.empty() && !w.root.empty() && !w.out.empty() && w.outClash().empty();
}

void welcomeView::folderRows() {
  guiOnly();
  if (rootLabel || !foldersBody) return;
  auto* fold = static_cast<QVBoxLayout*>(foldersBody->layout());
  rootLabel = folderRow(fold, "Build folder",
                        qs(fmt::format("The tools, the source code and the build go here. About {} GB.", 15)), "root",
                        this, [this] { pickRoot(); });
  setPathLabel(rootLabel, w.root);
  foundLabel = para("");
  foundLabel->hide();
  fold->addWidget(foundLabel);

  outLabel = folderRow(fold, "Output folder", qs(fmt::format("The finished game bundle goes here. About {} GB.", 4)),
                       "out", this, [this] { pickOut(); });
  setPathLabel(outLabel, w.out);
  outNote = newQuiet("error", "", true);
  outNote->setWrap(true);
  outNote->setObjectName("outNote");
  outNote->hide();
  fold->addWidget(outNote);

  updateBox = new QCheckBox("Check for a newer wizard");
  updateBox->setObjectName("updateBox");
  QObject::connect(updateBox, &QCheckBox::toggled, this, [this](bool on) {
    w.settings.no_update_check = !on;
    w.saveSettings();
  });
  updateBox->setChecked(!w.settings.no_update_check);
  fold->addWidget(updateBox);

  if (w.firstRun) {
    QLabel* unsigned_ = para("This program is not signed; the release page lists each download's SHA256.");
    unsigned_->setObjectName("unsignedLine");
    fold->addWidget(unsigned_);
  }

  showOutClash();
  showFolderFound();
}

QWidget* welcomeView::pathChoice() {
  guiOnly();
  pathTiles.clear();
  auto* box = new QWidget;
  auto* col = new QVBoxLayout(box);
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
    pathTiles[key] = card;
    grid->addWidget(card, 0, column++);
  }
  col->addWidget(gridW);
  pathHelp = hintText("");
  pathHelp->setObjectName("pathHelp");
  col->addWidget(pathHelp);
  syncPath();
  return box;
}

void welcomeView::syncPath() {
  const std::string& path = w.st->Path;
  guiOnly();
  for (auto& [key, card] : pathTiles) card->setOn(key == path);
  if (pathHelp) pathHelp->SetText(qs(pathHelpText(path)));
}

void welcomeView::setPath(const std::string& path) {
  guiOnly();
  if (path != w.st->Path) {
    w.st->Path = path;
    w.settings.path = path;
    w.saveSettings();
  }
  syncPath();
  // Does nothing until the pages exist.
  w.refreshNav();
}

void welcomeView::reset() {
  guiOnly();
  syncPath();
}

void welcomeView::showOutClash() {
  guiOnly();
  quietText* note = outNote;
  if (!note) return;
  QString text = outClashText(qs(w.outClash()));
  if (text.isEmpty()) {
    note->SetText("");
    note->hide();
    return;
  }
  note->SetText(text);
  note->show();
  setFoldersOpen(true);
  // The warning is why Start stays off, so the player is shown it; but a
  // page that is only being built (a start with the clash saved) opens at
  // its top, where the player begins to read.
  if (scroll && scroll->isVisible()) revealClash();
}

void welcomeView::showFolderFound() {
  guiOnly();
  if (!foundLabel) return;
  std::optional<std::string> local =
      w.opt.Source ? std::optional<std::string>(w.opt.Source->Commit) : std::nullopt;
  std::string line = ready::folderFound(repo::MarkIn(w.root / "src"), w.opt.Cfg.game.name, local);
  foundLabel->setText(qs(line));
  foundLabel->setVisible(!line.empty());
}

void welcomeView::setRoot(const std::string& folder) {
  guiOnly();
  if (folder.empty()) return;
  w.root = base::pathFrom(folder);
  w.settings.root = folder;
  w.saveSettings();
  setPathLabel(rootLabel, w.root);
  if (w.outDefault) {
    hostinfo::OutDir od = hostinfo::DefaultOut(w.root);
    w.out = od.dir;
    if (!od.reason.empty()) w.Logf("output folder: {}; using {}", od.reason, base::pathText(od.dir));
    setPathLabel(outLabel, w.out);
  }
  showOutClash();
  showFolderFound();
  w.env.reset();
  w.doctor.reset();
  if (w.checking) {
    checks.dropRun();
    w.checking = false;
    w.checksErr.reset();
  }
  // The chip no longer speaks for this folder: an earlier "ready" goes too.
  w.showChip();
  w.refreshNav();
}

void welcomeView::setOut(const std::string& folder) {
  guiOnly();
  if (folder.empty()) return;
  w.out = base::pathFrom(folder);
  w.settings.out = folder;
  w.outDefault = false;
  w.saveSettings();
  setPathLabel(outLabel, w.out);
  showOutClash();
  w.refreshNav();
}

void welcomeView::pickDir(const std::string& title, const fs::path& start,
                          std::function<void(const std::string&)> then) {
  guiOnly();
  choose(w.window(), w.opt.NoDialog, {.title = title, .start = start, .folder = true}, std::move(then));
}

void welcomeView::pickRoot() {
  pickDir("Build folder", w.root, [this](const std::string& p) { setRoot(p); });
}

void welcomeView::pickOut(std::function<void()> then) {
  pickDir("Output folder", w.out, [this, then = std::move(then)](const std::string& p) {
    setOut(p);
    if (!p.empty() && then) then();
  });
}

// ---- newer-wizard check ------------------------------------------------------------

std::optional<gamecfg::Release> welcomeView::updateRelease() const {
  if (w.opt.Update) return w.opt.Update;
  if (w.opt.Source) return std::nullopt;
  return w.opt.Cfg.release;
}

void welcomeView::leaveWelcome() {
  guiOnly();
  if (updateAsked || w.opt.NoUpdateCheck || w.settings.no_update_check) return;
  std::optional<gamecfg::Release> rel = updateRelease();
  if (!rel || rel->dev) return;
  updateAsked = true;
  checkUpdate();
}

void welcomeView::checkUpdate() {
  guiOnly();
  auto hook = w.latest;
  auto lg = w.log;
  ticket t = releaseCheck.take();
  auto notice = [this](const update::Release& r) { newerNotice(r); };  // GUI thread only
  // A plain thread, never waited for: it holds copies and answers through
  // its ticket alone.
  std::thread([hook, lg, t, notice] {
    auto [rel, note] = hook();
    lg->write("release check: " + note);
    if (rel) t.answer([notice, r = *rel] { notice(r); });
  }).detach();
}

void welcomeView::newerNotice(const update::Release& r) {
  guiOnly();
  auto* d = new QDialog(w.window());
  d->setWindowTitle(newerTitle(qs(r.Tag)));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setObjectName("newerNotice");
  auto* lay = new QVBoxLayout(d);
  lay->addWidget(para("This one keeps working. Download the new one from the release page if you like."));
  auto* notesArea = new QScrollArea;
  notesArea->setWidgetResizable(true);
  notesArea->setMinimumSize(480, 120);
  notesArea->setFrameShape(QFrame::NoFrame);
  QLabel* notes = para(qs(r.Body));
  notes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  notesArea->setWidget(notes);
  lay->addWidget(notesArea, 1);
  auto* row = new QHBoxLayout;
  QPushButton* open = new QPushButton("Open the release page");
  std::string url = r.URL;
  QObject::connect(open, &QPushButton::clicked, this, [this, url] { w.openLink(url); });
  row->addWidget(open);
  row->addStretch(1);
  auto* buttons = new QDialogButtonBox;
  QPushButton* close = buttons->addButton("Close", QDialogButtonBox::RejectRole);
  QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
  row->addWidget(buttons);
  lay->addLayout(row);
  showOver(d);
}

}  // namespace screens
