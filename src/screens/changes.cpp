// The Changes page: the update's plan asked of the build command line (what
// it changes, whether it needs the game files again), the asset tweaks the
// update makes anew, keeps or clears, and where the game's settings live on
// the device.
#include "screens/changes.h"

#include <QApplication>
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
#include "kit/select.h"
#include "kit/taprow.h"
#include "kit/text.h"
#include "ready/options.h"
#include "ready/plans.h"
#include "ready/review.h"
#include "screens/options.h"
#include "screens/pagekit.h"
#include "screens/updatebits.h"
#include "screens/work.h"

namespace screens {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The option's tweak and its texts, when the option makes an asset pack
// the page speaks of.
struct tweakOption {
  // Both pointers are set or both are null, so testing tweak alone is enough. They point into the
  // shared tables of tweaks and texts and own nothing.
  const model::Tweak* tweak = nullptr;
  const kit::tweakText* words = nullptr;
};

// Goes from the option's flag to its tweak, then from the tweak's Plan name to its texts. An
// option with no flag, no tweak or no texts gives the empty pair, and fillParts leaves it off the
// card.
tweakOption tweakOf(const gamecfg::Option& o) {
  auto t = model::Tweaks().find(o.flag);
  if (o.flag.empty() || t == model::Tweaks().end()) return {};
  auto w = kit::tweakTexts().find(qs(t->second.Plan));
  if (w == kit::tweakTexts().end()) return {};
  return {&t->second, &w->second};
}

// False covers three cases: the packs of the base are not known yet, the pack is not listed, or it
// is listed as absent. Callers cannot tell unknown from absent by this answer.
bool marks(const model::State& st, const std::string& pack) {
  if (!st.BaseHas) return false;
  auto it = st.BaseHas->find(pack);
  return it != st.BaseHas->end() && it->second;
}

}  // namespace

page& changesView::changesPage() {
  scroll = pageScroll("changesPage", inner, changesBox);

  title = "What should the update change?";
  obj = scroll;
  return *this;
}

// The result is a copy because the pointer found may lead into `rows`, which ends with this call,
// or into the plan, which the next answer replaces.
std::optional<runner::PlanBase> changesView::changesBase() const {
  const std::vector<ready::baseRow> rows = w.baseRows();
  const runner::PlanBase* b = ready::changesBase(w.changesPlan ? &*w.changesPlan : nullptr, rows, w.st->PatchFrom);
  if (!b) return std::nullopt;
  return *b;
}

std::string changesView::overrideNote() const {
  const std::string here = ready::hereTarget(*w.st, hostinfo::thisHost.target);
  return ready::overrideNote(*w.st, w.changesPlan ? &*w.changesPlan : nullptr,
                             ready::native(*w.st, hostinfo::thisHost.target), ready::configPath(*w.cfg, here));
}

// Takes what is known of a newly chosen base; without a value, the next plan answer fills BaseHas
// in. Retiring the ticket keeps a plan still being asked for the earlier base from landing on the
// new one. BaseHas has to be set before the last line reads it: a wish to clear survives only when
// the new base has a pack to clear.
void changesView::resetChanges(std::optional<std::map<std::string, bool>> has) {
  w.st->BaseHas = std::move(has);
  asks.retire(changesRun);
  w.st->NeedDisc = false;
  w.changesPlan.reset();
  if (!ready::hasPack(w.st->BaseHas)) w.st->Clear = false;
}

// Retires every kind of request, not just the plan's, and puts the page back to its "Checking"
// state. The build state's own fields (BaseHas, NeedDisc, Clear) are left as they are.
void changesView::reset() {
  asks.retire();
  w.changesPlan.reset();
  changesAsked = false;
}

// Asks for the update's plan in the background and redraws the page twice: at once, as "Checking",
// and again when the answer is in. Taking a new ticket of the same kind replaces the earlier one,
// so after several quick changes only the last request's answer counts.
void changesView::askChanges() {
  guiOnly();
  const ticket t = asks.take(changesRun);
  // Without the tools nothing can be asked: the game files will be.
  changesAsked = !w.env;
  w.st->NeedDisc = !w.env;
  fillChanges();
  if (!w.env) return;
  auto done = [this](const base::Result<runner::Plan>& p) {  // GUI thread only, through the ticket
    if (p)
      w.changesPlan = *p;
    else {
      w.Logf("changes: {}", p.error().message());
      w.changesPlan.reset();
    }
    changesAsked = true;
    // A failed plan counts as needing the game files, so the user is asked for the game rather
    // than let through on an unknown.
    w.st->NeedDisc = w.changesPlan ? w.changesPlan->Import.Needed : true;
    // The tweak flags of an update follow what the base carries: once that
    // is known, the plan is asked again with them.
    if (w.changesPlan && w.changesPlan->Output && w.changesPlan->Output->Base && !w.st->BaseHas) {
      // BaseHas is stored before asking again, which makes the condition above fail for the second
      // answer: one extra request, not a loop. The return skips the redraw below because
      // askChanges has already drawn the page as "Checking" again.
      w.st->BaseHas = ready::baseHas(*w.changesPlan->Output->Base);
      askChanges();
      return;
    }
    fillChanges();
  };
  // The hook, the runner and the arguments are copied here on the GUI thread, so the background
  // task reads nothing of the window's state while the user goes on changing it.
  auto hook = w.planAsk;
  runner::Runner r = w.env->Runner;
  std::vector<std::string> args = w.st->PlanArgs("", base::pathText(w.out));
  w.async([hook, r, args, t, done] {
    base::Result<runner::Plan> p = hook(r, args);
    // The result travels inside the closure, and `done` touches the page only when the ticket lets
    // the answer through.
    t.answer([done, p = std::move(p)] { done(p); });
  });
}

// Clearing also switches off each tweak option in the state, so the plan asked next makes no pack
// anew. Turning it off again does not bring the earlier choices back; the options stay off until
// the user sets them.
void changesView::setClear(bool on) {
  guiOnly();
  w.st->Clear = on;
  if (on)
    for (const gamecfg::Option& o : w.cfg->options) {
      // Only the flag is looked up here, not the page texts, so a tweak option that the card
      // leaves out for want of texts is switched off as well.
      if (model::Tweaks().find(o.flag) == model::Tweaks().end()) continue;
      if (auto s = w.st->Set(o.key, o.kind == "choice" ? "off" : "false"); !s)
        w.Logf("option {}: {}", o.key, s.error().message());
    }
  askChanges();
}

void changesView::fillChanges() {
  guiOnly();
  // The state can change before the page has been made; there is nothing to draw into then.
  if (!changesBox) return;
  fillParts();
  w.refreshNav();
}

// Redraws only what differs. The device row, the tweaks card and the settings line each keep a
// text key of what they were made from and are replaced when the key changes; the state and
// override lines are updated in place. L collects the widgets in page order for placeBox. Returns
// true when a widget was made, changed or dropped.
bool changesView::fillParts() {
  guiOnly();
  if (!changesBox) return false;
  const bool asked = changesAsked, needDisc = w.st->NeedDisc;
  bool made = false;
  const std::optional<runner::PlanBase> base = changesBase();
  std::vector<QWidget*> L;

  if (!intro) {
    intro = kit::para("The new version's code always comes along. Tweaks are up to you.");
    made = true;
  }
  L.push_back(intro);

  std::string from;
  QString verText;
  ready::packBadge pack;
  if (base) {
    verText = qs(ready::oneLine(ready::verText(base->Version)));
    pack = ready::basePack(base->Tweaks, packWords());
    // With a base the key holds at least its two line breaks, so it differs from the empty key of
    // no base even if both texts are empty. For example, version "1.2" with pack text "HD" and a
    // pack gives "1.2\nHD\ntrue".
    from = fmt::format("{}\n{}\n{}", verText.toStdString(), pack.text, pack.pack);
  }
  if (from != onDeviceFrom) {
    dropLater(onDevice);
    onDevice = nullptr;
    if (base) {
      kit::quietText* on = kit::smallText("On the device now:");
      on->setWordWrap(false);
      kit::panel* ver = kit::badge(kit::pill::neutral, verText);
      ver->setObjectName("baseVersion");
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
      onDevice = row;
    }
    onDeviceFrom = from;
    made = true;
  }
  if (onDevice) L.push_back(onDevice);

  // The tweak options as they would be shown, then the card only when that
  // differs from what it shows.
  struct shownTweak {
    // Points into the config's option list. The controls' handlers below keep this pointer, so the
    // list must stay in place as long as the card does.
    const gamecfg::Option* opt;
    std::string value;
    QString hint;
  };
  std::vector<shownTweak> tweaks;
  // Clear is part of the key because it disables and unchecks the controls, even where values and
  // hints stay the same.
  from = fmt::format("clear {}\n", w.st->Clear);
  for (const gamecfg::Option& o : w.cfg->options) {
    const tweakOption t = tweakOf(o);
    if (!t.tweak) continue;
    const std::string value = w.st->Value(o.key);
    QString hint;
    if (w.st->Replaced(o.key))
      hint = qs(std::string(ready::kReplacedNote));
    else if (value != "off" && value != "false" && !w.st->Clear)
      hint = t.words->made;
    else
      // While clearing, the device's pack does not stay: its keeps text
      // would say it does.
      hint = marks(*w.st, t.tweak->Plan) && !w.st->Clear ? t.words->keeps : t.words->none;
    tweaks.push_back({&o, value, hint});
    // The hint goes into the key beside the value, since it also changes when the base's packs
    // become known. An option "hud" set to "true" adds "hud=true" and its hint, each on its own
    // line.
    from += o.key + "=" + value + "\n" + hint.toStdString() + "\n";
  }
  // The pack the base carries: its texture pack first, then its HUD pack.
  const std::string kind = marks(*w.st, "texture_pack") ? "texture_pack" : marks(*w.st, "hud_pack") ? "hud_pack" : "";
  // The clear row below depends on this pack, so a change of it must rebuild the card too.
  from += "carries " + kind;
  // A card rebuilt under the keyboard's focus hands it to the same control
  // of the new card: dropped with the old one, it would land on the footer.
  QString focusBox, focusControl;
  if (from != tweaksFrom) {
    if (QWidget* f = QApplication::focusWidget(); f && tweaksCard && tweaksCard->isAncestorOf(f)) {
      // The selects share one object name and so do the check boxes, so the control's name alone
      // is ambiguous. The enclosing "tweak-" box tells them apart; the clear button stands in no
      // such box and leaves focusBox empty. The walk upwards ends because the card is known to be
      // an ancestor.
      focusControl = f->objectName();
      for (QWidget* p = f; p != tweaksCard; p = p->parentWidget())
        if (p->objectName().startsWith("tweak-")) focusBox = p->objectName();
    }
    // A click on a control of this very card can lead here through askChanges, so the old card has
    // to outlive the handler that is still running.
    dropLater(tweaksCard);
    tweaksCard = nullptr;
    std::vector<QWidget*> items;
    for (const shownTweak& t : tweaks) {
      const gamecfg::Option* opt = t.opt;
      const gamecfg::Option& o = *opt;
      auto* box = new QWidget;
      box->setObjectName(qs("tweak-" + o.key));
      auto* col = new QVBoxLayout(box);
      col->setContentsMargins(0, 0, 0, 0);
      col->setSpacing(4);
      if (o.kind == "choice") {
        QLabel* label = kit::para(qs(o.label));
        label->setEnabled(!w.st->Clear);
        col->addWidget(label);
        auto* sel = new kit::selectBox;
        sel->setObjectName("tweakSelect");
        // Named by its label, which stands in another box than the select.
        sel->setAccessibleName(qs(o.label));
        for (const std::string& v : o.values) sel->addItem(qs(ready::optionText(v, o)));
        // While clearing, the select shows "off" whatever the state holds. A value missing from
        // the list leaves the select at its starting item.
        const std::string shown = w.st->Clear ? "off" : t.value;
        auto at = std::find(o.values.begin(), o.values.end(), shown);
        if (at != o.values.end()) sel->setCurrentIndex(static_cast<int>(at - o.values.begin()));
        sel->setEnabled(!w.st->Clear);
        // The activated signal comes from the user's choice and not from setCurrentIndex, so
        // filling the select asks for no plan. It also comes when the same item is picked again,
        // hence the comparison with the current value.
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
        check->setChecked(t.value == "true" && !w.st->Clear);
        check->setEnabled(!w.st->Clear);
        // Like activated above, clicked is not sent by setChecked; toggled would be, and each
        // rebuild would then ask for another plan.
        QObject::connect(check, &QCheckBox::clicked, check,
                         [this, opt](bool on) { setTweak(*opt, on ? "true" : "false"); });
        col->addWidget(check);
      }
      kit::quietText* h = hintText(t.hint);
      h->setObjectName("tweakHint");
      col->addWidget(kit::under(h));
      items.push_back(box);
    }
    if (!kind.empty()) {
      if (!items.empty()) items.push_back(kit::rule());
      const bool clear = w.st->Clear;
      // The handler keeps the Clear value the card was built with. That stays right because a
      // change of Clear changes the key and so replaces the button.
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
      tweaksCard = p;
    }
    // Stored even when no card was made, so an empty card is not worked out anew at each redraw.
    tweaksFrom = from;
    made = true;
  }
  if (tweaksCard) L.push_back(tweaksCard);

  // The state line stays; its state and text follow the plan.
  const kit::lineState state = !asked ? kit::lineState::info : needDisc ? kit::lineState::warning : kit::lineState::ok;
  // `asked` is tested first because NeedDisc is only provisional until the plan answers:
  // askChanges sets it to false when the tools are there, which would otherwise read as "not
  // needed" too early.
  const QString stateText = !asked    ? QStringLiteral("Checking what the update needs\u2026")
                            : needDisc ? QStringLiteral("The game files in the build folder are missing or changed: "
                                                        "the next page asks for your game.")
                                       : QStringLiteral("Your game is not needed: the build folder has its files.");
  if (!stateLine) {
    stateLine = kit::stateLine(state, stateText);
    stateLine->setObjectName("changesState");
    made = true;
  } else if (setStateLine(stateLine, state, stateText)) {
    made = true;
  }
  L.push_back(stateLine);

  const std::string path = ready::configPath(*w.cfg, ready::hereTarget(*w.st, hostinfo::thisHost.target));
  const bool settings = !path.empty() && w.cfg->ReadsConfig();
  // An empty key stands for no line, which covers both a missing path and a game that does not
  // read its config.
  from = settings ? path : "";
  if (from != settingsFrom) {
    dropLater(settingsLine);
    settingsLine = nullptr;
    if (settings) {
      settingsLine = kit::stateLine(kit::lineState::info, breakable(qs(fmt::format(
                                                              "The game's settings are in config.toml on the device "
                                                              "({}). An update never changes them.",
                                                              path))));
      settingsLine->setObjectName("settingsLine");
    }
    settingsFrom = from;
    made = true;
  }
  if (settingsLine) L.push_back(settingsLine);

  const std::string note = settings ? overrideNote() : "";
  // This line needs no key: it goes when the note is empty, is made when first needed, and
  // otherwise has its text updated in place.
  if (note.empty() && overrideLine) {
    dropLater(overrideLine);
    overrideLine = nullptr;
    made = true;
  } else if (!note.empty()) {
    if (!overrideLine) {
      overrideLine = kit::stateLine(kit::lineState::warning, breakable(qs(note)));
      overrideLine->setObjectName("overrideNote");
      made = true;
    } else if (setStateLine(overrideLine, kit::lineState::warning, breakable(qs(note)))) {
      made = true;
    }
    L.push_back(overrideLine);
  }

  if (placeBox(changesBox, L)) made = true;
  // Comes after placeBox, so the new card is already in the page when its control takes the focus.
  // A control that clearing has disabled is passed over. The clear button keeps its object name
  // under both labels, so pressing it by keyboard leaves the focus on its successor.
  if (!focusControl.isEmpty() && tweaksCard) {
    QWidget* scope = focusBox.isEmpty() ? tweaksCard : tweaksCard->findChild<QWidget*>(focusBox);
    if (QWidget* c = scope ? scope->findChild<QWidget*>(focusControl) : nullptr; c && c->isEnabled())
      c->setFocus(Qt::OtherFocusReason);
  }
  return made;
}

void changesView::setTweak(const gamecfg::Option& o, const std::string& value) {
  guiOnly();
  if (auto s = w.st->Set(o.key, value); !s) w.Logf("option {}: {}", o.key, s.error().message());
  // Every change asks a new plan (which redraws the page first).
  askChanges();
}

}  // namespace screens
