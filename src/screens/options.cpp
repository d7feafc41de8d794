// The Options page: the game's build options as controls that write the
// state at once, their hints, the font check and the settings-file note.
#include "screens/options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "kit/buttons.h"
#include "kit/cards.h"
#include "kit/icons.h"
#include "kit/link.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/rows.h"
#include "kit/select.h"
#include "kit/text.h"
#include "kit/wrapbutton.h"
#include "kit/wraptext.h"
#include "ready/errors.h"
#include "ready/options.h"
#include "ready/review.h"
#include "ready/update.h"
#include "screens/game.h"
#include "screens/core.h"
#include "screens/pagekit.h"
#include "screens/threads.h"
#include "screens/work.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A button's text is read for "&" shortcuts: outside text keeps its "&"s.
QString buttonText(const std::string& s) { return qs(s).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// An option's label from the game config: it wraps, however long its words.
// Over one control it names that control, for a reader (a buddy would name
// only a control beside it in the same widget).
QLabel* optionLabel(const std::string& text, QWidget* control = nullptr) {
  if (control) control->setAccessibleName(qs(text));
  return wrapLine(qs(text));
}

}  // namespace

// ---- hint builders --------------------------------------------------------------------

QWidget* hintLink(const std::optional<gamecfg::Link>& link, std::function<void(const std::string&)> open) {
  // Null stands for "no link to show": none configured, an empty address, or one that strict
  // parsing refuses instead of repairing. Callers have to test the result before adding it to a
  // layout.
  if (!link) return nullptr;
  const QUrl u(qs(link->url), QUrl::StrictMode);
  if (link->url.empty() || !u.isValid()) return nullptr;
  // Copied into the row's action, so a tap does not depend on the link object still being there.
  const std::string url = link->url;
  auto* row = new linkRow(qs(link->text), [open = std::move(open), url] {
    if (open) open(url);
  });
  row->setObjectName("hintLink");
  return row;
}

// Shows one of two states: the need block is up exactly when ready::fontFound gives no text. The
// result tells the caller whether anything on screen changed.
bool fontLines::set(const std::optional<runner::Font>& font) const {
  const std::string line = ready::fontFound(font);
  bool changed = kit::showText(found, qs(line));
  // Equal flags mean a mismatch: with an empty line and the block hidden, true == true, so it is
  // shown; with an empty line and the block already up, false == true fails and nothing is
  // touched. isHidden is asked, not isVisible, because isVisible is also false for every widget on
  // a page that is not in front.
  if (need && need->isHidden() == line.empty()) {
    need->setVisible(line.empty());
    changed = true;
  }
  return changed;
}

// ---- one option -------------------------------------------------------------------------

void optionsView::setOptionValue(const gamecfg::Option& o, const std::string& value) {
  // Called from the controls' own signals, when the control has already moved. A refusal opens the
  // error box but does not return early: the replaced notes and the Next button are brought up to
  // date either way.
  if (base::Status ok = ready::setOption(*w.st, o, value); !ok)
    // The refusal names the option and the value: the player sees it as it stands.
    w.errorBox(ready::playerError::make(ok.error().message()));
  showReplaced();
  w.showNextSoon();
}

// Builds the widgets for one option and a sync function that moves them to the state's value,
// returning true when it had to. Player input goes the other way, through setOptionValue. The
// controls are not set to the state's value here; that waits for the first sync.
optionParts optionsView::optionControl(const gamecfg::Option& o) {
  // The handlers and syncs keep this pointer for as long as the page lives, so the config's option
  // list must stay in place and must not be rebuilt under them.
  const gamecfg::Option* op = &o;
  optionParts parts;
  switch (ready::controlOf(o)) {
    case ready::control::check: {
      auto* box = new wrapping<QCheckBox>(buttonText(o.label));
      box->setObjectName(qs("option-" + o.key));
      QObject::connect(box, &QCheckBox::clicked, this,
                       [this, op](bool on) { setOptionValue(*op, on ? "true" : "false"); });
      parts.objs = {box};
      parts.sync = [this, op, box] {
        // Any value but the exact text "true" reads as unchecked, an empty one included.
        const bool on = w.st->Value(op->key) == "true";
        if (box->isChecked() == on) return false;
        QSignalBlocker quiet(box);
        box->setChecked(on);
        return true;
      };
      break;
    }
    case ready::control::slider: {
      const std::vector<std::string> choices = o.Choices();
      const int n = int(choices.size());
      auto* slider = new QSlider(Qt::Horizontal);
      slider->setObjectName(qs("option-" + o.key));
      // The slider moves over positions in the choices, not over their values: five choices give 0
      // to 4, and an empty list gives 0 to 0 instead of a negative end.
      slider->setRange(0, std::max(0, n - 1));
      slider->setSingleStep(1);
      slider->setPageStep(1);
      QLabel* value = optionLabel("");
      value->setObjectName(qs("value-" + o.key));
      // As wide as its widest text, so the slider keeps its length; a long
      // one wraps within a width that leaves the slider its room.
      int widest = 0;
      for (const std::string& c : choices)
        widest = std::max(widest, value->fontMetrics().horizontalAdvance(qs(ready::optionText(c, o))));
      // Measured over all choices, so the width does not jump while the slider moves. With an
      // average character of 7 pixels the cap is 168: a widest text of 60 gives 62, one of 200
      // gives 168 and wraps.
      value->setFixedWidth(std::min(widest + 2, value->fontMetrics().averageCharWidth() * 24));
      auto showValue = [this, op, value] {
        const QString text = qs(ready::optionText(w.st->Value(op->key), *op));
        if (value->text() == text) return false;
        value->setText(text);
        return true;
      };
      // With the slider's default tracking this fires at each step of a drag, so each step is
      // written to the state. The label is then read back from the state, not from the slider, so
      // it shows what the state really holds after a refusal.
      QObject::connect(slider, &QSlider::valueChanged, this, [this, op, choices, showValue](int v) {
        if (auto pos = ready::sliderPos(double(v), choices.size())) setOptionValue(*op, choices[*pos]);
        showValue();
      });
      // The slider with its value on the right, and under the slider's own
      // length the labels of its two ends.
      auto* row = new QWidget;
      auto* rl = new QGridLayout(row);
      rl->setContentsMargins(0, 0, 0, 0);
      rl->setVerticalSpacing(0);
      rl->setColumnStretch(0, 1);
      rl->addWidget(slider, 0, 0, Qt::AlignTop);
      // Beside the slider and its end labels both, so a value that wraps
      // keeps the end labels under the slider.
      rl->addWidget(value, 0, 1, 2, 1, Qt::AlignTop);
      if (std::optional<ready::endLabels> ends = ready::rangeEnds(o)) {
        auto* grid = new QWidget;
        grid->setObjectName(qs("ends-" + o.key));
        auto* gl = new QGridLayout(grid);
        gl->setContentsMargins(0, 0, 0, 0);
        gl->addWidget(hintText(qs(ends->first)), 0, 0, Qt::AlignLeft | Qt::AlignTop);
        quietText* last = hintText(qs(ends->last));
        last->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
        gl->addWidget(last, 0, 1, Qt::AlignRight | Qt::AlignTop);
        rl->addWidget(grid, 1, 0, Qt::AlignTop);
        rl->setRowStretch(1, 1);  // a tall value label grows the row under the slider
      }
      parts.objs = {optionLabel(o.label, slider), row};
      parts.sync = [this, op, slider, showValue] {
        bool changed = false;
        // A value with no position among the choices leaves the slider where it is; the label
        // beside it still shows the state's value.
        if (std::optional<size_t> pos = ready::choiceAt(*op, w.st->Value(op->key)); pos && slider->value() != int(*pos)) {
          // Unlike the signals used for the other kinds of control, valueChanged also fires when
          // the program moves the slider. Without the blocker, showing the state would write it
          // back through setOptionValue.
          QSignalBlocker quiet(slider);
          slider->setValue(int(*pos));
          changed = true;
        }
        // The blocked signal did not refresh the label, so it is done here. showValue stands first
        // because "changed || showValue()" would skip it whenever the slider had moved.
        return showValue() || changed;
      };
      break;
    }
    case ready::control::radios: {
      auto* row = new QWidget;
      row->setObjectName(qs("option-" + o.key));
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(0, 0, 0, 0);
      // Exclusive: once one is chosen the group cannot be left without a choice.
      auto* group = new QButtonGroup(row);
      group->setExclusive(true);
      for (size_t i = 0; i < o.values.size(); ++i) {
        auto* b = new QRadioButton(buttonText(o.values[i]));
        // The button's id is its index in the option's values, which is how the click handler and
        // the sync find their way between button and value.
        group->addButton(b, int(i));
        rl->addWidget(b);
      }
      rl->addStretch(1);
      QObject::connect(group, &QButtonGroup::idClicked, this, [this, op](int id) {
        if (id >= 0 && size_t(id) < op->values.size()) setOptionValue(*op, op->values[size_t(id)]);
      });
      // No control is passed to the label, since there are several buttons and each already
      // carries its own text as its name.
      parts.objs = {optionLabel(o.label), row};
      parts.sync = [this, op, group] {
        const std::string v = w.st->Value(op->key);
        bool changed = false;
        // A state value that matches none of the buttons changes nothing: the button checked
        // before stays checked, or none is when the page is new.
        for (size_t i = 0; i < op->values.size(); ++i)
          if (op->values[i] == v && !group->button(int(i))->isChecked()) {
            QSignalBlocker quiet(group);
            group->button(int(i))->setChecked(true);
            changed = true;
          }
        return changed;
      };
      break;
    }
    case ready::control::select: {
      auto* select = new selectBox;
      select->setObjectName(qs("option-" + o.key));
      for (const std::string& v : o.values) select->addItem(qs(v));
      // activated comes from the player's choice and not from setCurrentIndex. It also comes when
      // the item already shown is picked again, which writes the same value once more.
      QObject::connect(select, &QComboBox::activated, this, [this, op](int i) {
        if (i >= 0 && size_t(i) < op->values.size()) setOptionValue(*op, op->values[size_t(i)]);
      });
      parts.objs = {optionLabel(o.label, select), leftRow({select})};
      parts.sync = [this, op, select] {
        const auto& vs = op->values;
        auto it = std::find(vs.begin(), vs.end(), w.st->Value(op->key));
        // A value missing from the list leaves the box as it is, and so does one already shown.
        // Otherwise the offset from the start of the list is the item's index, as the items were
        // added in the same order.
        if (it == vs.end() || select->currentIndex() == int(it - vs.begin())) return false;
        QSignalBlocker quiet(select);
        select->setCurrentIndex(int(it - vs.begin()));
        return true;
      };
      break;
    }
  }
  return parts;
}

// Gathers the option's plain hint, its font hint and its link into one block. The block stays null
// when there is nothing to say, and the font lines are set only for an option with a font hint, so
// the caller tests both.
hintParts optionsView::optionHint(const gamecfg::Option& o) {
  hintParts h;
  std::vector<QWidget*> items;
  // The core's openLink is looked up at the tap, so it may be set after the page was built.
  auto open = [this](const std::string& url) {
    if (w.openLink) w.openLink(url);
  };
  if (!o.hint.empty()) items.push_back(hintText(qs(o.hint)));
  // Made without a parent; both branches below put it into a layout, which gives it one.
  QWidget* link = hintLink(o.hint_link, open);
  if (!o.font_hint.empty()) {
    auto* need = new QWidget;
    need->setObjectName(qs("fontNeed-" + o.key));
    auto* nl = new QVBoxLayout(need);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->addWidget(hintText(qs(o.font_hint)));
    // The link sits in the same box as the font hint, so fontLines::set hides both together once a
    // font is found.
    if (link) nl->addWidget(link);
    quietText* found = hintText("");
    found->SetColor(QStringLiteral("success"));
    found->setObjectName(qs("fontFound-" + o.key));
    // Starts as "no font found": the need block up and this line hidden, until fontLines::set says
    // otherwise.
    found->hide();
    items.push_back(need);
    items.push_back(found);
    h.fonts = fontLines{need, found};
  } else if (link) {
    items.push_back(link);
  }
  if (items.empty()) return h;
  auto* block = new QWidget;
  auto* bl = new QVBoxLayout(block);
  bl->setContentsMargins(0, 0, 0, 0);
  bl->setSpacing(2);
  for (QWidget* item : items) bl->addWidget(item);
  // Under a check box the hints line up with its text.
  h.block = ready::controlOf(o) == ready::control::check ? under(block) : block;
  return h;
}

// ---- the page ---------------------------------------------------------------------------

page& optionsView::optionsPage() {
  // Meant to run once per view: the syncs, font lines and replaced notes are added to members that
  // are not cleared here, and they point into the widgets built below.
  const gamecfg::Config& c = *w.cfg;
  const gamecfg::Option* preset = ready::texturePreset(c);

  std::vector<QWidget*> boxes;
  for (const gamecfg::Option& o : c.options) {
    auto* box = new QWidget;
    box->setObjectName(qs("optionBox-" + o.key));
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(themeGap());
    optionParts parts = optionControl(o);
    for (QWidget* obj : parts.objs) bl->addWidget(obj);
    // Kept, not called: the controls show their widgets' defaults until showControls runs through
    // these.
    optionsSync.push_back(parts.sync);
    hintParts hint = optionHint(o);
    if (hint.block) bl->addWidget(hint.block);
    if (hint.fonts) fonts.push_back(*hint.fonts);
    // Compared by address, so the loop has to go over the config's options by reference; a copy
    // would match no preset. Only the first match makes the slot, and that option gets no replaced
    // note from here.
    if (&o == preset && !textures.slot) {
      // The texture preset's own controls go here.
      textures.slot = new QWidget;
      textures.slot->setObjectName("texSlot");
      auto* tl = new QVBoxLayout(textures.slot);
      tl->setContentsMargins(0, 0, 0, 0);
      bl->addWidget(textures.slot);
    } else if (ready::hasReplacedNote(c, o)) {
      quietText* note = hintText(qs(std::string(ready::kReplacedNote)));
      note->setObjectName(qs("replaced-" + o.key));
      // Hidden until showReplaced finds the option replaced in the state; the map's key is what it
      // asks the state about.
      note->hide();
      texReplaced[o.key] = note;
      bl->addWidget(note);
    }
    boxes.push_back(box);
  }

  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 8, 8);
  col->setSpacing(themeGap() * 2);
  if (boxes.empty()) {
    col->addWidget(para("This game has no settings to choose here."));
  } else {
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(para("The game starts with these. Most players leave them as they are."), 1);
    QPushButton* reset = button("Reset to recommended", stockIcon(QStringLiteral("history"), QStringLiteral("foreground")),
                                [this] { resetOptions(); });
    reset->setObjectName("resetOptions");
    head->addWidget(reset, 0, Qt::AlignVCenter);
    col->addLayout(head);

    auto* list = new QWidget;
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(themeGap() * 2);
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (i > 0) ll->addWidget(rule());
      ll->addWidget(boxes[i]);
    }
    panel* frame = newPanel(list, QStringLiteral("wizCard"), QStringLiteral("wizRing"));
    frame->setObjectName("optionsCard");
    col->addWidget(frame);
  }
  // Takes up the spare height, so a short list stays at the top.
  col->addStretch(1);

  scroll = new QScrollArea;
  textures.scroll = scroll;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // With the inner widget resized to the view and no sideways scrolling, content wider than the
  // page would be cut off. Labels and buttons added here therefore need to wrap.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(inner);

  optionsNote = new wrapText(QStringLiteral("placeholder"), QString(), false);
  optionsNote->setObjectName("optionsNote");

  auto* content = new QWidget;
  content->setObjectName("options");
  auto* lay = new QVBoxLayout(content);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(themeGap());
  lay->addWidget(scroll, 1);
  // Outside the scroll area, so the note stays in sight however far the options are scrolled. Its
  // text is empty until showControls sets it.
  lay->addWidget(optionsNote);

  title = "Options";
  obj = content;
  return *this;
}

void optionsView::leave() {
  if (textures.stopPreview) (void)textures.stopPreview();
}

// The full refresh: besides redrawing the controls it starts a new font check, whose answer may
// arrive after this returns. showOptions redraws without starting one.
void optionsView::fillOptions() {
  showControls();
  checkFont();
  textures.fillTextures();
}

bool optionsView::showOptions() {
  guiOnly();
  bool changed = showControls();
  // Without the checks entering asks nothing: the font lines say so at once.
  if (!w.env)
    for (const fontLines& f : fonts) changed = f.set(std::nullopt) || changed;
  // The call comes before "|| changed" here and in the loops nearby. The other way round, the
  // first change would short-circuit the rest and leave them showing old values.
  return textures.showTextures() || changed;
}

// Brings the controls, the replaced notes and the settings note in line with the state without
// writing to it. True when anything differed, so a second call with an unchanged state returns
// false.
bool optionsView::showControls() {
  bool changed = false;
  for (const auto& sync : optionsSync)
    if (sync) changed = sync() || changed;
  changed = showReplaced() || changed;
  if (optionsNote)
    if (const QString note = qs(ready::optionsNote(w.opt.Cfg, ready::hereTarget(*w.st, hostinfo::thisHost.target)));
        optionsNote->Text() != note) {
      optionsNote->SetText(note);
      changed = true;
    }
  return changed;
}

void optionsView::resetOptions() {
  if (base::Status ok = ready::resetOptions(*w.st); !ok) {
    w.errorBox(ready::playerError::make(ok.error().message()));
    return;
  }
  // The controls still show the old values after a reset; their syncs move them now, and the font
  // check is asked again.
  fillOptions();
}

// Goes over all the notes, not just one option's, and runs after each option change as well as on
// every redraw. A note is touched when hidden and replaced are both true or both false, which is
// when it shows the wrong thing.
bool optionsView::showReplaced() {
  bool changed = false;
  for (const auto& [key, note] : texReplaced)
    if (const bool on = w.st->Replaced(key); note->isHidden() == on) {
      note->setVisible(on);
      changed = true;
    }
  return changed;
}

// ---- the font check -----------------------------------------------------------------------

void optionsView::checkFont() {
  guiOnly();
  if (fonts.empty()) return;
  // Taken before the test for the checks, so an earlier answer still under way is made late even
  // when no new check can start.
  const ticket t = asks.take(fontRun);  // an older check's answer is late now
  if (!w.env) {
    w.Logf("font check: no checks yet");
    for (const fontLines& f : fonts) f.set(std::nullopt);
    return;
  }
  // The hook and the runner are copied out here, so the background work reads nothing from the
  // core or the page. Widgets are touched only in show, which is handed back through the ticket.
  auto hook = w.fontCheck;
  runner::Runner r = w.env->Runner;
  auto show = [this](const base::Result<runner::Font>& got) {  // GUI thread only
    // Stays empty when the check failed, which puts the lines in the same state as having no
    // checks; the error itself goes to the log, not to the player.
    std::optional<runner::Font> font;
    if (!got) {
      w.Logf("font check: {}", got.error().message());
    } else {
      font = *got;
      w.Logf("font check: {} found={} {}", got->Font, got->Found, got->Path);
    }
    for (const fontLines& f : fonts) f.set(font);
  };
  w.async([hook, r, t, show] {
    base::Result<runner::Font> got = hook(r);
    t.answer([show, got] { show(got); });
  });
}

// Only the textures part is reset from here. The option controls and the font lines keep what they
// show until the next showOptions or fillOptions reads the state again.
void optionsView::reset() {
  guiOnly();
  textures.reset();
}

}  // namespace screens
