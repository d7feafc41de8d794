// The Platforms page: the platforms this computer can build, ticked by the
// player and saved; the one thing to fix first or the stopped notice; and
// "What was checked". The notice and the accordion serve the Device page too.
#include "screens/platforms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "base/text.h"
#include "hostinfo/host.h"
#include "hostinfo/hostinfo.h"
#include "kit/buttons.h"
#include "kit/cards.h"
#include "kit/fixedheight.h"
#include "kit/chip.h"
#include "kit/choice.h"
#include "kit/copy.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/taprow.h"
#include "kit/text.h"
#include "kit/wraptext.h"
#include "model/state.h"
#include "screens/checks.h"
#include "screens/help.h"
#include "screens/threads.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

bool holds(const std::vector<std::string>& list, const std::string& t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

}  // namespace

// Everything the box is made from but the ticks: whether a check run is
// under way, the host check's answer for each platform, the error that
// stopped getting ready, the fix that comes first, Homebrew and the
// downloads checked. A new run changes it as it starts (it is under way).
std::string platformsView::targetsInput() const {
  std::string k = fmt::format("{}|{}|", w.checking, w.checksErr ? w.checksErr->message() : "-");
  if (w.doctor) {
    for (const std::string& t : w.opt.Cfg.targets) {
      auto [ok, blockers] = w.doctor->Target(t);
      k += fmt::format("{}:{}:{}:{}|", t, ok, ready::hasFix(*w.doctor, t), base::join(blockers, "\n"));
    }
  } else {
    k += "no answer|";
  }
  if (std::optional<ready::fixStep> f = fixFirst()) k += f->text + "|" + f->action.Kind + "|" + f->action.Command;
  k += fmt::format("|{}|{}", checks.fixes.brewPath ? checks.fixes.brewPath() : std::string(),
                   w.env ? w.env->Checked : -1);
  return k;
}

std::optional<ready::fixStep> platformsView::fixFirst() const {
  return ready::fixFirst(w.opt.Cfg.targets, hostinfo::thisHost.target, w.doctor, w.checksErr,
                         !checks.fixes.brewPath().empty());
}

void platformsView::keepTargets(const std::vector<std::string>& ok) { ready::keepTargets(*w.st, ok); }

page& platformsView::targetPage() {
  targetBoxW = new QWidget;
  targetBoxW->setObjectName("targetBox");
  targetBox = new QVBoxLayout(targetBoxW);
  targetBox->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidget(targetBoxW);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);

  title = "Platforms";
  obj = scroll;
  return *this;
}

void platformsView::readyEnded() {
  if (w.cur == pPlatforms) fillTargets();
}

void platformsView::enter() {
  if (auto* scroll = qobject_cast<QScrollArea*>(obj)) scroll->verticalScrollBar()->setValue(0);
  fillTargets();
}

bool platformsView::ready() const {
  if (!w.doctor || w.checking) return false;
  const std::vector<std::string> ok = w.okTargets();
  const std::vector<std::string> builds = w.st->Builds();
  return !builds.empty() && std::all_of(builds.begin(), builds.end(), [&](const std::string& t) { return holds(ok, t); });
}

void platformsView::fillTargets() {
  guiOnly();
  if (!targetBox) return;
  if (w.doctor) keepTargets(w.okTargets());
  makeTargets(w.st->Targets, true);
  w.refreshNav();
}

bool platformsView::showTargets() {
  guiOnly();
  if (!targetBox) return false;
  // The ticks as entering will fit them; the state keeps its own until then.
  model::State fitted = *w.st;
  if (w.doctor) ready::keepTargets(fitted, w.okTargets());
  // The checks view comes along only from a page out of sight, never from
  // the one in front.
  return makeTargets(fitted.Targets, !checks.checksObj || !checks.checksObj->isVisible());
}

bool platformsView::makeTargets(const std::vector<std::string>& ticks, bool takeChecks) {
  // Made from the same as the box shows: the box stays, only the ticks
  // follow. The checks view another page took comes back into the kept
  // accordion.
  std::string from = targetsInput();
  if (from == madeFrom && boxAccordion) {
    bool changed = false;
    keptAccordion(&changed);
    if (takeChecks && holdChecks(boxAccordion)) changed = true;
    for (auto& [t, card] : cards)
      if (card->On() != holds(ticks, t)) {
        card->setOn(!card->On());
        changed = true;
      }
    return changed;
  }

  // "What was checked" is kept across rebuilds, the checks view in it.
  // The old objects go later: a tap inside one of them may be what rebuilds the page.
  QVBoxLayout* box = targetBox;
  while (QLayoutItem* item = box->takeAt(0)) {
    if (QWidget* old = item->widget(); old && old != boxAccordion) {
      old->hide();
      deleteAfterPaints(old);
    }
    delete item;
  }
  cards.clear();

  QLabel* intro = para(
      "Which computers is the game for? This one is already ticked. Tick more to make an installer for each in one "
      "run: the shared work is done once. A build for another computer of yours is copied there and installed the "
      "same way.");
  intro->setObjectName("targetIntro");
  box->addWidget(intro);
  if (QWidget* notice = readyNotice()) box->addWidget(notice);

  const std::vector<std::string>& targets = w.opt.Cfg.targets;
  auto* grid = new QWidget;
  grid->setObjectName("targetGrid");
  auto* gl = new QGridLayout(grid);
  gl->setContentsMargins(0, 0, 0, 0);
  const int cols = std::clamp(static_cast<int>(targets.size()), 1, 3);
  for (int c = 0; c < cols; ++c) gl->setColumnStretch(c, 1);

  const std::optional<ready::fixStep> first = fixFirst();
  const bool brew = !checks.fixes.brewPath().empty();
  const std::vector<std::string> ok = w.doctor ? w.okTargets() : std::vector<std::string>{};
  for (size_t i = 0; i < targets.size(); ++i) {
    const std::string& t = targets[i];
    choiceCard* card = targetCard(t);
    if (!w.doctor && !w.checksErr) {
      card->Disable();
      chip* c = newChip();
      c->set(pill::running, QString::fromUtf8("Checking\u2026"));
      card->setStatus({c});
    } else if (!w.doctor) {
      card->Disable();
    } else if (holds(ok, t)) {
      card->setStatus({badge(pill::ok, "Ready")});
    } else {
      card->Disable();
      if (first && ready::hasFix(*w.doctor, t)) {
        card->setStatus({badge(pill::warn, "Needs the step above")});
      } else {
        std::vector<std::string> why;
        for (const std::string& b : w.doctor->Target(t).second) why.push_back(ready::plainBlocker(b, brew));
        // The host check's words, however long, wrap inside the card.
        auto* text = new wrapText(QStringLiteral("placeholder"), QStringLiteral("wizSmall"), false);
        text->SetText(qs(base::join(why, " ")));
        text->setObjectName("targetWhy");
        auto* col = new QWidget;
        auto* cl = new QVBoxLayout(col);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->addWidget(badge(pill::neutral, "Not on this computer"), 0, Qt::AlignLeft);
        cl->addWidget(text);
        card->setStatus({col});
      }
    }
    card->setOn(holds(ticks, t));
    gl->addWidget(card, static_cast<int>(i) / cols, static_cast<int>(i) % cols);
  }
  box->addWidget(grid);
  if (hostinfo::IsDeck()) box->addWidget(para("On a Steam Deck the build is slow and needs a lot of memory; a PC or Mac is faster."));
  box->addWidget(keptAccordion());
  // Once the accordion is in the box: one move of the checks view.
  if (takeChecks) holdChecks(boxAccordion);
  box->addStretch(1);
  box->invalidate();
  targetBoxW->updateGeometry();
  madeFrom = std::move(from);
  checksHolder = checks.checksObj ? checks.checksObj->parentWidget() : nullptr;
  return true;
}

choiceCard* platformsView::targetCard(const std::string& target) {
  strokeIcon icon = platformIcon(qs(target));
  icon.color = "primary";
  const auto& labels = model::TargetLabels();
  auto label = labels.find(target);
  const std::string title = label == labels.end() ? "" : label->second;
  const std::string sub = ready::cardSub(target, hostinfo::thisHost.target);
  choiceCard* card = newChoiceCard(icon, qs(title), qs(sub), true, [this, target] {
    auto it = cards.find(target);
    if (it == cards.end()) return;
    choiceCard* c = it->second;
    std::vector<std::string> next;
    for (const std::string& t : w.st->Targets)
      if (t != target) next.push_back(t);
    if (!c->On()) next.push_back(target);
    // At least one platform stays chosen.
    if (next.empty()) return;
    c->setOn(!c->On());
    w.st->SetTargets(next);
    w.settings.targets = w.st->Targets;
    w.saveSettings();
    w.refreshNav();
  });
  card->setObjectName(qs("target-" + target));
  card->setOn(holds(w.st->Targets, target));
  cards[target] = card;
  return card;
}

QWidget* platformsView::readyNotice() {
  guiOnly();
  if (w.checking) return nullptr;
  if (std::optional<ready::fixStep> f = fixFirst()) {
    // The fix comes from the host check: it wraps, however long its words.
    auto* title = new wrapText(QStringLiteral("foreground"), QStringLiteral("wizCardTitle"), true);
    title->SetText("One thing first: " + lowerFirst(qs(f->text)));
    title->setObjectName("noticeTitle");
    panel* c = card({title, leftRow({checks.actionButton(f->action.Kind, f->action.Command)})});
    c->setObjectName("readyNotice");
    return c;
  }
  if (w.checksErr) {
    quietText* title = heading("Getting ready stopped");
    title->setObjectName("noticeTitle");
    QLabel* text = wrapLine(qs(ready::plainPrepare(*w.checksErr)));
    text->setObjectName("noticeText");
    QPushButton* again = button("Retry", stockIcon("viewRefresh", "foreground"), [this] { checks.runChecks(); });
    again->setObjectName("noticeRetry");
    QPushButton* getHelp = button("Get help", stockIcon("help", "foreground"), [this] { help.showHelp(); });
    getHelp->setObjectName("noticeHelp");
    panel* c = card({title, text, leftRow({again, getHelp})});
    c->setObjectName("readyNotice");
    return c;
  }
  return nullptr;
}

QWidget* platformsView::checkedAccordion() {
  QWidget* acc = accordionShell();
  holdChecks(acc);
  return acc;
}

// The accordion without the checks view: the view goes in last, into a
// holder already in place, since each move of its tree re-styles all of it.
QWidget* platformsView::accordionShell() {
  guiOnly();
  auto* acc = new QWidget;
  acc->setObjectName("checkedAccordion");
  auto* col = new QVBoxLayout(acc);
  col->setContentsMargins(0, 0, 0, 0);

  auto* head = new QToolButton;
  head->setObjectName("checkedHead");
  head->setText("What was checked");
  head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  head->setAutoRaise(true);
  head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  col->addWidget(head);

  auto* body = new QWidget;
  body->setObjectName("checkedBody");
  auto* bl = new QVBoxLayout(body);
  bl->setContentsMargins(0, 0, 0, 0);
  if (QWidget* line = checkedLine()) bl->addWidget(line);
  auto* holder = new QWidget;
  new fixedHeight(260, holder);
  holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  bl->addWidget(holder);
  col->addWidget(body);

  auto set = [this, head, body](bool open) {
    checkedOpen = open;
    head->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    body->setVisible(open);
  };
  QObject::connect(head, &QToolButton::clicked, acc, [this, set] { set(!checkedOpen); });
  set(checkedOpen);
  return acc;
}

bool platformsView::holdChecks(QWidget* acc) {
  auto* body = acc->findChild<QWidget*>("checkedBody", Qt::FindDirectChildrenOnly);
  QLayout* bl = body->layout();
  // The body holds the downloads line, if any, above the fixed-height holder.
  QWidget* holder = bl->itemAt(bl->count() - 1)->widget();
  QWidget* obj = checks.checksObj;
  if (obj->parentWidget() == holder) return false;
  if (QWidget* p = obj->parentWidget())
    if (QLayout* l = p->layout()) l->removeWidget(obj);
  holder->layout()->addWidget(obj);
  obj->show();
  return true;
}

QWidget* platformsView::checkedLine() const {
  if (!w.env || w.env->Checked <= 0) return nullptr;
  return stateLine(lineState::ok, qs(fmt::format("{} downloads checked against their known checksums.", w.env->Checked)));
}

QWidget* platformsView::keptAccordion(bool* changed) {
  const std::string line = fmt::format("{}", w.env ? w.env->Checked : -1);
  if (!boxAccordion) {
    boxAccordion = accordionShell();
    checkedLineFrom = line;
    return boxAccordion;
  }
  auto* body = boxAccordion->findChild<QWidget*>("checkedBody", Qt::FindDirectChildrenOnly);
  auto* head = boxAccordion->findChild<QToolButton*>("checkedHead", Qt::FindDirectChildrenOnly);
  auto* bl = static_cast<QVBoxLayout*>(body->layout());
  if (line != checkedLineFrom) {
    if (bl->count() > 1) {
      QLayoutItem* item = bl->takeAt(0);
      if (QWidget* old = item->widget()) {
        old->hide();
        deleteAfterPaints(old);
      }
      delete item;
    }
    if (QWidget* l = checkedLine()) bl->insertWidget(0, l);
    checkedLineFrom = line;
    if (changed) *changed = true;
  }
  // Opened or closed on another page meanwhile.
  if (body->isHidden() == checkedOpen) {
    head->setArrowType(checkedOpen ? Qt::DownArrow : Qt::RightArrow);
    body->setVisible(checkedOpen);
    if (changed) *changed = true;
  }
  return boxAccordion;
}

}  // namespace screens
