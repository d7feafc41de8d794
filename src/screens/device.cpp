// The Device page: the builds made here for the chosen platform, asked of
// the build command line, each with why it can or cannot take an update;
// a device's manifest.json as the other way to name the base; the platform
// switch and the way back to a fresh build.
#include "screens/device.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include <fmt/format.h>

#include "base/files.h"
#include "hostinfo/paths.h"
#include "kit/choice.h"
#include "kit/copy.h"
#include "kit/icons.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/segmented.h"
#include "kit/text.h"
#include "kit/thinbar.h"
#include "kit/taprow.h"
#include "ready/checks.h"
#include "screens/changes.h"
#include "screens/checks.h"
#include "screens/platforms.h"
#include "screens/options.h"
#include "screens/pagekit.h"
#include "screens/updatebits.h"
#include "screens/work.h"

namespace screens {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The manifest card's title: the picked file, or the offer to pick one.
QString manifestTitle(const std::string& file) {
  return file.empty() ? QStringLiteral("Not listed? Pick a file from the device\u2026")
                      : breakable(qs("From the device: " + ready::oneLine(file)));
}

// Sets a card's mark and its title; true when either changed.
bool showCard(kit::choiceCard* c, bool on, const QString* title = nullptr) {
  bool changed = false;
  if (c->On() != on) {
    c->setOn(on);
    changed = true;
  }
  if (title && c->titleText()->Text() != *title) {
    c->titleText()->SetText(*title);
    changed = true;
  }
  return changed;
}

}  // namespace

page& deviceView::basePage() {
  scroll = pageScroll("devicePage", inner, baseBox);

  baseBar = kit::newThinBar(0);
  baseBar->setObjectName("baseBar");
  waitLine = kit::stateLine(kit::lineState::info, QString());
  waitLine->setObjectName("baseState");
  waitBox = kit::vbox({waitLine, baseBar});
  waitBox->setParent(inner);
  waitBox->hide();

  QStringList keys, labels;
  std::vector<kit::strokeIcon> icons;
  for (const std::string& t : w.cfg->targets) {
    keys << qs(t);
    labels << wordFor(kit::platformNames(), t);
    icons.push_back(kit::platformIcon(qs(t)));
  }
  platformSeg =
      kit::newSegmented(keys, labels, icons, [this](const QString& key) { pickPlatform(key.toStdString()); });
  platformSeg->setObjectName("platformSwitch");
  switchRow = kit::leftRow({platformSeg});
  switchRow->setParent(inner);
  switchRow->hide();

  title = "Which build is on the device?";
  obj = scroll;
  return *this;
}

bool deviceView::baseBuildable() const {
  if (w.checking || w.checksErr) return false;
  if (!w.doctor) return true;
  const std::vector<std::string> ok = w.okTargets();
  return std::find(ok.begin(), ok.end(), w.st->Target) != ok.end();
}

void deviceView::chooseBase(const ready::baseRow& row) {
  w.st->PatchFrom = row.arg;
  w.baseFile.clear();
  changes.resetChanges(ready::baseHas(row.base));
}

void deviceView::chooseFile(const std::string& path) {
  w.st->PatchFrom = path;
  w.baseFile = path;
  changes.resetChanges(std::nullopt);
}

void deviceView::dropBases() {
  w.st->PatchFrom.clear();
  w.baseFile.clear();
  changes.resetChanges(std::nullopt);
}

void deviceView::reset() {
  asks.retire();
  w.basePlan.reset();
  baseAsked = false;
  w.baseFile.clear();
  baseTarget.clear();
}

void deviceView::readyBusy() {
  if (w.cur == pDevice) fillBase();
}

void deviceView::readyProgress(double v) {
  if (baseBar) baseBar->SetValue(v);
}

void deviceView::readyEnded() {
  if (w.cur == pDevice) enterBase();
}

void deviceView::enterBase() {
  guiOnly();
  // The query waits for getting ready, whose end enters the page again.
  if (w.checking) {
    fillBase();
    return;
  }
  if (w.doctor) {
    // An update builds one platform: one that cannot be built here gives
    // way to the first that can.
    const std::vector<std::string> ok = w.okTargets();
    if (!ok.empty() && std::find(ok.begin(), ok.end(), w.st->Target) == ok.end()) w.st->Target = ok.front();
  }
  askBases();
}

void deviceView::forgetBases() {
  if (baseTarget != w.st->Target) {
    if (!baseTarget.empty()) dropBases();
    baseTarget = w.st->Target;
  }
  asks.retire(baseRun);
  w.basePlan.reset();
  baseAsked = false;
}

void deviceView::askBases() {
  guiOnly();
  forgetBases();
  // Without the tools nothing can be asked.
  baseAsked = !w.env;
  fillBase();
  if (!w.env) return;
  const ticket t = asks.take(baseRun);
  auto done = [this](const base::Result<runner::Plan>& p) {  // GUI thread only, through the ticket
    if (p)
      w.basePlan = *p;
    else
      w.Logf("builds: {}", p.error().message());
    baseAsked = true;
    fillBase();
  };
  auto hook = w.planAsk;
  runner::Runner r = w.env->Runner;
  std::vector<std::string> args = w.st->BasesArgs();
  w.async([hook, r, args, t, done] {
    base::Result<runner::Plan> p = hook(r, args);
    t.answer([done, p = std::move(p)] { done(p); });
  });
}

void deviceView::pickPlatform(const std::string& target) {
  guiOnly();
  w.st->Target = target;
  if (!w.checking) {
    askBases();
    return;
  }
  // The query comes when getting ready has answered.
  forgetBases();
  fillBase();
}

void deviceView::pickManifest() {
  w.pickOpen("The device's manifest.json", "The device's manifest.json", "*.json", [this](const std::string& path) {
    if (path.empty()) return;
    chooseFile(path);
    fillBase();
  });
}

void deviceView::fillBase() {
  guiOnly();
  if (!baseBox) return;
  fillParts(basePick::obvious);
  w.refreshNav();
}

bool deviceView::fillParts(basePick pick) {
  guiOnly();
  if (!baseBox) return false;
  const bool checking = w.checking, asked = baseAsked, choose = pick == basePick::obvious;
  bool made = false;
  const bool here = ready::native(*w.st, hostinfo::thisHost.target);
  const bool answered = bool(w.basePlan);
  const std::vector<ready::baseRow> rows = w.baseRows();
  std::vector<QWidget*> L;

  if (!intro) {
    intro = kit::para("An update only works on the build it was made for.");
    made = true;
  }
  L.push_back(intro);

  if (w.cfg->targets.size() > 1) {
    if (platformSeg->selected() != qs(w.st->Target)) {
      platformSeg->setSelected(qs(w.st->Target));
      made = true;
    }
    const std::vector<std::string> ok = w.okTargets();
    for (const std::string& t : w.cfg->targets) {
      const bool off = w.doctor && std::find(ok.begin(), ok.end(), t) == ok.end();
      if (platformSeg->isOff(qs(t)) == off) continue;
      platformSeg->setDisabled(qs(t), off);
      made = true;
    }
    L.push_back(switchRow);
  }

  // The notice follows getting ready's state: made anew only when it says
  // something else.
  std::string from;
  if (!checking) {
    if (std::optional<ready::fixStep> f = platforms.fixFirst())
      from = "fix\n" + f->text + "\n" + f->action.Kind + "\n" + f->action.Command;
    else if (w.checksErr)
      from = "stopped\n" + ready::plainPrepare(*w.checksErr);
  }
  if (from != noticeFrom) {
    dropLater(notice);
    notice = from.empty() ? nullptr : deviceNotice();
    noticeFrom = from;
    made = true;
  }
  if (notice) L.push_back(notice);

  if (checking) {
    // The kind of work getting ready is busy with comes from its progress
    // lines; "the build tools" until one is told.
    if (setStateLine(waitLine, kit::lineState::info, qs(ready::basesWaiting(w.readyWhat)))) made = true;
    L.push_back(waitBox);
  } else if (!w.checksErr) {
    QString why;
    if (asked && !answered)
      why = "The builds made here could not be listed. Pick a file from the device, or make a Fresh build.";
    else if (asked && rows.empty())
      why = qs(fmt::format("No build for {} was made in this build folder yet. Pick a file from the device, "
                           "or make a Fresh build.",
                           wordFor(kit::deviceNames(), w.st->Target).toStdString()));
    if (!asked) {
      if (!stateLine) {
        stateLine = kit::stateLine(kit::lineState::info, "Looking for the builds made here\u2026");
        stateLine->setObjectName("baseState");
        made = true;
      }
      L.push_back(stateLine);
    } else if (!why.isEmpty()) {
      if (!stateText) {
        stateText = kit::para(why);
        stateText->setObjectName("baseState");
        made = true;
      } else if (stateText->text() != why) {
        stateText->setText(why);
        made = true;
      }
      L.push_back(stateText);
    }
  }

  if (choose && asked)
    if (std::optional<size_t> i = ready::preselect(rows, here, w.st->PatchFrom)) chooseBase(rows[*i]);

  // The listed builds: the same rows keep their cards.
  std::vector<std::string> rowsNow;
  for (const ready::baseRow& row : rows)
    rowsNow.push_back(fmt::format("{}\n{}\n{}\n{}", row.label, row.detail, row.install, row.usable));
  if (!rows.empty() && rowsNow != rowsFrom) {
    for (kit::choiceCard* c : rowCards) dropLater(c);
    rowCards.clear();
    for (const ready::baseRow& row : rows) {
      kit::choiceCard* c = kit::newChoiceCard(kit::stockIcon(row.install ? "computer" : "fileApplication", "primary"),
                                              breakable(qs(row.label)), breakable(qs(row.detail)), false, nullptr);
      c->setObjectName("baseCard");
      if (!row.usable) c->Disable();
      rowCards.push_back(c);
    }
    rowsFrom = rowsNow;
    made = true;
  }
  baseCards.clear();
  if (!rows.empty())
    for (size_t i = 0; i < rows.size(); ++i) {
      kit::choiceCard* c = rowCards[i];
      const ready::baseRow& row = rows[i];
      if (showCard(c, !row.arg.empty() && row.arg == w.st->PatchFrom)) made = true;
      c->tapped = [this, c, row] {
        chooseBase(row);
        for (kit::choiceCard* x : baseCards) x->setOn(x == c);
        // The listed build took the picked file's place: that card asks again.
        if (manifestCard) manifestCard->titleText()->SetText(manifestTitle(w.baseFile));
        w.refreshNav();
      };
      baseCards.push_back(c);
      L.push_back(c);
    }

  {
    std::string data;
    if (auto it = w.cfg->data.find(w.st->Target); it != w.cfg->data.end()) data = it->second;
    const std::string place = hostinfo::manifestPlace(w.st->Target, data, w.cfg->game.app);
    const std::string sub = fmt::format("The file is manifest.json, at {} on {}. Copy it here and pick it.", place,
                                        wordFor(kit::deviceNames(), w.st->Target).toStdString());
    const QString title = manifestTitle(w.baseFile);
    if (!manifestCard || sub != manifestFrom) {
      // Its tap only opens the dialog: a picked file redraws the page, a
      // cancel leaves the cards as they are.
      dropLater(manifestCard);
      manifestCard = kit::newChoiceCard(kit::stockIcon("folderOpen", "primary"), title, breakable(qs(sub)), false,
                                        [this] { pickManifest(); });
      manifestCard->setObjectName("manifestCard");
      manifestFrom = sub;
      made = true;
    }
    if (showCard(manifestCard, !w.baseFile.empty() && w.baseFile == w.st->PatchFrom, &title)) made = true;
    baseCards.push_back(manifestCard);
    L.push_back(manifestCard);
  }

  if (w.st->Target == "steamos" && !here) {
    if (!statusHint) {
      kit::quietText* h = hintText(
          "On the Steam Deck or Linux PC, run ./install.sh status in the game's folder: it shows the update ID.");
      h->setObjectName("statusHint");
      statusHint = h;
      made = true;
    }
    L.push_back(statusHint);
  }

  const bool high = asked && rows.empty() && !checking;
  if (!freshRow || high != freshHigh) {
    dropLater(freshRow);
    freshRow = kit::leftRow({freshButton(w, high)});
    freshHigh = high;
    made = true;
  }
  L.push_back(freshRow);

  // "What was checked": the checks view is moved only when the part is
  // made, or when another page took it in the meantime.
  const bool due = w.checksErr || (w.doctor && platforms.fixFirst());
  const int checked = w.env ? w.env->Checked : -1;
  const bool holds = checksPart && checksPart->findChild<QWidget*>("checksObj");
  if (checksPart && (!due || !holds || checked != checksFrom)) {
    if (holds) checks.parkChecks();
    dropLater(checksPart);
    checksPart = nullptr;
    made = true;
  }
  if (due && !checksPart) {
    checksPart = deviceChecks();
    checksFrom = checked;
    made = true;
  }
  if (checksPart) L.push_back(checksPart);

  if (placeBox(baseBox, L)) made = true;
  return made;
}

QWidget* deviceView::deviceNotice() { return platforms.readyNotice(); }

QWidget* deviceView::deviceChecks() {
  if (w.checksErr || (w.doctor && platforms.fixFirst())) return platforms.checkedAccordion();
  return nullptr;
}

}  // namespace screens
