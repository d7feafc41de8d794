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
#include "kit/buttons.h"
#include "kit/cards.h"
#include "kit/copy.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/taprow.h"
#include "kit/text.h"
#include "ready/options.h"
#include "ready/plans.h"
#include "ready/review.h"
#include "screens/options.h"
#include "screens/updatebits.h"
#include "screens/work.h"

namespace screens {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The option's tweak and its texts, when the option makes an asset pack
// the page speaks of.
struct tweakOption {
  const model::Tweak* tweak = nullptr;
  const kit::tweakText* words = nullptr;
};

tweakOption tweakOf(const gamecfg::Option& o) {
  auto t = model::Tweaks().find(o.flag);
  if (o.flag.empty() || t == model::Tweaks().end()) return {};
  auto w = kit::tweakTexts().find(qs(t->second.Plan));
  if (w == kit::tweakTexts().end()) return {};
  return {&t->second, &w->second};
}

bool marks(const model::State& st, const std::string& pack) {
  if (!st.BaseHas) return false;
  auto it = st.BaseHas->find(pack);
  return it != st.BaseHas->end() && it->second;
}

}  // namespace

page changesView::changesPage() {
  scroll = pageScroll("changesPage", inner, changesBox);

  page p;
  p.title = "What should the update change?";
  p.obj = scroll;
  p.enter = [this] { askChanges(); };
  p.ready = [this] { return changesAsked; };
  return p;
}

std::optional<runner::PlanBase> changesView::changesBase() const {
  const std::vector<ready::baseRow> rows = w.baseRows();
  const runner::PlanBase* b = ready::changesBase(w.changesPlan ? &*w.changesPlan : nullptr, rows, w.st->PatchFrom);
  if (!b) return std::nullopt;
  return *b;
}

std::string changesView::overrideNote() const {
  const std::string here = ready::hereTarget(*w.st, hostTarget());
  return ready::overrideNote(*w.st, w.changesPlan ? &*w.changesPlan : nullptr, ready::native(*w.st, hostTarget()),
                             ready::configPath(*w.cfg, here));
}

void changesView::resetChanges(std::optional<std::map<std::string, bool>> has) {
  w.st->BaseHas = std::move(has);
  asks.retire(changesRun);
  w.st->NeedDisc = false;
  w.changesPlan.reset();
  if (!ready::hasPack(w.st->BaseHas)) w.st->Clear = false;
}

void changesView::reset() {
  asks.retire();
  w.changesPlan.reset();
  changesAsked = false;
}

void changesView::askChanges() {
  guiOnly();
  const ticket t = asks.take(changesRun);
  changesAsked = false;
  w.st->NeedDisc = false;
  fillChanges();
  if (!w.env) {
    // Without the tools nothing can be asked: the game files will be.
    changesAsked = true;
    w.st->NeedDisc = true;
    fillChanges();
    return;
  }
  auto done = [this](const base::Result<runner::Plan>& p) {  // GUI thread only, through the ticket
    if (p)
      w.changesPlan = *p;
    else {
      w.Logf("changes: {}", p.error().message());
      w.changesPlan.reset();
    }
    changesAsked = true;
    w.st->NeedDisc = w.changesPlan ? w.changesPlan->Import.Needed : true;
    // The tweak flags of an update follow what the base carries: once that
    // is known, the plan is asked again with them.
    if (w.changesPlan && w.changesPlan->Output && w.changesPlan->Output->Base && !w.st->BaseHas) {
      w.st->BaseHas = ready::baseHas(*w.changesPlan->Output->Base);
      askChanges();
      return;
    }
    fillChanges();
  };
  auto hook = w.planAsk;
  runner::Runner r = w.env->Runner;
  std::vector<std::string> args = w.st->PlanArgs("", base::pathText(w.out));
  w.async([hook, r, args, t, done] {
    base::Result<runner::Plan> p = hook(r, args);
    t.answer([done, p = std::move(p)] { done(p); });
  });
}

void changesView::setClear(bool on) {
  guiOnly();
  w.st->Clear = on;
  if (on)
    for (const gamecfg::Option& o : w.cfg->options) {
      if (model::Tweaks().find(o.flag) == model::Tweaks().end()) continue;
      if (auto s = w.st->Set(o.key, o.kind == "choice" ? "off" : "false"); !s)
        w.Logf("option {}: {}", o.key, s.error().message());
    }
  askChanges();
}

void changesView::fillChanges() {
  guiOnly();
  if (!changesBox) return;
  const std::optional<runner::PlanBase> base = changesBase();
  std::vector<QWidget*> L;

  L.push_back(kit::para("The new version's code always comes along. Tweaks are up to you."));

  if (base) {
    kit::quietText* on = kit::smallText("On the device now:");
    on->setWordWrap(false);
    kit::panel* ver = kit::badge(kit::pill::neutral, qs(ready::oneLine(ready::verText(base->Version))));
    ver->setObjectName("baseVersion");
    const ready::packBadge pack = ready::basePack(base->Tweaks, packWords());
    kit::panel* packB = kit::badge(pack.pack ? kit::pill::plain : kit::pill::neutral, qs(pack.text));
    packB->setObjectName("basePack");
    auto* row = new QWidget;
    row->setObjectName("onDevice");
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(kit::themeGap());
    for (QWidget* x : {static_cast<QWidget*>(on), static_cast<QWidget*>(ver), static_cast<QWidget*>(packB)})
      l->addWidget(x, 0, Qt::AlignVCenter);
    l->addStretch(1);
    L.push_back(row);
  }

  std::vector<QWidget*> items;
  for (const gamecfg::Option& o : w.cfg->options) {
    const tweakOption t = tweakOf(o);
    if (!t.tweak) continue;
    const gamecfg::Option* opt = &o;
    const std::string value = w.st->Value(o.key);
    auto* box = new QWidget;
    box->setObjectName(qs("tweak-" + o.key));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    if (o.kind == "choice") {
      QLabel* label = kit::para(qs(o.label));
      label->setEnabled(!w.st->Clear);
      col->addWidget(label);
      auto* sel = new QComboBox;
      sel->setObjectName("tweakSelect");
      for (const std::string& v : o.values) sel->addItem(qs(ready::optionText(v, o)));
      const std::string shown = w.st->Clear ? "off" : value;
      auto at = std::find(o.values.begin(), o.values.end(), shown);
      if (at != o.values.end()) sel->setCurrentIndex(static_cast<int>(at - o.values.begin()));
      sel->setEnabled(!w.st->Clear);
      QObject::connect(sel, &QComboBox::activated, sel, [this, opt](int i) {
        if (i < 0 || i >= static_cast<int>(opt->values.size())) return;
        const std::string& v = opt->values[static_cast<size_t>(i)];
        if (v == w.st->Value(opt->key)) return;
        setTweak(*opt, v);
      });
      col->addWidget(kit::leftRow({sel}));
    } else {
      auto* check = new QCheckBox(qs(o.label));
      check->setObjectName("tweakCheck");
      check->setChecked(value == "true" && !w.st->Clear);
      check->setEnabled(!w.st->Clear);
      QObject::connect(check, &QCheckBox::clicked, check,
                       [this, opt](bool on) { setTweak(*opt, on ? "true" : "false"); });
      col->addWidget(check);
    }
    QString hint;
    if (w.st->Replaced(o.key))
      hint = qs(std::string(ready::kReplacedNote));
    else if (value != "off" && value != "false" && !w.st->Clear)
      hint = t.words->made;
    else
      // While clearing, the device's pack does not stay: its keeps text
      // would say it does.
      hint = marks(*w.st, t.tweak->Plan) && !w.st->Clear ? t.words->keeps : t.words->none;
    kit::quietText* h = hintText(hint);
    h->setObjectName("tweakHint");
    col->addWidget(kit::under(h));
    items.push_back(box);
  }

  // The pack the base carries: its texture pack first, then its HUD pack.
  const std::string kind = marks(*w.st, "texture_pack") ? "texture_pack" : marks(*w.st, "hud_pack") ? "hud_pack" : "";
  if (!kind.empty()) {
    if (!items.empty()) items.push_back(kit::rule());
    const bool clear = w.st->Clear;
    QPushButton* b = kit::button(clear ? "Keep previous tweaks" : "Clear previous tweaks", kit::strokeIcon{},
                                 [this, clear] { setClear(!clear); });
    b->setObjectName("clearTweaks");
    QWidget* row = kit::hrow({{kit::para("Want the device back to how the game shipped?"), 1}, {b, 0}});
    items.push_back(row);
    if (clear) {
      auto words = kit::tweakTexts().find(qs(kind));
      if (words != kit::tweakTexts().end()) {
        kit::quietText* h = hintText(words->second.clear);
        h->setObjectName("clearHint");
        items.push_back(h);
      }
    }
  }
  if (!items.empty()) {
    kit::panel* p = kit::card(items);
    p->setObjectName("tweaksCard");
    L.push_back(p);
  }

  QWidget* state = !changesAsked    ? kit::stateLine(kit::lineState::info, "Checking what the update needs\u2026")
                   : w.st->NeedDisc ? kit::stateLine(kit::lineState::warning,
                                                     "The game files in the build folder are missing or changed: the "
                                                     "next page asks for your game.")
                                    : kit::stateLine(kit::lineState::ok, "Your game is not needed: the build folder has its files.");
  state->setObjectName("changesState");
  L.push_back(state);

  const std::string path = ready::configPath(*w.cfg, ready::hereTarget(*w.st, hostTarget()));
  if (!path.empty() && w.cfg->ReadsConfig()) {
    QWidget* s = kit::stateLine(kit::lineState::info, breakable(qs(fmt::format(
                                       "The game's settings are in config.toml on the device ({}). An update never "
                                       "changes them.",
                                       path))));
    s->setObjectName("settingsLine");
    L.push_back(s);
    if (const std::string note = overrideNote(); !note.empty()) {
      QWidget* n = kit::stateLine(kit::lineState::warning, breakable(qs(note)));
      n->setObjectName("overrideNote");
      L.push_back(n);
    }
  }

  refillBox(changesBox, {}, L);
  w.refreshNav();
}

void changesView::setTweak(const gamecfg::Option& o, const std::string& value) {
  guiOnly();
  if (auto s = w.st->Set(o.key, value); !s) w.Logf("option {}: {}", o.key, s.error().message());
  // Every change asks a new plan (which redraws the page first).
  askChanges();
}

}  // namespace screens
