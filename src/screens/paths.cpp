// The Welcome page: the fresh-or-update cards, the build and output
// folders with their checks, the newer-wizard switch, and saving settings.
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/files.h"
#include "kit/choice.h"
#include "kit/copy.h"
#include "screens/frame.h"
#include "kit/icons.h"
#include "screens/mainwindow.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/quiet.h"
#include "kit/tip.h"
#include "screens/wizard.h"
#include "screens/work.h"

namespace screens {

namespace {

// Reads the bytes as UTF-8, so a path or message with non-ASCII characters has to arrive in that
// encoding to display correctly.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The help line under the cards, per path.
std::string pathHelpText(const std::string& path) {
  // The keys match exactly, and they are the same strings pathChoice gives its cards. Any other
  // value, including the empty path before a choice is made, falls through to the prompt at the
  // end.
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

// A folder's path, wrapped where it must (a plain label breaks inside a
// long name when no word boundary fits) and selectable: the text is the
// path itself, so a copy of it can be pasted elsewhere.
QLabel* pathLabel() {
  auto* l = new QLabel;
  // Without this, QLabel guesses the format, and a folder name that looks like markup would be
  // rendered instead of shown as it is.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

// Accepts a null label, so setRoot and setOut can run when the page's labels do not exist.
void setPathLabel(QLabel* l, const fs::path& p) {
  if (!l) return;
  l->setText(qs(base::pathText(p)));
}

// A bold name with a quiet note at its right.
QWidget* folderHead(const QString& name, const QString& note) {
  // The stretch of 1 on the note gives it all the width the bold name leaves, so the note is the
  // one that wraps in a narrow window.
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 8, 0, 0);
  row->addWidget(bold(name));
  quietText* q = newQuiet("placeholder", "", false);
  q->setWrap(true);
  q->SetText(note);
  row->addWidget(q, 1);
  return w;
}

}  // namespace

// Builds the widgets from the current root, out, settings and st, and keeps pointers to the ones
// that change later (folders, rootLabel, outLabel, outNote), which the setters below then update
// in place. The returned record carries two callbacks that read the wizard's live state.
page Wizard::welcomePage() {
  auto* scroll = new QScrollArea;
  scroll->setObjectName("welcome");
  // The inner widget follows the viewport's width, so long text wraps. That matters because the
  // horizontal scroll bar is off and anything wider could not be reached.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Scrolling moves the items away from under an open tip, so the tip is closed at the first
  // movement.
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { hideTip(*this); });

  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 8, 8);
  col->setSpacing(10);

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
  // Reads the state back from the property and flips it, so a click also works properly after
  // showOutClash has opened the fold by itself.
  QObject::connect(folders, &QToolButton::clicked, this, [this] { setFoldersOpen(!foldersOpen()); });
  auto* fold = new QVBoxLayout(foldersBody);
  fold->setContentsMargins(18, 0, 0, 0);

  fold->addWidget(folderHead("Build folder", qs(fmt::format(
                                                 "The tools, the source code and the build go here. About {} GB.", 15))));
  {
    auto* row = new QHBoxLayout;
    rootLabel = pathLabel();
    rootLabel->setObjectName("rootLabel");
    setPathLabel(rootLabel, root);
    row->addWidget(rootLabel, 1);
    auto* change = new QPushButton(QString::fromUtf8("Change\u2026"));
    change->setObjectName("changeRoot");
    QObject::connect(change, &QPushButton::clicked, this, [this] { pickRoot(); });
    row->addWidget(change, 0, Qt::AlignTop);
    fold->addLayout(row);
  }
  foundLabel = para("");
  foundLabel->hide();
  fold->addWidget(foundLabel);

  fold->addWidget(folderHead("Output folder",
                             qs(fmt::format("The finished game bundle goes here. About {} GB.", 4))));
  {
    auto* row = new QHBoxLayout;
    outLabel = pathLabel();
    outLabel->setObjectName("outLabel");
    setPathLabel(outLabel, out);
    row->addWidget(outLabel, 1);
    auto* change = new QPushButton(QString::fromUtf8("Change\u2026"));
    change->setObjectName("changeOut");
    QObject::connect(change, &QPushButton::clicked, this, [this] { pickOut(); });
    row->addWidget(change, 0, Qt::AlignTop);
    fold->addLayout(row);
  }
  {
    outNote = newQuiet("error", "", true);
    outNote->setWrap(true);
    outNote->setObjectName("outNote");
    outNote->hide();
    fold->addWidget(outNote);
  }

  updateBox = new QCheckBox("Check for a newer wizard");
  updateBox->setObjectName("updateBox");
  QObject::connect(updateBox, &QCheckBox::toggled, this, [this](bool on) {
    // The setting is stored as a negative: a ticked box means no_update_check is false.
    settings.no_update_check = !on;
    saveSettings();
  });
  updateBox->setChecked(!settings.no_update_check);
  fold->addWidget(updateBox);

  if (firstRun) {
    QLabel* unsigned_ = para("This program is not signed; the release page lists each download's SHA256.");
    unsigned_->setObjectName("unsignedLine");
    fold->addWidget(unsigned_);
  }

  col->addWidget(folders);
  col->addWidget(foldersBody);
  col->addStretch(1);
  scroll->setWidget(inner);

  // Has to come after the widgets are in their layouts and the scroll area. showOutClash may show
  // outNote and foldersBody, which without a parent would open as windows of their own, and it
  // walks up the parents to find the scroll area. A clash present from the start therefore opens
  // the fold at once.
  showOutClash();
  showFolderFound();

  page p;
  p.title = "Welcome";
  p.obj = scroll;
  // The clash also depends on st->Dump, which is not set on this page, so the answer from when the
  // page was built may no longer hold.
  p.enter = [this] { showOutClash(); };
  // Needs a chosen path, both folders and no clash. The clash is worked out afresh on each call,
  // not read from the note, so the two cannot drift apart through a missed update.
  p.ready = [this] { return !st->Path.empty() && !root.empty() && !out.empty() && outClash().empty(); };
  return p;
}

QWidget* Wizard::pathChoice() {
  pathTiles.clear();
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
    // The lambda copies key because the loop's string is gone by the time a card is clicked.
    choiceCard* card = newChoiceCard(stockIcon(c.icon, "primary"), c.title, c.sub, false, [this, key] { setPath(key); });
    card->setObjectName(QString("path-") + c.key);
    pathTiles[key] = card;
    grid->addWidget(card, 0, column++);
  }
  col->addWidget(gridW);
  pathHelp = hintLine("");
  pathHelp->setObjectName("pathHelp");
  col->addWidget(pathHelp);
  // Comes last because it needs both the filled pathTiles and pathHelp. It marks the card for a
  // path that st already holds.
  syncPath();
  return w;
}

// Makes the cards and the help line follow st->Path, the one place the choice is kept. With
// "update" the second card is on and the first off; with an empty path both are off.
void Wizard::syncPath() {
  for (auto& [key, card] : pathTiles) card->setOn(key == st->Path);
  if (pathHelp) pathHelp->SetText(qs(pathHelpText(st->Path)));
}

// Picking the current path again saves nothing, but syncPath still runs, so the cards are put back
// in step with st->Path whatever the click did to them.
void Wizard::setPath(const std::string& path) {
  if (path != st->Path) {
    st->Path = path;
    settings.path = path;
    saveSettings();
  }
  syncPath();
  // The choice can change whether the page is ready, so the navigation is refreshed, but not while
  // there are no pages yet.
  if (!pages.empty()) refreshNav();
}

// Returns an empty string when the output folder is acceptable; ready() relies on that. The data
// folder is looked up under this computer's target and stays an empty path when the configuration
// has no entry for it.
std::string Wizard::outClash() const {
  fs::path data;
  auto it = opt.Cfg.data.find(std::string(hostTarget()));
  if (it != opt.Cfg.data.end()) data = hostinfo::ExpandData(it->second);
  return hostinfo::OutClash(out, root, data, base::pathFrom(st->Dump));
}

// Shows or clears the warning to match outClash(). A clash also opens the fold, since the note
// sits inside it and would otherwise stay hidden; clearing the warning leaves the fold as it is.
void Wizard::showOutClash() {
  if (!outNote) return;
  QString text = outClashText(qs(outClash()));
  if (!text.isEmpty()) {
    outNote->SetText(text);
    outNote->show();
    setFoldersOpen(true);
    // The warning is why Start stays off: scroll it into sight once the
    // opened fold has its size.
    for (QWidget* p = outNote->parentWidget(); p; p = p->parentWidget())
      if (auto* sa = qobject_cast<QScrollArea*>(p)) {
        // The call runs from the event loop later, when the page may have been taken down. The
        // guarded pointers turn null if their widgets are deleted, and isVisible() skips the
        // scroll if the fold was closed or the page is not in front.
        QPointer<QScrollArea> area(sa);
        QPointer<QWidget> note(outNote);
        QTimer::singleShot(0, sa, [area, note] {
          if (area && note && note->isVisible()) area->ensureWidgetVisible(note, 0, 8);
        });
        break;
      }
  } else {
    outNote->SetText("");
    outNote->hide();
  }
}

// The property, the arrow and the body's visibility change together here; setting one of them
// elsewhere would make foldersOpen() disagree with what is seen.
void Wizard::setFoldersOpen(bool open) {
  if (!folders) return;
  folders->setProperty("open", open);
  folders->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  foldersBody->setVisible(open);
}

bool Wizard::foldersOpen() const { return folders && folders->property("open").toBool(); }

void Wizard::saveSettings() {
  // A failed save is only logged. The change stays in the settings in memory and the caller
  // carries on, so the choice still holds for this run.
  if (auto ok = hostinfo::SaveSettings(setDir, settings); !ok) Logf("settings: {}", ok.error().message());
}

// An empty string is a cancelled chooser and changes nothing. Otherwise the order matters: root is
// set first, the default output is derived from it, and only then is the clash checked against the
// new pair.
void Wizard::setRoot(const std::string& folder) {
  if (folder.empty()) return;
  root = base::pathFrom(folder);
  settings.root = folder;
  saveSettings();
  setPathLabel(rootLabel, root);
  // Until the player picks an output folder, it moves along with the build folder. DefaultOut may
  // settle on another place and give a reason, which goes to the log.
  if (outDefault) {
    hostinfo::OutDir od = hostinfo::DefaultOut(root);
    out = od.dir;
    if (!od.reason.empty()) Logf("output folder: {}; using {}", od.reason, base::pathText(od.dir));
    setPathLabel(outLabel, out);
  }
  showOutClash();
  showFolderFound();
  // These results belong to the previous folder. With doctor gone, the Checks and Platforms pages
  // are not ready until a new check has filled it again.
  env.reset();
  doctor.reset();
  // A check still under way was started for the old folder, so the run number moves on and the
  // wizard stops counting it as running.
  if (checking) {
    ++*checksRun;
    checking = false;
    checksErr.reset();
  }
  // The chip no longer speaks for this folder: an earlier "ready" goes too.
  showChip();
  refreshNav();
}

void Wizard::setOut(const std::string& folder) {
  if (folder.empty()) return;
  out = base::pathFrom(folder);
  settings.out = folder;
  // From here on the folder is the player's own choice, and a later setRoot leaves it alone.
  outDefault = false;
  saveSettings();
  setPathLabel(outLabel, out);
  showOutClash();
  if (cur == pReview) fillSummary();
  refreshNav();
}

// Calls then before returning, in both branches. A cancel reaches it as an empty string from the
// native chooser, while the Qt dialog below does not call it at all; setRoot and setOut ignore an
// empty folder, so both end without a change.
void Wizard::pickDir(const std::string& title, const fs::path& start, std::function<void(const std::string&)> then) {
  if (!opt.NoDialog) {
    // The native chooser blocks the GUI thread until it closes; an empty
    // answer is a cancel, which the actions ignore.
    QString dir = QFileDialog::getExistingDirectory(win, qs(title), qs(base::pathText(start)));
    // Qt answers with "/" everywhere; the folder is kept and shown as the
    // system writes it.
    then(dir.isEmpty() ? std::string() : QDir::toNativeSeparators(dir).toStdString());
    return;
  }
  QFileDialog d(win);
  d.setFileMode(QFileDialog::Directory);
  d.setOption(QFileDialog::ShowDirsOnly, true);
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty())
    then(QDir::toNativeSeparators(d.selectedFiles().first()).toStdString());
}

void Wizard::pickRoot() {
  pickDir("Build folder", root, [this](const std::string& p) { setRoot(p); });
}

void Wizard::pickOut() {
  pickDir("Output folder", out, [this](const std::string& p) { setOut(p); });
}

}  // namespace screens
