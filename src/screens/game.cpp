// The Your game page: where the player's own copy of the game comes in,
// how it is tested here, and the plan that says whether it is the right one.
#include "screens/game.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "base/files.h"
#include "base/text.h"
#include "kit/buttons.h"
#include "kit/cards.h"
#include "kit/copy.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/taprow.h"
#include "kit/text.h"
#include "kit/thinbar.h"
#include "kit/wraptext.h"
#include "ready/dump.h"
#include "ready/seed.h"
#include "screens/chooser.h"
#include "screens/dialogs.h"
#include "screens/pagekit.h"
#include "screens/states.h"
#include "screens/threads.h"
#include "screens/work.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Empties a box that is being rebuilt. Its widgets go later, not now: the
// rebuild may run inside a signal of one of them. `keep` (a widget reused
// across rebuilds) is taken out first and parked, hidden, on the box.
void clearBox(QWidget* box, QWidget* keep) {
  if (keep && keep->parentWidget() != box) {
    keep->hide();
    keep->setParent(box);
  }
  QLayout* l = box->layout();
  while (QLayoutItem* it = l->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      deleteAfterPaints(w);
    }
    delete it;
  }
}

}  // namespace

// ---- the page ------------------------------------------------------------------------

page& gameView::dumpPage() {
  guiOnly();
  auto* scroll = new QScrollArea;
  scroll->setObjectName("yourGame");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 8, 8);
  col->setSpacing(themeGap() * 2);
  // Handed to the scroll area while still empty: the area sizes its content
  // when it gets it, and the full page is laid out once, styled, on show.
  scroll->setWidget(inner);

  const QString name = qs(w.opt.Cfg.game.name);
  col->addWidget(para(dumpIntro(name)));

  std::vector<QPushButton*> choose;
  if (!w.opt.NoDialog) {
    QPushButton* image = button(QString::fromUtf8("Choose a disc image\u2026"),
                                stockIcon(QStringLiteral("file"), QStringLiteral("foreground")),
                                [this] { pickDump(false); });
    image->setObjectName("chooseImage");
    QPushButton* folder = button(QString::fromUtf8("Choose a folder\u2026"),
                                 stockIcon(QStringLiteral("folderOpen"), QStringLiteral("foreground")),
                                 [this] { pickDump(true); });
    folder->setObjectName("chooseFolder");
    choose = {image, folder};
  }
  dumpZone = newDropZone("Drop your disc image or game folder here",
                         "Or choose it below. An image ends in .iso or .xiso; a folder holds default.xbe.", choose,
                         [this](const std::string& p) { setDumpPath(p); });
  dumpZone->setObjectName("dumpZone");
  col->addWidget(dumpZone);

  {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    quietText* lead = newQuiet(QStringLiteral("placeholder"), QStringLiteral("wizSmall"), false);
    lead->SetText("Or type its path:");
    row->addWidget(lead, 0, Qt::AlignVCenter);
    dumpEntry = newPathEntry([this] { blurDump(); });
    dumpEntry->setObjectName("dumpEntry");
    dumpEntry->setPlaceholderText("or type the path here");
    // The entry is named by the words before it, as a reader says them.
    lead->setBuddy(dumpEntry);
    QObject::connect(dumpEntry, &QLineEdit::textChanged, this, [this] { resetDump(); });
    QObject::connect(dumpEntry, &QLineEdit::returnPressed, this, [this] { checkDumpNow(); });
    row->addWidget(dumpEntry, 1);
    col->addLayout(row);
  }

  dumpCard = new QWidget;
  dumpCard->setObjectName("dumpCard");
  auto* cardBox = new QVBoxLayout(dumpCard);
  cardBox->setContentsMargins(0, 0, 0, 0);
  cardBox->setSpacing(themeGap());
  col->addWidget(dumpCard);
  col->addStretch(1);

  dumpBar = newThinBar(0);
  dumpBar->setObjectName("dumpBar");
  dumpBar->setParent(dumpCard);
  dumpBar->hide();

  fillDumpCard();

  title = "Your game";
  obj = scroll;
  return *this;
}

// ---- readiness and Next ------------------------------------------------------------------

std::string gameView::entryText() const {
  return dumpEntry ? std::string(base::trim(dumpEntry->text().toStdString())) : std::string();
}

bool gameView::dumpReady() const {
  guiOnly();
  return ready::dumpReady(entryText(), dumpPath, dumpErr.has_value(), w.checksErr.has_value(), dumpAsked);
}

bool gameView::dumpNext() {
  guiOnly();
  const std::string text = entryText();
  if (text != dumpPath || dumpPath.empty()) {
    checkDumpNow();
    if (dumpErr || !dumpReady()) return false;
  }
  if (dumpErr) return false;
  // Next may be pressed in the moment the entry lost focus and its test
  // started a plan request: the page waits for that answer.
  if (!dumpReady()) return false;
  if (!dumpPlan) return true;
  if (runner::XbeRisk(&*dumpPlan).empty()) return true;
  if (w.xbeAnswered()) return true;
  QDialog* d = w.xbeDialog(*dumpPlan, [this] {
    w.xbeAsked = w.st->Dump;
    w.move(+1);
  });
  d->open();
  return false;
}

// ---- the entry's events ----------------------------------------------------------------

void gameView::setDumpPath(const std::string& path) {
  guiOnly();
  if (!dumpEntry) return;
  dumpEntry->setText(qs(path));
  checkDumpNow();
}

void gameView::forgetTest() {
  dumpRuns.retire();  // `dumpRun` moves on: a plan answer still under way is dropped
  dumpPath.clear();
  dumpErr.reset();
  dumpPlan.reset();
  dumpAsked = false;
}

void gameView::resetDump() {
  guiOnly();
  const std::string text = entryText();
  if (!dumpPath.empty() && text == dumpPath) return;
  forgetTest();
  fillDumpCard();
  w.refreshNav();
}

void gameView::blurDump() {
  guiOnly();
  const std::string text = entryText();
  if (!text.empty() && text != dumpPath) checkDumpNow();
}

void gameView::checkDumpNow() {
  guiOnly();
  forgetTest();
  dumpRun = dumpRuns.take();
  dumpPath = entryText();
  if (!dumpPath.empty()) {
    if (base::Status ok = checkDump(); !ok) dumpErr = ok.error();
  }
  if (!dumpPath.empty() && !dumpErr) askDumpPlan();
  fillDumpCard();
  w.refreshNav();
}

base::Status gameView::checkDump() {
  guiOnly();
  ready::dumpIn in{
      .text = dumpEntry ? dumpEntry->text().toStdString() : std::string(),
      .root = w.root,
      .out = w.out,
      .diskNeed = w.doctor && w.doctor->Resources ? w.doctor->Resources->DiskNeed : std::nullopt,
      .free = w.free,
      .sameVolume = w.sameVolume,
      .treeSize = w.treeSize,
  };
  base::Result<std::string> abs = ready::checkDump(in);
  // The refusal is the player's own sentence: the error dialog shows it as it stands.
  if (!abs) return base::fail(ready::playerError::make(abs.error().message()));
  w.st->Dump = *abs;
  return {};
}

void gameView::reset() {
  guiOnly();
  // Emptying the entry runs its change action when it held text.
  if (dumpEntry) dumpEntry->clear();
  forgetTest();
  w.xbeAsked.clear();
  fillDumpCard();
}

// ---- the plan ---------------------------------------------------------------------------

void gameView::askDumpPlan() {
  guiOnly();
  // Getting ready's end asks again (dumpToolsReady); after it stopped the
  // build checks the game itself.
  if (!w.env || w.checking || w.checksErr) return;
  const std::vector<std::string> builds = w.st->Builds();
  const std::string target = builds.empty() ? w.st->Target : builds.front();
  const std::string seedPath = ready::seedArg(w.root, *w.st);
  ready::seedJob job{seedPath, w.st->Seed()};
  std::vector<model::Args> lists{w.st->For(target).PlanArgs(seedPath, base::pathText(w.out))};
  // The seed gate's ticket only orders the writers of the seed file; whether
  // the answer is still wanted is the test's ticket's alone (`dumpRun`).
  const uint64_t seedTicket = w.seeds->take();

  auto show = [this](ready::planAnswer a) {  // GUI thread only: runs through `dumpRun`
    // Another request overtook this one at the seed gate before it was sent:
    // ask again, now behind that one, unless a request of this same test
    // has answered meanwhile.
    if (a.err && base::is(*a.err, ready::errSuperseded)) {
      if (!dumpAsked) askDumpPlan();
      return;
    }
    if (a.err) w.Logf("your game: {}", a.err->message());
    dumpPlan = a.err || a.plans.empty() ? std::nullopt : a.plans.front();
    dumpAsked = true;
    fillDumpCard();
    w.refreshNav();
  };
  w.async([t = dumpRun, show, gate = w.seeds, seedTicket, job = std::move(job), r = w.env->Runner,
           lists = std::move(lists), ask = w.planAsk] {
    ready::planAnswer a = ready::askPlans(*gate, seedTicket, job, r, lists, ask);
    t.answer([show, a = std::move(a)] { show(a); });
  });
}

void gameView::readyEnded() {
  guiOnly();
  if (!dumpPath.empty() && !dumpErr && !dumpAsked) askDumpPlan();
  fillDumpCard();
}

void gameView::readyBusy() {
  if (w.cur == pGame) fillDumpCard();
}

void gameView::readyProgress(double v) {
  if (dumpBar) dumpBar->SetValue(v);
}

// ---- the card -----------------------------------------------------------------------------

std::vector<gameView::cardLine> gameView::cardLines() const {
  if (dumpPath.empty()) return {};
  std::vector<cardLine> lines{{cardLine::heading, lineState::info, "Your game checked"}};
  if (dumpErr) {
    lines.push_back({cardLine::stated, lineState::failed, errorText(*dumpErr)});
    return lines;
  }
  lines.push_back({cardLine::stated, lineState::ok, ready::dumpKind(base::pathFrom(dumpPath))});
  lines.push_back({cardLine::stated, lineState::ok, "Enough free space for the build and the finished game"});
  if (dumpAsked) {
    const runner::Plan* p = dumpPlan ? &*dumpPlan : nullptr;
    ready::verdict v = ready::verdictLines(p, w.opt.Cfg.game.name);
    if (v.risky && p) {
      riskQuestion q = xbeQuestion(*p);
      lines.push_back({cardLine::stated, lineState::warning, q.title});
      lines.push_back({cardLine::risk, lineState::warning, q.text});
    }
    for (const ready::stateText& l : v.lines) lines.push_back({cardLine::stated, lineOf(l.state), l.text});
  } else if (w.checksErr) {
    lines.push_back({cardLine::stated, lineState::info,
                     "Getting ready stopped, so the game itself is checked when the build starts."});
  } else if (!w.env || w.checking) {
    lines.push_back({cardLine::waiting, lineState::info, ready::waitingText(w.readyWhat)});
  } else {
    lines.push_back({cardLine::asking, lineState::info, "Checking that this is the right game\u2026"});
  }
  return lines;
}

QWidget* gameView::lineView(const cardLine& l) {
  switch (l.kind) {
    case cardLine::heading:
      return heading(qs(l.text));
    case cardLine::stated:
      return stateLine(l.mark, qs(l.text));
    case cardLine::risk: {
      wrapText* t = wrapLine(qs(l.text));
      t->setObjectName("riskLine");
      // Lined up with the title's text, past the icon.
      t->setContentsMargins(int(themeSize(t, QStringLiteral("inlineIcon"))) + themeGap(), 0, 0, 0);
      return t;
    }
    case cardLine::waiting: {
      auto* waiting = new QWidget;
      waiting->setObjectName("dumpWaiting");
      auto* wl = new QVBoxLayout(waiting);
      wl->setContentsMargins(0, 0, 0, 0);
      wl->addWidget(stateLine(lineState::info, qs(l.text)));
      wl->addWidget(dumpBar);
      dumpBar->show();
      return waiting;
    }
    case cardLine::asking: {
      auto* row = new QWidget;
      row->setObjectName("dumpAsking");
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(0, 0, 0, 0);
      const int side = int(themeSize(row, QStringLiteral("inlineIcon")));
      auto* spin = new spinner(side);
      spin->setFixedSize(side, side);
      spin->Start();
      rl->addWidget(spin, 0, Qt::AlignVCenter);
      rl->addWidget(wrapLine(qs(l.text)), 1);
      return row;
    }
  }
  return nullptr;
}

void gameView::dropLine(QWidget* line) {
  // The shared bar is kept for the next wait: parked, hidden, on the card's box.
  if (dumpBar && line->isAncestorOf(dumpBar)) {
    dumpBar->hide();
    dumpBar->setParent(dumpCard);
  }
  dropLater(line);
}

bool gameView::fillDumpCard() {
  guiOnly();
  if (!dumpCard) return false;
  std::vector<cardLine> want = cardLines();
  if (want == shownLines) return false;  // the card shows it already

  QLayout* box = dumpCard->layout();
  if (want.empty()) {
    // Nothing tested: no card.
    clearBox(dumpCard, dumpBar);
    shownLines.clear();
    gameCard = nullptr;
    cardBox = nullptr;
    return true;
  }
  if (!gameCard) {
    clearBox(dumpCard, dumpBar);
    gameCard = card(std::vector<QWidget*>{});
    gameCard->setObjectName("gameChecked");
    cardBox = static_cast<QVBoxLayout*>(gameCard->content()->layout());
    box->addWidget(gameCard);
  }
  // Line by line: a line shown as it is wanted stays, the others are made anew.
  for (size_t i = 0; i < want.size(); ++i) {
    if (i < shownLines.size() && shownLines[i] == want[i]) continue;
    if (i < shownLines.size()) {
      QLayoutItem* it = cardBox->takeAt(static_cast<int>(i));
      if (QWidget* old = it->widget()) dropLine(old);
      delete it;
    }
    QWidget* line = lineView(want[i]);
    cardBox->insertWidget(static_cast<int>(i), line);
    // Its place among the card's children follows its place in the card, as
    // for a card made whole: a screen reader, like anything that reads the
    // card's widgets, meets them in order.
    if (QLayoutItem* below = cardBox->itemAt(static_cast<int>(i) + 1))
      if (below->widget()) line->stackUnder(below->widget());
  }
  while (cardBox->count() > static_cast<int>(want.size())) {
    QLayoutItem* it = cardBox->takeAt(static_cast<int>(want.size()));
    if (QWidget* old = it->widget()) dropLine(old);
    delete it;
  }
  shownLines = std::move(want);
  return true;
}

// ---- the choose dialogs -------------------------------------------------------------------

void gameView::pickDump(bool folder) {
  guiOnly();
  chooseAsk ask{.title = dumpDialogTitle(qs(w.opt.Cfg.game.name)).toStdString(), .folder = folder};
  if (!folder) {
    ask.filter = "Disc images";
    ask.patterns = {"*.iso", "*.xiso"};
  }
  // A cancel does nothing.
  choose(w.window(), w.opt.NoDialog, ask, [this](const std::string& p) { setDumpPath(p); });
}

}  // namespace screens
