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
#include "screens/changes.h"
#include "screens/options.h"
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

}  // namespace

page deviceView::basePage() {
  scroll = pageScroll("devicePage", inner, baseBox);

  baseBar = kit::newThinBar(0);
  baseBar->setObjectName("baseBar");
  baseBar->hide();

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

  page p;
  p.title = "Which build is on the device?";
  p.obj = scroll;
  p.enter = [this] { enterBase(); };
  p.ready = [this] { return !w.st->PatchFrom.empty() && baseBuildable(); };
  return p;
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
  fillBase();
}

void deviceView::askBases() {
  guiOnly();
  forgetBases();
  if (!w.env) {
    baseAsked = true;
    fillBase();
    return;
  }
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
  // "What was checked" is kept across rebuilds: out of the old box first.
  w.parkChecks();
  const bool here = ready::native(*w.st, hostTarget());
  const std::vector<ready::baseRow> rows = w.baseRows();
  releaseKept(inner, {switchRow, baseBar});
  std::vector<QWidget*> L;

  L.push_back(kit::para("An update only works on the build it was made for."));

  if (w.cfg->targets.size() > 1) {
    platformSeg->setSelected(qs(w.st->Target));
    const std::vector<std::string> ok = w.okTargets();
    for (const std::string& t : w.cfg->targets)
      platformSeg->setDisabled(qs(t), w.doctor && std::find(ok.begin(), ok.end(), t) == ok.end());
    L.push_back(switchRow);
  }

  if (QWidget* n = deviceNotice()) L.push_back(n);

  if (w.checking) {
    // The kind of work getting ready is busy with comes from its progress
    // lines; "the build tools" until one is told.
    QWidget* wait = kit::stateLine(kit::lineState::info, qs(ready::basesWaiting(w.readyWhat)));
    wait->setObjectName("baseState");
    L.push_back(kit::vbox({wait, baseBar}));
    baseBar->show();
  } else if (!w.checksErr) {
    QWidget* s = nullptr;
    if (!baseAsked)
      s = kit::stateLine(kit::lineState::info, "Looking for the builds made here\u2026");
    else if (!w.basePlan)
      s = kit::para("The builds made here could not be listed. Pick a file from the device, or make a Fresh build.");
    else if (rows.empty())
      s = kit::para(qs(fmt::format("No build for {} was made in this build folder yet. Pick a file from the device, "
                                   "or make a Fresh build.",
                                   wordFor(kit::deviceNames(), w.st->Target).toStdString())));
    if (s) {
      s->setObjectName("baseState");
      L.push_back(s);
    }
  }

  if (baseAsked)
    if (std::optional<size_t> i = ready::preselect(rows, here, w.st->PatchFrom)) chooseBase(rows[*i]);
  baseCards.clear();

  for (const ready::baseRow& row : rows) {
    kit::choiceCard* c = kit::newChoiceCard(kit::stockIcon(row.install ? "computer" : "fileApplication", "primary"),
                                            breakable(qs(row.label)), breakable(qs(row.detail)), false, nullptr);
    c->setObjectName("baseCard");
    c->setOn(!row.arg.empty() && row.arg == w.st->PatchFrom);
    if (!row.usable) c->Disable();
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
    const QString sub = qs(fmt::format("The file is manifest.json, at {} on {}. Copy it here and pick it.", place,
                                       wordFor(kit::deviceNames(), w.st->Target).toStdString()));
    // Its tap only opens the dialog: a picked file redraws the page, a
    // cancel leaves the cards as they are.
    kit::choiceCard* m = kit::newChoiceCard(kit::stockIcon("folderOpen", "primary"), manifestTitle(w.baseFile),
                                            breakable(sub), false, [this] { pickManifest(); });
    m->setObjectName("manifestCard");
    m->setOn(!w.baseFile.empty() && w.baseFile == w.st->PatchFrom);
    manifestCard = m;
    baseCards.push_back(m);
    L.push_back(m);
  }

  if (w.st->Target == "steamos" && !here) {
    kit::quietText* h =
        hintText("On the Steam Deck or Linux PC, run ./install.sh status in the game's folder: it shows the update ID.");
    h->setObjectName("statusHint");
    L.push_back(h);
  }

  L.push_back(kit::leftRow({freshButton(w, baseAsked && rows.empty() && !w.checking)}));

  if (QWidget* c = deviceChecks()) L.push_back(c);

  refillBox(baseBox, {switchRow, baseBar}, L);
  w.refreshNav();
}

QWidget* deviceView::deviceNotice() { return w.readyNotice(); }

QWidget* deviceView::deviceChecks() {
  if (w.checksErr || (w.doctor && w.fixFirst())) return w.checkedAccordion();
  return nullptr;
}

}  // namespace screens
