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
#include "kit/text.h"
#include "kit/buttons.h"
#include "kit/cards.h"
#include "kit/copy.h"
#include "kit/palette.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/select.h"
#include "kit/tip.h"
#include "ready/plans.h"
#include "ready/review.h"
#include "ready/seed.h"
#include "ready/texture.h"
#include "ready/update.h"
#include "report/build.h"
#include "screens/core.h"
#include "screens/pagekit.h"
#include "screens/welcome.h"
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

// The jobs drop-down: the page scrolls over it unless the player has
// clicked into it, so a turn of the wheel never changes the saved number.
class jobsBox : public kit::selectBox {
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
std::function<void()> changeTo(core& w, int page) {
  std::vector<int> r = w.order();
  if (std::find(r.begin(), r.end(), page) == r.end()) return {};
  return [&w, page] { w.show(page); };
}

// The build an update starts from, as the Device and Changes pages chose it.
std::optional<runner::PlanBase> updateBase(const core& w) {
  std::vector<ready::baseRow> rows = ready::baseRows(w.basePlan ? &*w.basePlan : nullptr,
                                                     ready::native(*w.st, hostinfo::thisHost.target), packWordTable());
  const runner::PlanBase* b =
      ready::changesBase(w.changesPlan ? &*w.changesPlan : nullptr, rows, w.st->PatchFrom);
  return b ? std::optional<runner::PlanBase>(*b) : std::nullopt;
}

// A row's change: a page on the chosen route, or the output-folder chooser.
std::function<void()> rowAction(core& w, const ready::defRow& r, std::function<void()> pickOut) {
  if (r.how == ready::change::page) return changeTo(w, r.changePage);
  if (r.how == ready::change::out) return pickOut;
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
      b->setAccessibleDescription(qs(r.term));  // the row it changes, as the eye reads it
      setImportance(b, importance::low);
      QObject::connect(b, &QPushButton::clicked, b, action);
      h->addWidget(b, 0, Qt::AlignTop);
    }
    items.push_back(row);
  }
  return card(items);
}

// Puts the part `now` in `col` where the part it replaces stands (at the
// end the first time) and keeps it in `part`; the old one goes later.
void putPart(QVBoxLayout* col, QWidget*& part, QWidget* now) {
  if (part) {
    delete col->replaceWidget(part, now);
    dropLater(part);
  } else {
    col->addWidget(now);
  }
  part = now;
}

// The technical text before the plans, for state `st` (the core's unless
// told).
std::string techNow(const core& w, const model::State& st) {
  const std::string seedPath = ready::seedArg(w.root, st);
  base::Result<std::string> seed = st.Seed();
  const std::string seedText = seed ? *seed : seed.error().message();
  return ready::techBase(w.pinsText(), w.opt.Cfg.game.slug, st.Steps(seedPath, base::pathText(w.out)), seedText);
}
std::string techNow(const core& w) { return techNow(w, *w.st); }

// The choices of the jobs drop-down for the host check's answer.
std::vector<std::string> jobsNow(const core& w) {
  auto [autoJobs, cores] = ready::jobsFrom(w.doctor ? &*w.doctor : nullptr, QThread::idealThreadCount());
  return ready::jobsChoices(autoJobs, cores);
}

}  // namespace

// The plan box's lines; a blocked line carries the way to a fresh build.
// Plain lines keep the labels the box has, so a new answer only changes
// their texts.
void reviewView::setPlanLines(const std::vector<ready::planLine>& lines) {
  if (lines == planShown) return;
  QWidget* box = summaryPlan;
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
      QPushButton* fresh = highButton("Make a Fresh build instead", strokeIcon{}, [this] { w.toFresh(); });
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
  planShown = lines;
  box->updateGeometry();
}

void reviewView::showTech() {
  summaryTech->SetText(qs(ready::planTech(techBase, w.st->Builds(), w.plans, shortNames())));
}

QWidget* reviewView::jobsSelect(const std::vector<std::string>& choices, int shown) {
  auto* box = new jobsBox;
  jobs = box;
  box->setObjectName("jobs");
  for (const auto& c : choices) box->addItem(qs(c));
  box->setCurrentIndex(ready::jobsShown(shown));
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  QObject::connect(box, &QComboBox::activated, box, [this](int i) {
    w.st->Jobs = i;
    w.settings.jobs = i;
    w.saveSettings();
    // The commands shown name the jobs; the plans do not depend on them.
    techBase = techNow(w);
    showTech();
  });
  auto* c = new QWidget;
  QVBoxLayout* col = column(c, 4);
  auto* label = new QLabel("Build jobs");
  label->setBuddy(box);  // its name to a reader; the choice shown is its value
  col->addWidget(label);
  auto* row = new QHBoxLayout;
  row->addWidget(box);
  row->addStretch(1);
  col->addLayout(row);
  return c;
}

QWidget* reviewView::advancedPart(const std::vector<std::string>& choices, int fitJobs) {
  auto* detail = new QWidget;
  QVBoxLayout* col = column(detail, 6);
  col->addWidget(jobsSelect(choices, fitJobs));
  col->addWidget(under(hintText("How many files the build compiles at once. Automatic fits them in the memory free "
                                "when it starts; fewer is slower and leaves more for other programs.")));
  auto* clean = new QCheckBox("Rebuild everything");
  clean->setObjectName("rebuild");
  clean->setChecked(w.st->Clean);
  QObject::connect(clean, &QCheckBox::toggled, clean, [this](bool on) {
    w.st->Clean = on;
    // The next build cleans its build tree again; the build task reads
    // and sets the flag under the same lock.
    if (on) report::clearCleaned(*w.procRec);
    fillSummary();
  });
  col->addWidget(clean);
  col->addWidget(
      under(hintText("Slower. Only for when a build misbehaves: your game files and the translated code stay.")));
  fold f = accordion("Advanced", detail, w.st->Clean);
  f.obj->setObjectName("advanced");
  advancedHead = f.head;
  advancedDetail = f.body;
  jobsShown = choices;
  cleanShown = w.st->Clean;
  return f.obj;
}

page& reviewView::summaryPage(kit::tipLayer* tips) {
  guiOnly();
  auto* scroll = new QScrollArea;
  scroll->setObjectName("review");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, &life, [tips] {
    if (tips) tips->hide(nullptr);
  });

  auto* inner = new QWidget;
  QVBoxLayout* col = column(inner, 12);
  col->setContentsMargins(0, 0, 8, 8);
  // Handed to the scroll area while still empty: the area sizes its content
  // when it gets it, and the full page is laid out once, styled, on show.
  scroll->setWidget(inner);

  summaryBox = new QWidget;
  summaryBox->setObjectName("summaryBox");
  column(summaryBox, 0);
  col->addWidget(summaryBox);

  summaryPlan = new QWidget;
  summaryPlan->setObjectName("summaryPlan");
  column(summaryPlan, 6);

  // Command lines: broken at blanks, so no option is cut in two.
  summaryTech = new pathLabel({.mono = true, .natural = true, .blanksOnly = true});
  summaryTech->setObjectName("summaryTech");
  fold tech = accordion("Technical details", summaryTech, false);
  summaryAcc = tech.obj;
  summaryAcc->setObjectName("summaryAcc");
  col->addWidget(summaryAcc);
  col->addStretch(1);

  title = "Review";
  obj = scroll;
  return *this;
}

bool reviewView::ready() const { return ready::summaryReady(w.st->Update(), w.plan ? &*w.plan : nullptr, w.outClash()); }

void reviewView::fillSummary() {
  guiOnly();
  fillParts();
  w.st->Jobs = ready::jobsFit(w.st->Jobs, jobsShown.size());
  techBase = techNow(w);
  summaryTech->SetText(qs(techBase));
  askPlan();
}

bool reviewView::fillParts() {
  guiOnly();
  model::State& st = *w.st;
  bool made = false;
  std::string device, changes;
  if (st.Update()) {
    std::optional<runner::PlanBase> base = updateBase(w);
    device = ready::updateDevice(ready::nameOf(shortNames(), st.Target), base ? &*base : nullptr, w.baseFile);
    changes = ready::updateChanges(st.Flags(), packWordTable());
  }
  std::vector<ready::defRow> rows = ready::summaryRows(st, base::pathText(w.out), device, changes);
  std::vector<std::function<void()>> actions;
  std::vector<bool> hasChange;
  for (const ready::defRow& r : rows) {
    actions.push_back(rowAction(w, r, [this] {
      welcome.pickOut([this] {
        if (w.cur == pReview) fillSummary();
      });
    }));
    hasChange.push_back(bool(actions.back()));
  }
  const QString clash = outClashText(qs(w.outClash()));
  std::vector<std::string> savesLines = ready::savesLines(st, shortNames());
  std::vector<std::string> choices = jobsNow(w);
  // The jobs as entering fits them to the choices; the state takes them
  // on entry, not here, as the page may be readied ahead.
  const int fitJobs = ready::jobsFit(st.Jobs, choices.size());

  // The first fill makes the page's parts; later fills change only the
  // parts whose content differs, so a visit with the same choices redoes
  // no layout. The parts stand in this order: the review list, the clash
  // warning (while there is one), the saves lines, the plans, "Advanced".
  auto* body = summaryBody;
  if (!body) {
    body = new QWidget;
    column(body, 12);
    summaryBody = body;
    summaryBox->layout()->addWidget(body);
  }
  auto* col = static_cast<QVBoxLayout*>(body->layout());

  // The review list: the same rows change their values in place.
  auto sameRows = [&] {
    if (rows.size() != rowsShown.size() || hasChange != rowChanges) return false;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].term != rowsShown[i].term || rows[i].how != rowsShown[i].how ||
          rows[i].changePage != rowsShown[i].changePage)
        return false;
    return true;
  };
  if (rowsCard && sameRows()) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (const QString v = qs(rows[i].value); rowValues[i]->Text() != v) {
        rowValues[i]->SetText(v);
        made = true;
      }
  } else {
    putPart(col, rowsCard, defList(rows, actions, rowValues));
    rowChanges = hasChange;
    made = true;
  }
  rowsShown = rows;

  if (!clash.isEmpty()) {
    if (!clashWarn) {
      clashWarn = newQuiet("error", "", true);
      clashWarn->setWrap(true);
      clashWarn->setObjectName("outClash");
      col->insertWidget(col->indexOf(rowsCard) + 1, clashWarn);
      made = true;
    }
    clashWarn->SetText(clash);
  } else if (clashWarn) {
    dropLater(clashWarn);
    clashWarn = nullptr;
    made = true;
  }

  if (!saves || savesLines != savesShown) {
    auto* box = new QWidget;
    box->setObjectName("saves");
    QVBoxLayout* savesCol = column(box, 2);
    for (const std::string& line : savesLines) savesCol->addWidget(hintText(qs(line)));
    // Shown only once it stands in the page: a widget shown before it has a
    // parent opens as a window of its own.
    putPart(col, saves, box);
    box->setVisible(!savesLines.empty());
    savesShown = savesLines;
    made = true;
  }

  if (col->indexOf(summaryPlan) < 0) col->addWidget(summaryPlan);

  // "Advanced" is made again when what it offers changed; otherwise it
  // shows the jobs as the state holds them and folds as a new one would:
  // open only with "Rebuild everything" ticked.
  if (!advanced || choices != jobsShown || st.Clean != cleanShown) {
    putPart(col, advanced, advancedPart(choices, fitJobs));
    made = true;
  } else {
    jobs->setCurrentIndex(ready::jobsShown(fitJobs));
    setOpen({advanced, advancedHead, advancedDetail}, st.Clean);
  }
  summaryBox->updateGeometry();
  return made;
}

bool reviewView::showSummary() {
  guiOnly();
  bool made = fillParts();
  // What entering shows before the plan's answer: the commands for the jobs
  // as entering fits them, and the plan being asked.
  model::State entered = *w.st;
  entered.Jobs = ready::jobsFit(entered.Jobs, jobsShown.size());
  const QString tech = qs(techNow(w, entered));
  if (summaryTech->Text() != tech) {
    summaryTech->SetText(tech);
    made = true;
  }
  // Without getting ready's answers there is no plan to ask: entering
  // shows at once what no plan shows.
  const std::vector<ready::planLine> lines = w.env ? askingLines() : linesFor({std::nullopt});
  if (planShown != lines) {
    setPlanLines(lines);
    made = true;
  }
  return made;
}

std::vector<ready::planLine> reviewView::askingLines() {
  return {{"Checking what the build will make\u2026"}};
}

void reviewView::reset() {
  guiOnly();
  asks.retire();  // a plan answer still under way (`planRun`) is dropped
  w.plan.reset();
  w.plans.clear();
}

// ---- the plans ----------------------------------------------------------------------

void reviewView::askPlan() {
  guiOnly();
  // `planRun`: this request's ticket makes every older one late, so an
  // older fill's answer never reaches the page, whichever ends first.
  const ticket t = asks.take(planRun);
  w.plan.reset();
  w.plans.clear();
  setPlanLines(askingLines());
  w.refreshNav();
  if (!w.env) {
    showPlan(std::nullopt);
    return;
  }

  const std::string outText = base::pathText(w.out);
  ready::seedJob seed{ready::seedArg(w.root, *w.st), w.st->Seed()};
  std::vector<model::Args> lists;
  for (const std::string& target : w.st->Builds()) lists.push_back(w.st->For(target).PlanArgs(seed.path, outText));

  // The task gets copies and the shared gate, never a field of the page.
  // Its place at the gate is taken now, in the order of the requests: a
  // newer request's seed file is never overwritten by an older one's.
  std::shared_ptr<ready::seedGate> gate = w.seeds;
  const uint64_t turn = gate->take();
  runner::Runner run = w.env->Runner;
  ready::planAskFn ask = w.planAsk;
  auto show = [this](ready::planAnswer a) {  // GUI thread only, through the ticket
    if (a.err) {
      // A newer writer of the seed file overtook this task: nothing failed.
      if (!base::is(*a.err, ready::errSuperseded)) w.Logf("plan: {}", a.err->message());
      a.plans = {std::nullopt};
    }
    showPlans(std::move(a.plans));
  };
  w.async([gate, turn, seed = std::move(seed), run = std::move(run), lists = std::move(lists), ask, t, show] {
    ready::planAnswer a = ready::askPlans(*gate, turn, seed, run, lists, ask);
    t.answer([show, a = std::move(a)]() mutable { show(std::move(a)); });
  });
}

void reviewView::showPlan(std::optional<runner::Plan> p) { showPlans({std::move(p)}); }

std::vector<ready::planLine> reviewView::linesFor(const ready::planList& plans) const {
  const runner::Plan* first = !plans.empty() && plans.front() ? &*plans.front() : nullptr;
  std::optional<runner::PlanBase> base;
  if (w.st->Update()) base = updateBase(w);
  ready::planScene s;
  s.targets = w.st->Builds();
  s.plans = plans;
  s.update = w.st->Update();
  s.changesBase = base ? &*base : nullptr;
  s.names = shortNames();
  if (auto same = w.sameVolume)
    s.sameVolume = [same](const std::string& a, const std::string& b) {
      return same(base::pathFrom(a), base::pathFrom(b));
    };
  s.texSummary = ready::texSummaryText(*w.st, first);
  return ready::planLines(s);
}

void reviewView::showPlans(ready::planList list) {
  guiOnly();
  if (list.empty()) list.emplace_back();
  w.plans = std::move(list);
  w.plan = w.plans.front();
  setPlanLines(linesFor(w.plans));
  showTech();
  w.refreshNav();
}

}  // namespace screens
