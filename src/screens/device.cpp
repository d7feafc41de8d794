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
#include "kit/panel.h"
#include "kit/quiet.h"
#include "kit/segmented.h"
#include "kit/text.h"
#include "kit/thinbar.h"
#include "screens/updatebits.h"
#include "screens/options.h"
#include "kit/taprow.h"
#include "screens/wizard.h"
#include "screens/work.h"

namespace screens {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The manifest card's title: the picked file, or the offer to pick one.
QString manifestTitle(const std::string& file) {
  return file.empty() ? QStringLiteral("Not listed? Pick a file from the device\u2026")
                      : breakable(qs("From the device: " + ready::oneLine(file)));
}

QScrollArea* pageScroll(const char* name, QWidget*& inner, QVBoxLayout*& box) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(name);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  inner = new QWidget;
  box = new QVBoxLayout(inner);
  // A little room between the content and the scroll bar.
  box->setContentsMargins(0, 0, 10, 8);
  box->setSpacing(themeGap());
  scroll->setWidget(inner);
  return scroll;
}

}  // namespace

page Wizard::basePage() {
  deviceView& d = device;
  d.scroll = pageScroll("devicePage", d.inner, d.baseBox);

  d.baseBar = newThinBar(0);
  d.baseBar->setObjectName("baseBar");
  d.baseBar->hide();

  QStringList keys, labels;
  std::vector<strokeIcon> icons;
  for (const std::string& t : cfg->targets) {
    keys << qs(t);
    labels << wordFor(platformNames(), t);
    icons.push_back(platformIcon(qs(t)));
  }
  d.platformSeg = newSegmented(keys, labels, icons, [this](const QString& key) { pickPlatform(key.toStdString()); });
  d.platformSeg->setObjectName("platformSwitch");
  d.switchRow = leftRow({d.platformSeg});
  d.switchRow->setParent(d.inner);
  d.switchRow->hide();

  page p;
  p.title = "Which build is on the device?";
  p.obj = d.scroll;
  p.enter = [this] { enterBase(); };
  p.ready = [this] { return !st->PatchFrom.empty() && baseBuildable(); };
  return p;
}

bool Wizard::baseBuildable() const {
  if (checking || checksErr) return false;
  if (!doctor) return true;
  const std::vector<std::string> ok = okTargets();
  return std::find(ok.begin(), ok.end(), st->Target) != ok.end();
}

bool Wizard::baseIsInstall() const {
  if (!basePlan || !basePlan->Output || !basePlan->Output->Installed) return false;
  const std::string& path = basePlan->Output->Installed->Path;
  return !path.empty() && st->PatchFrom == path && ready::native(*st, hostTarget());
}

void Wizard::chooseBase(const ready::baseRow& row) {
  st->PatchFrom = row.arg;
  baseFile.clear();
  changes.resetChanges(ready::baseHas(row.base));
}

void Wizard::chooseFile(const std::string& path) {
  st->PatchFrom = path;
  baseFile = path;
  changes.resetChanges(std::nullopt);
}

void Wizard::dropBases() {
  st->PatchFrom.clear();
  baseFile.clear();
  changes.resetChanges(std::nullopt);
}

void Wizard::enterBase() {
  guiOnly();
  // The query waits for getting ready, whose end enters the page again.
  if (checking) {
    fillBase();
    return;
  }
  if (doctor) {
    // An update builds one platform: one that cannot be built here gives
    // way to the first that can.
    const std::vector<std::string> ok = okTargets();
    if (!ok.empty() && std::find(ok.begin(), ok.end(), st->Target) == ok.end()) st->Target = ok.front();
  }
  askBases();
}

namespace {

// The first steps of asking: a base chosen for another platform does not
// carry over, and an answer still on its way is dropped.
void forgetBases(Wizard& w) {
  deviceView& d = w.device;
  if (d.baseTarget != w.st->Target) {
    if (!d.baseTarget.empty()) w.dropBases();
    d.baseTarget = w.st->Target;
  }
  ++d.baseRun;
  w.basePlan.reset();
  d.baseAsked = false;
  w.fillBase();
}

}  // namespace

void Wizard::askBases() {
  guiOnly();
  forgetBases(*this);
  if (!env) {
    device.baseAsked = true;
    fillBase();
    return;
  }
  const uint64_t gen = device.baseRun;
  auto done = [this, gen](const base::Result<runner::Plan>& p) {  // GUI thread only
    if (gen != device.baseRun) return;
    if (p)
      basePlan = *p;
    else
      Logf("builds: {}", p.error().message());
    device.baseAsked = true;
    fillBase();
  };
  auto hook = planAsk;
  runner::Runner r = env->Runner;
  std::vector<std::string> args = st->BasesArgs();
  QPointer<QObject> guard(this);
  async([hook, r, args, guard, done] {
    base::Result<runner::Plan> p = hook(r, args);
    onGui(guard, [done, p = std::move(p)] { done(p); });
  });
}

void Wizard::pickPlatform(const std::string& target) {
  guiOnly();
  st->Target = target;
  if (!checking) {
    askBases();
    return;
  }
  // The query comes when getting ready has answered.
  forgetBases(*this);
}

void Wizard::pickManifest() {
  pickOpen("The device's manifest.json", "The device's manifest.json", "*.json", [this](const std::string& path) {
    if (path.empty()) return;
    chooseFile(path);
    fillBase();
  });
}

void Wizard::fillBase() {
  guiOnly();
  deviceView& d = device;
  if (!d.baseBox) return;
  // "What was checked" is kept across rebuilds: out of the old box first.
  parkChecks();
  const bool here = ready::native(*st, hostTarget());
  const std::vector<ready::baseRow> rows = baseRows();
  releaseKept(d.inner, {d.switchRow, d.baseBar});
  std::vector<QWidget*> L;

  L.push_back(para("An update only works on the build it was made for."));

  if (cfg->targets.size() > 1) {
    d.platformSeg->setSelected(qs(st->Target));
    const std::vector<std::string> ok = okTargets();
    for (const std::string& t : cfg->targets)
      d.platformSeg->setDisabled(qs(t), doctor && std::find(ok.begin(), ok.end(), t) == ok.end());
    L.push_back(d.switchRow);
  }

  if (QWidget* n = deviceNotice()) L.push_back(n);

  if (checking) {
    // The kind of work getting ready is busy with comes from its progress
    // lines; "the build tools" until one is told.
    QWidget* wait = stateLine(2, qs(ready::basesWaiting(readyWhat)));
    wait->setObjectName("baseState");
    L.push_back(vbox({wait, d.baseBar}));
    d.baseBar->show();
  } else if (!checksErr) {
    QWidget* s = nullptr;
    if (!d.baseAsked)
      s = stateLine(2, "Looking for the builds made here\u2026");
    else if (!basePlan)
      s = para("The builds made here could not be listed. Pick a file from the device, or make a Fresh build.");
    else if (rows.empty())
      s = para(qs(fmt::format("No build for {} was made in this build folder yet. Pick a file from the device, or "
                              "make a Fresh build.",
                              wordFor(deviceNames(), st->Target).toStdString())));
    if (s) {
      s->setObjectName("baseState");
      L.push_back(s);
    }
  }

  if (d.baseAsked)
    if (std::optional<size_t> i = ready::preselect(rows, here, st->PatchFrom)) chooseBase(rows[*i]);
  d.baseCards.clear();

  for (const ready::baseRow& row : rows) {
    choiceCard* c = newChoiceCard(stockIcon(row.install ? "computer" : "fileApplication", "primary"),
                                  breakable(qs(row.label)), breakable(qs(row.detail)), false, nullptr);
    c->setObjectName("baseCard");
    c->setOn(!row.arg.empty() && row.arg == st->PatchFrom);
    if (!row.usable) c->Disable();
    c->tapped = [this, c, row] {
      chooseBase(row);
      for (choiceCard* x : device.baseCards) x->setOn(x == c);
      // The listed build took the picked file's place: that card asks again.
      if (device.manifestCard) device.manifestCard->titleText()->SetText(manifestTitle(baseFile));
      refreshNav();
    };
    d.baseCards.push_back(c);
    L.push_back(c);
  }

  {
    std::string data;
    if (auto it = cfg->data.find(st->Target); it != cfg->data.end()) data = it->second;
    const std::string place = hostinfo::manifestPlace(st->Target, data, cfg->game.app);
    const QString sub = qs(fmt::format("The file is manifest.json, at {} on {}. Copy it here and pick it.", place,
                                       wordFor(deviceNames(), st->Target).toStdString()));
    // Its tap only opens the dialog: a picked file redraws the page, a
    // cancel leaves the cards as they are.
    choiceCard* m = newChoiceCard(stockIcon("folderOpen", "primary"), manifestTitle(baseFile), breakable(sub), false,
                                  [this] { pickManifest(); });
    m->setObjectName("manifestCard");
    m->setOn(!baseFile.empty() && baseFile == st->PatchFrom);
    d.manifestCard = m;
    d.baseCards.push_back(m);
    L.push_back(m);
  }

  if (st->Target == "steamos" && !here) {
    quietText* h =
        hintText("On the Steam Deck or Linux PC, run ./install.sh status in the game's folder: it shows the update ID.");
    h->setObjectName("statusHint");
    L.push_back(h);
  }

  L.push_back(leftRow({freshButton(*this, d.baseAsked && rows.empty() && !checking)}));

  if (QWidget* c = deviceChecks()) L.push_back(c);

  refillBox(d.baseBox, {d.switchRow, d.baseBar}, L);
  refreshNav();
}

QWidget* Wizard::deviceNotice() { return readyNotice(); }

QWidget* Wizard::deviceChecks() {
  if (checksErr || (doctor && fixFirst())) return checkedAccordion();
  return nullptr;
}

}  // namespace screens
