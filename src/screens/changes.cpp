// The Changes page: the update's plan asked of the build command line (what
// it changes, whether it needs the game files again), the asset tweaks the
// update makes anew, keeps or clears, and where the game's settings live on
// the device.
#include "screens/changes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include <fmt/format.h>

#include "base/files.h"
#include "kit/copy.h"
#include "kit/panel.h"
#include "kit/quiet.h"
#include "kit/text.h"
#include "ready/options.h"
#include "ready/plans.h"
#include "ready/review.h"
#include "screens/updatebits.h"
#include "screens/options.h"
#include "kit/taprow.h"
#include "screens/wizard.h"
#include "screens/work.h"

namespace screens {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The option's tweak and its texts, when the option makes an asset pack
// the page speaks of.
struct tweakOption {
  const model::Tweak* tweak = nullptr;
  const tweakText* words = nullptr;
};

tweakOption tweakOf(const gamecfg::Option& o) {
  auto t = model::Tweaks().find(o.flag);
  if (o.flag.empty() || t == model::Tweaks().end()) return {};
  auto w = tweakTexts().find(qs(t->second.Plan));
  if (w == tweakTexts().end()) return {};
  return {&t->second, &w->second};
}

bool marks(const model::State& st, const std::string& pack) {
  if (!st.BaseHas) return false;
  auto it = st.BaseHas->find(pack);
  return it != st.BaseHas->end() && it->second;
}

}  // namespace

page Wizard::changesPage() {
  changesView& c = changes;
  c.scroll = new QScrollArea;
  c.scroll->setObjectName("changesPage");
  c.scroll->setWidgetResizable(true);
  c.scroll->setFrameShape(QFrame::NoFrame);
  c.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c.inner = new QWidget;
  c.changesBox = new QVBoxLayout(c.inner);
  c.changesBox->setContentsMargins(0, 0, 10, 8);
  c.changesBox->setSpacing(themeGap());
  c.scroll->setWidget(c.inner);

  page p;
  p.title = "What should the update change?";
  p.obj = c.scroll;
  p.enter = [this] { askChanges(); };
  p.ready = [this] { return changes.changesAsked; };
  return p;
}

std::optional<runner::PlanBase> Wizard::changesBase() const {
  const std::vector<ready::baseRow> rows = baseRows();
  const runner::PlanBase* b = ready::changesBase(changesPlan ? &*changesPlan : nullptr, rows, st->PatchFrom);
  if (!b) return std::nullopt;
  return *b;
}

std::string Wizard::overrideNote() const {
  const std::string here = ready::hereTarget(*st, hostTarget());
  return ready::overrideNote(*st, changesPlan ? &*changesPlan : nullptr, ready::native(*st, hostTarget()),
                             ready::configPath(*cfg, here));
}

void Wizard::askChanges() {
  guiOnly();
  const uint64_t gen = ++changes.changesRun;
  changes.changesAsked = false;
  st->NeedDisc = false;
  fillChanges();
  if (!env) {
    // Without the tools nothing can be asked: the game files will be.
    changes.changesAsked = true;
    st->NeedDisc = true;
    fillChanges();
    return;
  }
  auto done = [this, gen](const base::Result<runner::Plan>& p) {  // GUI thread only
    if (gen != changes.changesRun) return;
    if (p)
      changesPlan = *p;
    else {
      Logf("changes: {}", p.error().message());
      changesPlan.reset();
    }
    changes.changesAsked = true;
    st->NeedDisc = changesPlan ? changesPlan->Import.Needed : true;
    // The tweak flags of an update follow what the base carries: once that
    // is known, the plan is asked again with them.
    if (changesPlan && changesPlan->Output && changesPlan->Output->Base && !st->BaseHas) {
      st->BaseHas = ready::baseHas(*changesPlan->Output->Base);
      askChanges();
      return;
    }
    fillChanges();
  };
  auto hook = planAsk;
  runner::Runner r = env->Runner;
  std::vector<std::string> args = st->PlanArgs("", base::pathText(out));
  QPointer<QObject> guard(this);
  async([hook, r, args, guard, done] {
    base::Result<runner::Plan> p = hook(r, args);
    onGui(guard, [done, p = std::move(p)] { done(p); });
  });
}

void Wizard::setClear(bool on) {
  guiOnly();
  st->Clear = on;
  if (on)
    for (const gamecfg::Option& o : cfg->options) {
      if (model::Tweaks().find(o.flag) == model::Tweaks().end()) continue;
      if (auto s = st->Set(o.key, o.kind == "choice" ? "off" : "false"); !s)
        Logf("option {}: {}", o.key, s.error().message());
    }
  askChanges();
}

void Wizard::fillChanges() {
  guiOnly();
  changesView& c = changes;
  if (!c.changesBox) return;
  const std::optional<runner::PlanBase> base = changesBase();
  std::vector<QWidget*> L;

  L.push_back(para("The new version's code always comes along. Tweaks are up to you."));

  if (base) {
    quietText* on = smallText("On the device now:");
    on->setWordWrap(false);
    panel* ver = badge(pillNeutral, qs(ready::oneLine(ready::verText(base->Version))));
    ver->setObjectName("baseVersion");
    const ready::packBadge pack = ready::basePack(base->Tweaks, packWords());
    panel* packB = badge(pack.pack ? pillPlain : pillNeutral, qs(pack.text));
    packB->setObjectName("basePack");
    auto* row = new QWidget;
    row->setObjectName("onDevice");
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(themeGap());
    for (QWidget* x : {static_cast<QWidget*>(on), static_cast<QWidget*>(ver), static_cast<QWidget*>(packB)})
      l->addWidget(x, 0, Qt::AlignVCenter);
    l->addStretch(1);
    L.push_back(row);
  }

  std::vector<QWidget*> items;
  for (const gamecfg::Option& o : cfg->options) {
    const tweakOption t = tweakOf(o);
    if (!t.tweak) continue;
    const gamecfg::Option* opt = &o;
    const std::string value = st->Value(o.key);
    auto* box = new QWidget;
    box->setObjectName(qs("tweak-" + o.key));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    if (o.kind == "choice") {
      QLabel* label = para(qs(o.label));
      label->setEnabled(!st->Clear);
      col->addWidget(label);
      auto* sel = new QComboBox;
      sel->setObjectName("tweakSelect");
      for (const std::string& v : o.values) sel->addItem(qs(ready::optionText(v, o)));
      const std::string shown = st->Clear ? "off" : value;
      auto at = std::find(o.values.begin(), o.values.end(), shown);
      if (at != o.values.end()) sel->setCurrentIndex(static_cast<int>(at - o.values.begin()));
      sel->setEnabled(!st->Clear);
      QObject::connect(sel, &QComboBox::activated, this, [this, opt](int i) {
        if (i < 0 || i >= static_cast<int>(opt->values.size())) return;
        const std::string& v = opt->values[static_cast<size_t>(i)];
        if (v == st->Value(opt->key)) return;
        setTweak(*opt, v);
      });
      col->addWidget(leftRow({sel}));
    } else {
      auto* check = new QCheckBox(qs(o.label));
      check->setObjectName("tweakCheck");
      check->setChecked(value == "true" && !st->Clear);
      check->setEnabled(!st->Clear);
      QObject::connect(check, &QCheckBox::clicked, this,
                       [this, opt](bool on) { setTweak(*opt, on ? "true" : "false"); });
      col->addWidget(check);
    }
    QString hint;
    if (st->Replaced(o.key))
      hint = qs(std::string(ready::kReplacedNote));
    else if (value != "off" && value != "false" && !st->Clear)
      hint = t.words->made;
    else
      // While clearing, the device's pack does not stay: its keeps text
      // would say it does.
      hint = marks(*st, t.tweak->Plan) && !st->Clear ? t.words->keeps : t.words->none;
    quietText* h = hintText(hint);
    h->setObjectName("tweakHint");
    col->addWidget(under(h));
    items.push_back(box);
  }

  // The pack the base carries: its texture pack first, then its HUD pack.
  const std::string kind = marks(*st, "texture_pack") ? "texture_pack" : marks(*st, "hud_pack") ? "hud_pack" : "";
  if (!kind.empty()) {
    if (!items.empty()) items.push_back(rule());
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(para("Want the device back to how the game shipped?"), 1, Qt::AlignVCenter);
    const bool clear = st->Clear;
    QPushButton* b = button(clear ? "Keep previous tweaks" : "Clear previous tweaks", strokeIcon{},
                            [this, clear] { setClear(!clear); });
    b->setObjectName("clearTweaks");
    l->addWidget(b, 0, Qt::AlignVCenter);
    items.push_back(row);
    if (clear) {
      auto w = tweakTexts().find(qs(kind));
      if (w != tweakTexts().end()) {
        quietText* h = hintText(w->second.clear);
        h->setObjectName("clearHint");
        items.push_back(h);
      }
    }
  }
  if (!items.empty()) {
    panel* p = card(items);
    p->setObjectName("tweaksCard");
    L.push_back(p);
  }

  QWidget* state = !c.changesAsked ? stateLine(2, "Checking what the update needs\u2026")
                   : st->NeedDisc  ? stateLine(3,
                                              "The game files in the build folder are missing or changed: the next "
                                               "page asks for your game.")
                                   : stateLine(1, "Your game is not needed: the build folder has its files.");
  state->setObjectName("changesState");
  L.push_back(state);

  const std::string path = ready::configPath(*cfg, ready::hereTarget(*st, hostTarget()));
  if (!path.empty() && cfg->ReadsConfig()) {
    QWidget* s = stateLine(2, breakable(qs(fmt::format(
                                 "The game's settings are in config.toml on the device ({}). An update never changes "
                                 "them.",
                                 path))));
    s->setObjectName("settingsLine");
    L.push_back(s);
    if (const std::string note = overrideNote(); !note.empty()) {
      QWidget* n = stateLine(3, breakable(qs(note)));
      n->setObjectName("overrideNote");
      L.push_back(n);
    }
  }

  refillBox(c.changesBox, {}, L);
  refreshNav();
}

void Wizard::setTweak(const gamecfg::Option& o, const std::string& value) {
  guiOnly();
  if (auto s = st->Set(o.key, value); !s) Logf("option {}: {}", o.key, s.error().message());
  // Every change asks a new plan (which redraws the page first).
  askChanges();
}

}  // namespace screens
