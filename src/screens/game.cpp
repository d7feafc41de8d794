// The Your game page: where the player's own copy of the game comes in,
// how it is tested here, and the plan that says whether it is the right one.
#include "screens/game.h"

#include <QDir>
#include <QFileDialog>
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
#include "kit/rows.h"
#include "kit/thinbar.h"
#include "ready/dump.h"
#include "ready/seed.h"
#include "screens/dialogs.h"
#include "screens/frame.h"
#include "screens/mainwindow.h"
#include "kit/taprow.h"
#include "screens/wizard.h"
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
      w->deleteLater();
    }
    delete it;
  }
}

}  // namespace

// ---- the page ------------------------------------------------------------------------

page Wizard::dumpPage() {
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

  const QString name = qs(opt.Cfg.game.name);
  col->addWidget(para(dumpIntro(name)));

  std::vector<QPushButton*> choose;
  if (!opt.NoDialog) {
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
  game.dumpZone = newDropZone("Drop your disc image or game folder here",
                              "Or choose it below. An image ends in .iso or .xiso; a folder holds default.xbe.",
                              choose, [this](const std::string& p) { setDumpPath(p); });
  game.dumpZone->setObjectName("dumpZone");
  col->addWidget(game.dumpZone);

  {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    quietText* lead = newQuiet(QStringLiteral("placeholder"), QStringLiteral("wizSmall"), false);
    lead->SetText("Or type its path:");
    row->addWidget(lead, 0, Qt::AlignVCenter);
    game.dumpEntry = newPathEntry([this] { blurDump(); });
    game.dumpEntry->setObjectName("dumpEntry");
    game.dumpEntry->setPlaceholderText("or type the path here");
    QObject::connect(game.dumpEntry, &QLineEdit::textChanged, this, [this] { resetDump(); });
    QObject::connect(game.dumpEntry, &QLineEdit::returnPressed, this, [this] { checkDumpNow(); });
    row->addWidget(game.dumpEntry, 1);
    col->addLayout(row);
  }

  game.dumpCard = new QWidget;
  game.dumpCard->setObjectName("dumpCard");
  auto* cardBox = new QVBoxLayout(game.dumpCard);
  cardBox->setContentsMargins(0, 0, 0, 0);
  cardBox->setSpacing(themeGap());
  col->addWidget(game.dumpCard);
  col->addStretch(1);

  game.dumpBar = newThinBar(0);
  game.dumpBar->setObjectName("dumpBar");
  game.dumpBar->setParent(game.dumpCard);
  game.dumpBar->hide();

  fillDumpCard();

  page p;
  p.title = "Your game";
  p.obj = scroll;
  p.enter = [this] { fillDumpCard(); };
  p.ready = [this] { return dumpReady(); };
  return p;
}

// ---- readiness and Next ------------------------------------------------------------------

namespace {
std::string entryText(const gameView& g) {
  return g.dumpEntry ? std::string(base::trim(g.dumpEntry->text().toStdString())) : std::string();
}
}  // namespace

bool Wizard::dumpReady() const {
  return ready::dumpReady(entryText(game), game.dumpPath, game.dumpErr.has_value(), checksErr.has_value(),
                          game.dumpAsked);
}

bool Wizard::xbeAnswered() const { return !game.xbeAsked.empty() && game.xbeAsked == st->Dump; }

bool Wizard::dumpNext() {
  const std::string text = entryText(game);
  if (text != game.dumpPath || game.dumpPath.empty()) {
    checkDumpNow();
    if (game.dumpErr || !dumpReady()) return false;
  }
  if (game.dumpErr) return false;
  // Next may be pressed in the moment the entry lost focus and its test
  // started a plan request: the page waits for that answer.
  if (!dumpReady()) return false;
  if (!game.dumpPlan) return true;
  if (runner::XbeRisk(&*game.dumpPlan).empty()) return true;
  if (xbeAnswered()) return true;
  QDialog* d = xbeDialog(*game.dumpPlan, [this] {
    game.xbeAsked = st->Dump;
    move(+1);
  });
  d->open();
  return false;
}

// ---- the entry's events ----------------------------------------------------------------

void Wizard::setDumpPath(const std::string& path) {
  if (!game.dumpEntry) return;
  game.dumpEntry->setText(qs(path));
  checkDumpNow();
}

void Wizard::resetDump() {
  const std::string text = entryText(game);
  if (!game.dumpPath.empty() && text == game.dumpPath) return;
  ++game.dumpRun;
  game.dumpPath.clear();
  game.dumpErr.reset();
  game.dumpPlan.reset();
  game.dumpAsked = false;
  fillDumpCard();
  refreshNav();
}

void Wizard::blurDump() {
  const std::string text = entryText(game);
  if (!text.empty() && text != game.dumpPath) checkDumpNow();
}

void Wizard::checkDumpNow() {
  ++game.dumpRun;
  game.dumpPath = entryText(game);
  game.dumpErr.reset();
  game.dumpPlan.reset();
  game.dumpAsked = false;
  if (!game.dumpPath.empty()) {
    if (base::Status ok = checkDump(); !ok) game.dumpErr = ok.error();
  }
  if (!game.dumpPath.empty() && !game.dumpErr) askDumpPlan();
  fillDumpCard();
  refreshNav();
}

base::Status Wizard::checkDump() {
  ready::dumpIn in{
      .text = game.dumpEntry ? game.dumpEntry->text().toStdString() : std::string(),
      .root = root,
      .out = out,
      .diskNeed = doctor && doctor->Resources ? doctor->Resources->DiskNeed : std::nullopt,
      .free = free,
      .sameVolume = sameVolume,
      .treeSize = treeSize,
  };
  base::Result<std::string> abs = ready::checkDump(in);
  // The refusal is the player's own sentence: the error dialog shows it as it stands.
  if (!abs) return base::fail(ready::playerError::make(abs.error().message()));
  st->Dump = *abs;
  return {};
}

void Wizard::forgetDump() {
  // Emptying the entry runs its change action when it held text.
  if (game.dumpEntry) game.dumpEntry->clear();
  ++game.dumpRun;
  game.dumpPath.clear();
  game.dumpErr.reset();
  game.dumpPlan.reset();
  game.dumpAsked = false;
  game.xbeAsked.clear();
  fillDumpCard();
}

// ---- the plan ---------------------------------------------------------------------------

void Wizard::askDumpPlan() {
  // Getting ready's end asks again (dumpToolsReady); after it stopped the
  // build checks the game itself.
  if (!env || checking || checksErr) return;
  const uint64_t gen = game.dumpRun;
  const std::vector<std::string> builds = st->Builds();
  const std::string target = builds.empty() ? st->Target : builds.front();
  const std::string seedPath = ready::seedArg(root, *st);
  ready::seedJob job{seedPath, st->Seed()};
  std::vector<model::Args> lists{st->For(target).PlanArgs(seedPath, base::pathText(out))};
  const uint64_t ticket = seeds->take();
  game.dumpTicket = ticket;

  auto gate = seeds;
  auto ask = planAsk;
  runner::Runner r = env->Runner;
  QPointer<QObject> guard(this);
  async([gate, ticket, job = std::move(job), r = std::move(r), lists = std::move(lists), ask, guard, gen, this] {
    ready::planAnswer a = ready::askPlans(*gate, ticket, job, r, lists, ask);
    onGui(guard, [this, gen, ticket, a = std::move(a)] {
      if (gen != game.dumpRun || ticket != game.dumpTicket) return;
      // Another page's request overtook this one at the seed gate before it
      // was sent: ask again, now behind that one.
      if (a.err && base::is(*a.err, ready::errSuperseded)) {
        askDumpPlan();
        return;
      }
      if (a.err) Logf("your game: {}", a.err->message());
      game.dumpPlan = a.err || a.plans.empty() ? std::nullopt : a.plans.front();
      game.dumpAsked = true;
      fillDumpCard();
      refreshNav();
    });
  });
}

void Wizard::dumpToolsReady() {
  if (!game.dumpPath.empty() && !game.dumpErr && !game.dumpAsked) askDumpPlan();
  fillDumpCard();
}

void Wizard::showReadyWhat(const std::string& what) {
  if (what.empty() || what == readyWhat) return;
  readyWhat = what;
  if (cur == pGame)
    fillDumpCard();
  else if (cur == pDevice)
    device.fillBase();
}

// ---- the card -----------------------------------------------------------------------------

void Wizard::fillDumpCard() {
  if (!game.dumpCard) return;
  clearBox(game.dumpCard, game.dumpBar);
  if (game.dumpPath.empty()) return;

  std::vector<QWidget*> lines{heading("Your game checked")};
  if (game.dumpErr) {
    lines.push_back(stateLine(4, qs(errorText(*game.dumpErr))));
  } else {
    lines.push_back(stateLine(1, qs(ready::dumpKind(base::pathFrom(game.dumpPath)))));
    lines.push_back(stateLine(1, "Enough free space for the build and the finished game"));
    if (game.dumpAsked) {
      const runner::Plan* p = game.dumpPlan ? &*game.dumpPlan : nullptr;
      ready::verdict v = ready::verdictLines(p, opt.Cfg.game.name);
      if (v.risky && p) {
        riskQuestion q = xbeQuestion(*p);
        lines.push_back(stateLine(3, qs(q.title)));
        wrapText* t = wrapLine(qs(q.text));
        t->setObjectName("riskLine");
        // Lined up with the title's text, past the icon.
        t->setContentsMargins(int(themeSize(t, QStringLiteral("inlineIcon"))) + themeGap(), 0, 0, 0);
        lines.push_back(t);
      }
      for (const ready::stateText& l : v.lines) lines.push_back(stateLine(l.state, qs(l.text)));
    } else if (checksErr) {
      lines.push_back(stateLine(2, "Getting ready stopped, so the game itself is checked when the build starts."));
    } else if (!env || checking) {
      auto* waiting = new QWidget;
      waiting->setObjectName("dumpWaiting");
      auto* wl = new QVBoxLayout(waiting);
      wl->setContentsMargins(0, 0, 0, 0);
      wl->addWidget(stateLine(2, qs(ready::waitingText(readyWhat))));
      wl->addWidget(game.dumpBar);
      game.dumpBar->show();
      lines.push_back(waiting);
    } else {
      auto* row = new QWidget;
      row->setObjectName("dumpAsking");
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(0, 0, 0, 0);
      const int side = int(themeSize(row, QStringLiteral("inlineIcon")));
      auto* spin = new spinner(side);
      spin->setFixedSize(side, side);
      spin->Start();
      rl->addWidget(spin, 0, Qt::AlignVCenter);
      rl->addWidget(wrapLine(QString::fromUtf8("Checking that this is the right game\u2026")), 1);
      lines.push_back(row);
    }
  }
  panel* c = card(lines);
  c->setObjectName("gameChecked");
  game.dumpCard->layout()->addWidget(c);
}

// ---- the choose dialogs -------------------------------------------------------------------

void Wizard::pickDump(bool folder) {
  const QString title = dumpDialogTitle(qs(opt.Cfg.game.name));
  // Qt's file dialogs fall back to Qt's own by themselves where the system
  // has none to offer; --no-dialog asks for Qt's own straight away.
  QFileDialog::Options o;
  if (opt.NoDialog) o |= QFileDialog::DontUseNativeDialog;
  QString got;
  if (folder) {
    got = QFileDialog::getExistingDirectory(win, title, QString(), o | QFileDialog::ShowDirsOnly);
  } else {
    // The patterns match without regard to case: the Windows dialog does so
    // by itself, elsewhere each letter is given in both cases.
    const QString filter = hostTarget() == "windows" ? QStringLiteral("Disc images (*.iso *.xiso)")
                                                     : QStringLiteral("Disc images (*.[iI][sS][oO] *.[xX][iI][sS][oO])");
    got = QFileDialog::getOpenFileName(win, title, QString(), filter, nullptr, o | QFileDialog::HideNameFilterDetails);
  }
  if (got.isEmpty()) return;  // cancelled
  setDumpPath(QDir::toNativeSeparators(got).toStdString());
}

}  // namespace screens
