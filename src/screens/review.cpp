// The Review page: every choice with its change, where the saves go, what
// the plans say the build will make and whether the disk has room, the
// build jobs and "Rebuild everything", the technical details, and Build's
// readiness. The plans are asked in the background, one request after
// another, and only the newest fill's answer is shown.
#include "screens/review.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayoutItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "base/files.h"
#include "kit/buttons.h"
#include "kit/cards.h"
#include "kit/copy.h"
#include "kit/palette.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "ready/plans.h"
#include "ready/review.h"
#include "ready/seed.h"
#include "ready/texture.h"
#include "ready/update.h"
#include "report/build.h"
#include "screens/frame.h"
#include "screens/wizard.h"
#include "screens/work.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A value or plan line: words first, then anywhere, so one long path never
// asks for more width than the window has (a QLabel keeps it whole).
const pathLabel::look valueLook{.selectable = false, .wordsFirst = true, .natural = true};

// The platforms' short names, as the engine's texts take them.
const ready::nameTable& shortNames() {
  static const ready::nameTable t = [] {
    ready::nameTable n;
    for (const auto& [k, v] : platformNames()) n[k.toStdString()] = v.toStdString();
    return n;
  }();
  return t;
}

// The asset packs' words, as the update texts take them.
const ready::packTable& packWordTable() {
  static const ready::packTable t = [] {
    ready::packTable p;
    for (const auto& [k, v] : tweakTexts()) p[k.toStdString()] = {v.name.toStdString(), v.renew.toStdString(),
                                                                   v.removes.toStdString()};
    return p;
  }();
  return t;
}

// A quiet hint line in the look of the Options page's hints.
quietText* hint(const QString& text) {
  quietText* q = newQuiet("placeholder", "helperText", false);
  q->setWrap(true);
  q->SetText(text);
  return q;
}

QVBoxLayout* column(QWidget* w, int gap) {
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(gap);
  return l;
}

// An accordion of one item: a header that folds the detail in and out.
struct fold {
  QWidget* obj;
  QToolButton* head;
  QWidget* body;
};

void setOpen(const fold& f, bool open) {
  f.head->setProperty("open", open);
  f.head->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  f.body->setVisible(open);
}

fold accordion(const QString& title, QWidget* detail, bool open) {
  auto* w = new QWidget;
  QVBoxLayout* col = column(w, 4);
  auto* head = new QToolButton;
  head->setText(title);
  head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  head->setAutoRaise(true);
  head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* body = new QWidget;
  auto* bl = new QVBoxLayout(body);
  bl->setContentsMargins(18, 0, 0, 0);
  bl->addWidget(detail);
  col->addWidget(head);
  col->addWidget(body);
  fold f{w, head, body};
  setOpen(f, open);
  QObject::connect(head, &QToolButton::clicked, head, [f] { setOpen(f, !f.head->property("open").toBool()); });
  return f;
}

// Takes a widget out of the window and deletes it once control is back in
// the event loop: the widget, or one inside it, may be the sender of the
// signal that is running now.
void dropLater(QWidget* w) {
  if (!w) return;
  w->hide();
  w->setParent(nullptr);
  w->deleteLater();
}

// The jobs drop-down: the page scrolls over it unless the player has
// clicked into it, so a turn of the wheel never changes the saved number.
class jobsBox : public QComboBox {
 public:
  jobsBox() { setFocusPolicy(Qt::StrongFocus); }

 protected:
  void wheelEvent(QWheelEvent* e) override {
    if (hasFocus())
      QComboBox::wheelEvent(e);
    else
      e->ignore();
  }
};

}  // namespace

// ---- the page ----------------------------------------------------------------------

namespace {

// `changeTo`: a page change for a row, or none when the page is not on the
// chosen route.
std::function<void()> changeTo(Wizard& w, int page) {
  std::vector<int> r = w.order();
  if (std::find(r.begin(), r.end(), page) == r.end()) return {};
  return [&w, page] { w.show(page); };
}

// The build an update starts from, as the Device and Changes pages chose it.
std::optional<runner::PlanBase> updateBase(const Wizard& w) {
  std::vector<ready::baseRow> rows = ready::baseRows(w.basePlan ? &*w.basePlan : nullptr,
                                                     ready::native(*w.st, hostTarget()), packWordTable());
  const runner::PlanBase* b =
      ready::changesBase(w.changesPlan ? &*w.changesPlan : nullptr, rows, w.st->PatchFrom);
  return b ? std::optional<runner::PlanBase>(*b) : std::nullopt;
}

// A row's change: a page on the chosen route, or the output-folder chooser.
std::function<void()> rowAction(Wizard& w, const ready::defRow& r) {
  if (r.how == ready::change::page) return changeTo(w, r.changePage);
  if (r.how == ready::change::out) return [&w] { w.pickOut(); };
  return {};
}

// `defList`: the review rows in a card, a rule between rows. The value
// labels go to `values`, in order, so a later fill can change them in place.
QWidget* defList(const std::vector<ready::defRow>& rows, const std::vector<std::function<void()>>& actions,
                 std::vector<pathLabel*>& values) {
  std::vector<QWidget*> items;
  values.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    const ready::defRow& r = rows[i];
    if (i > 0) items.push_back(rule());
    auto* row = new QWidget;
    row->setObjectName(qs("row-" + r.term));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    quietText* term = newQuiet("placeholder", "wizSmall", false);
    term->SetText(qs(r.term));
    term->setObjectName("term");
    h->addWidget(inFixedWidth(term, 120), 0, Qt::AlignTop);
    auto* value = new pathLabel(valueLook);
    value->setObjectName("value");
    value->SetText(qs(r.value));
    values.push_back(value);
    h->addWidget(value, 1);
    if (const std::function<void()>& action = actions[i]) {
      auto* b = new QPushButton("Change");
      b->setObjectName("change");
      setImportance(b, importance::low);
      QObject::connect(b, &QPushButton::clicked, b, action);
      h->addWidget(b, 0, Qt::AlignTop);
    }
    items.push_back(row);
  }
  return card(items);
}

// Puts `now` where `old` stands in `col` and lets `old` go.
void swapIn(QVBoxLayout* col, QWidget* old, QWidget* now) {
  delete col->replaceWidget(old, now);
  dropLater(old);
}

// The plan box's lines; a blocked line carries the way to a fresh build.
// Plain lines keep the labels the box has, so a new answer only changes
// their texts.
void setPlanLines(Wizard& w, const std::vector<ready::planLine>& lines) {
  reviewView& v = w.review;
  if (lines == v.planShown) return;
  QWidget* box = v.summaryPlan;
  auto* col = static_cast<QVBoxLayout*>(box->layout());
  std::vector<pathLabel*> spare;
  while (QLayoutItem* it = col->takeAt(0)) {
    QWidget* old = it->widget();
    delete it;
    if (auto* l = qobject_cast<pathLabel*>(old); l && l->objectName() == QLatin1String("planLine"))
      spare.push_back(l);
    else
      dropLater(old);
  }
  size_t reuse = 0;
  for (const ready::planLine& l : lines) {
    if (l.blocked) {
      col->addWidget(blockedLine(qs(l.text)));
      QPushButton* fresh = highButton("Make a Fresh build instead", strokeIcon{}, [&w] { w.toFresh(); });
      fresh->setObjectName("freshInstead");
      col->addWidget(leftRow({fresh}));
      continue;
    }
    pathLabel* label = reuse < spare.size() ? spare[reuse++] : new pathLabel(valueLook);
    label->setObjectName("planLine");
    label->SetText(qs(l.text));
    col->addWidget(label);
  }
  for (; reuse < spare.size(); ++reuse) dropLater(spare[reuse]);
  v.planShown = lines;
  box->updateGeometry();
}

// The technical text before the plans, for the state as it is now.
std::string techNow(const Wizard& w) {
  const std::string seedPath = ready::seedArg(w.root, *w.st);
  base::Result<std::string> seed = w.st->Seed();
  const std::string seedText = seed ? *seed : seed.error().message();
  return ready::techBase(w.pinsText(), w.opt.Cfg.game.slug, w.st->Steps(seedPath, base::pathText(w.out)), seedText);
}

// The choices of the jobs drop-down for the host check's answer.
std::vector<std::string> jobsNow(const Wizard& w) {
  auto [autoJobs, cores] = ready::jobsFrom(w.doctor ? &*w.doctor : nullptr, QThread::idealThreadCount());
  return ready::jobsChoices(autoJobs, cores);
}

// `jobsSelect`: "Build jobs" and its drop-down, offering `choices`.
QWidget* jobsSelect(Wizard& w, const std::vector<std::string>& choices) {
  auto* box = new jobsBox;
  w.review.jobs = box;
  box->setObjectName("jobs");
  for (const auto& c : choices) box->addItem(qs(c));
  box->setCurrentIndex(ready::jobsShown(w.st->Jobs));
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  QObject::connect(box, &QComboBox::activated, box, [&w](int i) {
    w.st->Jobs = i;
    w.settings.jobs = i;
    w.saveSettings();
    // The commands shown name the jobs; the plans do not depend on them.
    w.review.techBase = techNow(w);
    w.review.summaryTech->SetText(
        qs(ready::planTech(w.review.techBase, w.st->Builds(), w.plans, shortNames())));
  });
  auto* c = new QWidget;
  QVBoxLayout* col = column(c, 4);
  col->addWidget(new QLabel("Build jobs"));
  auto* row = new QHBoxLayout;
  row->addWidget(box);
  row->addStretch(1);
  col->addLayout(row);
  return c;
}

// The "Advanced" accordion: the jobs and "Rebuild everything".
QWidget* advanced(Wizard& w, const std::vector<std::string>& choices) {
  auto* detail = new QWidget;
  QVBoxLayout* col = column(detail, 6);
  col->addWidget(jobsSelect(w, choices));
  col->addWidget(under(hint("How many files the build compiles at once. Automatic fits them in the memory free "
                            "when it starts; fewer is slower and leaves more for other programs.")));
  auto* clean = new QCheckBox("Rebuild everything");
  clean->setObjectName("rebuild");
  clean->setChecked(w.st->Clean);
  QObject::connect(clean, &QCheckBox::toggled, clean, [&w](bool on) {
    w.st->Clean = on;
    // The next build cleans its build tree again; the build task reads
    // and sets the flag under the same lock.
    if (on) report::clearCleaned(*w.procRec);
    w.fillSummary();
  });
  col->addWidget(clean);
  col->addWidget(under(hint("Slower. Only for when a build misbehaves: your game files and the translated code stay.")));
  fold f = accordion("Advanced", detail, w.st->Clean);
  f.obj->setObjectName("advanced");
  w.review.advancedHead = f.head;
  w.review.advancedDetail = f.body;
  w.review.jobsShown = choices;
  w.review.cleanShown = w.st->Clean;
  return f.obj;
}

}  // namespace

page Wizard::summaryPage() {
  auto* scroll = new QScrollArea;
  scroll->setObjectName("review");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { hideTip(*this); });

  auto* inner = new QWidget;
  QVBoxLayout* col = column(inner, 12);
  col->setContentsMargins(0, 0, 8, 8);
  // Handed to the scroll area while still empty: the area sizes its content
  // when it gets it, and the full page is laid out once, styled, on show.
  scroll->setWidget(inner);

  review.summaryBox = new QWidget;
  review.summaryBox->setObjectName("summaryBox");
  column(review.summaryBox, 0);
  col->addWidget(review.summaryBox);

  review.summaryPlan = new QWidget;
  review.summaryPlan->setObjectName("summaryPlan");
  column(review.summaryPlan, 6);

  // Command lines: broken at blanks, so no option is cut in two.
  review.summaryTech = new pathLabel({.mono = true, .natural = true, .blanksOnly = true});
  review.summaryTech->setObjectName("summaryTech");
  fold tech = accordion("Technical details", review.summaryTech, false);
  review.summaryAcc = tech.obj;
  review.summaryAcc->setObjectName("summaryAcc");
  col->addWidget(review.summaryAcc);
  col->addStretch(1);

  page p;
  p.title = "Review";
  p.obj = scroll;
  p.enter = [this] { fillSummary(); };
  p.ready = [this] { return ready::summaryReady(st->Update(), plan ? &*plan : nullptr, outClash()); };
  p.next = "Build";
  return p;
}

void Wizard::fillSummary() {
  reviewView& v = review;
  std::string device, changes;
  if (st->Update()) {
    std::optional<runner::PlanBase> base = updateBase(*this);
    device = ready::updateDevice(ready::nameOf(shortNames(), st->Target), base ? &*base : nullptr, baseFile);
    changes = ready::updateChanges(st->Flags(), packWordTable());
  }
  std::vector<ready::defRow> rows = ready::summaryRows(*st, base::pathText(out), device, changes);
  std::vector<std::function<void()>> actions;
  std::vector<bool> hasChange;
  for (const ready::defRow& r : rows) {
    actions.push_back(rowAction(*this, r));
    hasChange.push_back(bool(actions.back()));
  }
  const QString clash = outClashText(qs(outClash()));
  std::vector<std::string> savesLines = ready::savesLines(*st, shortNames());
  std::vector<std::string> choices = jobsNow(*this);
  st->Jobs = ready::jobsFit(st->Jobs, choices.size());

  // The first fill makes the page's parts; later fills change only the
  // parts whose content differs, so a visit with the same choices redoes
  // no layout. The parts stand in this order: the review list, the clash
  // warning (while there is one), the saves lines, the plans, "Advanced".
  auto* body = v.summaryBody;
  if (!body) {
    body = new QWidget;
    column(body, 12);
    v.summaryBody = body;
    v.summaryBox->layout()->addWidget(body);
  }
  auto* col = static_cast<QVBoxLayout*>(body->layout());

  // The review list: the same rows change their values in place.
  auto sameRows = [&] {
    if (rows.size() != v.rowsShown.size() || hasChange != v.rowChanges) return false;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].term != v.rowsShown[i].term || rows[i].how != v.rowsShown[i].how ||
          rows[i].changePage != v.rowsShown[i].changePage)
        return false;
    return true;
  };
  if (v.rowsCard && sameRows()) {
    for (size_t i = 0; i < rows.size(); ++i) v.rowValues[i]->SetText(qs(rows[i].value));
  } else {
    QWidget* list = defList(rows, actions, v.rowValues);
    if (v.rowsCard)
      swapIn(col, v.rowsCard, list);
    else
      col->addWidget(list);
    v.rowsCard = list;
    v.rowChanges = hasChange;
  }
  v.rowsShown = rows;

  if (!clash.isEmpty()) {
    if (!v.clashWarn) {
      v.clashWarn = newQuiet("error", "", true);
      v.clashWarn->setWrap(true);
      v.clashWarn->setObjectName("outClash");
      col->insertWidget(col->indexOf(v.rowsCard) + 1, v.clashWarn);
    }
    v.clashWarn->SetText(clash);
  } else if (v.clashWarn) {
    dropLater(v.clashWarn);
    v.clashWarn = nullptr;
  }

  if (!v.saves || savesLines != v.savesShown) {
    auto* saves = new QWidget;
    saves->setObjectName("saves");
    QVBoxLayout* savesCol = column(saves, 2);
    for (const std::string& line : savesLines) savesCol->addWidget(hint(qs(line)));
    saves->setVisible(!savesLines.empty());
    if (v.saves)
      swapIn(col, v.saves, saves);
    else
      col->addWidget(saves);
    v.saves = saves;
    v.savesShown = savesLines;
  }

  if (col->indexOf(v.summaryPlan) < 0) col->addWidget(v.summaryPlan);

  // "Advanced" is made again when what it offers changed; otherwise it
  // shows the jobs as the state holds them and folds as a new one would:
  // open only with "Rebuild everything" ticked.
  if (!v.advanced || choices != v.jobsShown || st->Clean != v.cleanShown) {
    QWidget* adv = advanced(*this, choices);
    if (v.advanced)
      swapIn(col, v.advanced, adv);
    else
      col->addWidget(adv);
    v.advanced = adv;
  } else {
    v.jobs->setCurrentIndex(ready::jobsShown(st->Jobs));
    setOpen({v.advanced, v.advancedHead, v.advancedDetail}, st->Clean);
  }
  v.summaryBox->updateGeometry();

  v.techBase = techNow(*this);
  v.summaryTech->SetText(qs(v.techBase));
  askPlan();
}

// ---- the plans ----------------------------------------------------------------------

void Wizard::askPlan() {
  const uint64_t gen = ++review.planRun;
  plan.reset();
  plans.clear();
  setPlanLines(*this, {{"Checking what the build will make\u2026"}});
  refreshNav();
  if (!env) {
    showPlan(std::nullopt);
    return;
  }

  const std::string outText = base::pathText(out);
  ready::seedJob seed{ready::seedArg(root, *st), st->Seed()};
  std::vector<model::Args> lists;
  for (const std::string& t : st->Builds()) lists.push_back(st->For(t).PlanArgs(seed.path, outText));

  // The task gets copies and the shared gate, never a field of the window.
  std::shared_ptr<ready::seedGate> gate = seeds;
  const uint64_t ticket = gate->take();
  runner::Runner run = env->Runner;
  ready::planAskFn ask = planAsk;
  QPointer<QObject> guard(this);
  async([gate, ticket, seed = std::move(seed), run = std::move(run), lists = std::move(lists), ask, guard, gen,
         this] {
    ready::planAnswer a = ready::askPlans(*gate, ticket, seed, run, lists, ask);
    onGui(guard, [this, gen, a = std::move(a)]() mutable {
      if (review.planRun != gen) return;  // a newer fill asked again
      if (a.err) {
        // A newer writer of the seed file overtook this task: nothing failed.
        if (!base::is(*a.err, ready::errSuperseded)) Logf("plan: {}", a.err->message());
        a.plans = {std::nullopt};
      }
      showPlans(std::move(a.plans));
    });
  });
}

void Wizard::showPlan(std::optional<runner::Plan> p) { showPlans({std::move(p)}); }

void Wizard::showPlans(ready::planList list) {
  if (list.empty()) list.emplace_back();
  plans = std::move(list);
  plan = plans.front();
  const runner::Plan* first = plan ? &*plan : nullptr;

  std::optional<runner::PlanBase> base;
  if (st->Update()) base = updateBase(*this);
  ready::planScene s;
  s.targets = st->Builds();
  s.plans = plans;
  s.update = st->Update();
  s.changesBase = base ? &*base : nullptr;
  s.names = shortNames();
  if (auto same = sameVolume)
    s.sameVolume = [same](const std::string& a, const std::string& b) {
      return same(base::pathFrom(a), base::pathFrom(b));
    };
  s.texSummary = ready::texSummaryText(*st, first);
  setPlanLines(*this, ready::planLines(s));
  review.summaryTech->SetText(qs(ready::planTech(review.techBase, s.targets, plans, s.names)));
  refreshNav();
}

}  // namespace screens
