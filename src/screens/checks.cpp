// The check run and the checks view: getting ready and the host check on a
// task of their own, their lines, bars and result on the window, and the
// rows of what was checked with their details.
#include "screens/checks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "base/text.h"
#include "kit/buttons.h"
#include "kit/cards.h"
#include "kit/copy.h"
#include "kit/logpane.h"
#include "kit/palette.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/taprow.h"
#include "kit/text.h"
#include "kit/thinbar.h"
#include "kit/wraptext.h"
#include "ready/dump.h"
#include "ready/fixes.h"
#include "ready/gate.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Takes a widget out of the layout that holds it, so it can be placed in
// another without that layout keeping a stale item.
void takeOut(QWidget* w) {
  // Only the layout of the direct parent is asked. The widget keeps that parent until another
  // layout adopts it, and a widget with no parent is left alone.
  if (QWidget* p = w->parentWidget())
    if (QLayout* l = p->layout()) l->removeWidget(w);
}

}  // namespace

// ---- the line gate ------------------------------------------------------------------

void checksSink::attach(logPane* pane) {
  std::lock_guard l(mu_);
  pane_ = pane;
}

void checksSink::close() {
  std::lock_guard l(mu_);
  pane_ = nullptr;
}

ticket checksSink::restart(tickets& desk, int kind) {
  std::lock_guard l(mu_);
  // The lock spans both steps, and `say` tests its ticket under the same lock. An older run's line
  // therefore either lands before the clear and is wiped with the rest, or finds its ticket late
  // and is dropped.
  ticket run = desk.take(kind);
  if (pane_) pane_->Clear();
  return run;
}

void checksSink::say(const ticket& run, const std::string& line) {
  std::lock_guard l(mu_);
  if (pane_ && run.current()) pane_->Append(qs(line));
}

void checksSink::fail(const ticket& run, const std::string& line) {
  std::lock_guard l(mu_);
  if (pane_ && run.current()) pane_->Fail(qs(line));
}

void checksSink::note(const std::string& line) {
  std::lock_guard l(mu_);
  // No ticket is tested here, so a fix's line can land between the lines of a check run, and the
  // next `restart` wipes it with them.
  if (pane_) pane_->Append(qs(line));
}

// ---- the view -----------------------------------------------------------------------

strokeIcon rowIcon(const ready::checkRow& row) {
  // The target is tested before the names, so a platform row gets its platform's icon whatever it
  // is called.
  if (!row.Target.empty()) return platformIcon(qs(row.Target));
  if (row.Name == "Game source") return stockIcon("download", "foreground");
  if (row.Name == "Notes") return stockIcon("file", "foreground");
  return tablerIcon("settings", "foreground");
}

checksPageView::checksPageView(core& w) : w(w) {}

page& checksPageView::checksPage() {
  auto lg = w.log;
  checksLog = newLogPane([lg](const QString& line) { lg->write("checks: " + line.toStdString()); });
  checksLog->setObjectName("checksLog");
  sink->attach(checksLog);

  checksRows = new QWidget;
  checksRows->setObjectName("checksRows");
  auto* rows = new QVBoxLayout(checksRows);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  // This stretch must stay the last item: it keeps the rows at the top, and `setRows` inserts row
  // i at index i, ahead of it.
  rows->addStretch(1);

  checksBar = newThinBar(0);
  checksBar->setObjectName("checksBar");
  retry = button("Retry", stockIcon("viewRefresh", "foreground"), [this] { runChecks(); });
  retry->setObjectName("retry");

  auto* barRow = new QWidget;
  auto* br = new QHBoxLayout(barRow);
  br->setContentsMargins(0, 0, 0, 0);
  br->addWidget(checksBar, 1, Qt::AlignVCenter);
  br->addWidget(retry);
  QWidget* head = vbox({barRow, checksLog});

  checksView = new QScrollArea;
  checksView->setObjectName("checksView");
  checksView->setWidget(checksRows);
  checksView->setWidgetResizable(true);
  checksView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  checksView->setFrameShape(QFrame::NoFrame);

  auto* content = new QWidget;
  content->setObjectName("checksObj");
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(head);
  col->addWidget(checksView, 1);
  checksLog->relayout = [content] {
    content->updateGeometry();
    if (QLayout* l = content->layout()) l->invalidate();
  };

  // `setRows` uses `checksRows` and its layout without a null test, so this first fill has to come
  // after both are made.
  setRows(ready::checkRows(w.opt.Cfg, std::nullopt, std::nullopt, std::nullopt, false));
  checksObj = content;
  home = vbox({content});

  title = "Checks";
  obj = home;
  return *this;
}

void checksPageView::enter() {
  // The content may still sit in a page that borrowed it, so it is fetched first and a run started
  // below shows here. A run that ended without a `doctor` result is tried again on the next visit.
  parkChecks();
  if (!w.doctor && !w.checking) runChecks();
}

bool checksPageView::ready() const { return w.doctor && !w.checking && !w.okTargets().empty(); }

void checksPageView::parkChecks() {
  QWidget* obj = checksObj;
  // Does nothing before the page is built, when `checksObj` is still null, or when the content is
  // already home, so it can be called at any time.
  if (!obj || obj->parentWidget() == home) return;
  takeOut(obj);
  home->layout()->addWidget(obj);
  obj->show();
}

// ---- the run ----------------------------------------------------------------------------

void checksPageView::runChecks() {
  guiOnly();
  w.laterPages();  // the run reports into the checks page
  if (w.checking) return;
  // The new run's ticket and the emptied log come together, so no line of
  // an older run can slip in between.
  const ticket run = sink->restart(asks, askRun);
  // Copied now, so the task works on the folder the run began with even if `w.root` changes
  // meanwhile.
  const std::filesystem::path dir = w.root;
  // The state is set before anything is told of it: `ready()` reads `checking` and `doctor`, so
  // `refreshNav` at the end must find the new values.
  w.checking = true;
  w.doctor.reset();
  w.checksErr.reset();
  readyBars(0);
  setRows(ready::checkRows(w.opt.Cfg, std::nullopt, std::nullopt, std::nullopt, false));
  w.showChip();
  for (readyWatcher* o : watchers) o->readyStarted();
  w.refreshNav();

  // Copies for the task, which runs off the GUI thread and so must not reach through `this` or
  // `w`. The lambdas below do hold `this`, and are called only by way of `run.answer`.
  auto hook = w.getReady;
  auto lg = w.log;
  auto s = sink;
  // GUI thread only: each runs through the run's ticket.
  auto what = [this](const std::string& about) {
    // Several log lines can stand for the same activity; the watchers hear of it only when the
    // text changes.
    if (about.empty() || about == w.readyWhat) return;
    w.readyWhat = about;
    for (readyWatcher* o : watchers) o->readyBusy();
  };
  auto bars = [this](double v) { readyBars(v); };
  auto done = [this](ready::readyResult res) {
    // The results are stored before `showChecks`, which builds the rows from `w.env` and
    // `w.doctor`, and `checking` is cleared before the navigation is refreshed, since `ready()`
    // tests it.
    w.checking = false;
    w.env = res.env;
    w.doctor = res.doctor;
    w.checksErr = res.err;
    if (w.checksErr) w.Logf("checks failed: {}", w.checksErr->message());
    showChecks(w.checksErr);
    w.showChip();
    for (readyWatcher* o : watchers) o->readyEnded();
    w.refreshNav();
  };
  w.readyGo([hook, dir, s, lg, run, what, bars, done] {
    auto say = [s, run, what](const std::string& line) {
      // A quick way out for a late run. The sink tests the ticket again under its lock, because it
      // can go late between the two.
      if (!run.current()) return;
      s->say(run, line);
      std::string about = ready::readyWhat(line);
      if (!about.empty()) run.answer([what, about] { what(about); });
    };
    auto step = [run, bars](int64_t at, int64_t total) {
      // The added one keeps the bar short of full while the run goes on: step 3 of 3 gives 0.75,
      // and `showChecks` sets the 1. It also makes a total of 0 divide by 1.
      const double v = static_cast<double>(at) / static_cast<double>(total + 1);
      run.answer([bars, v] { bars(v); });
    };
    // Declared outside the block so that the result outlives the folder's pass. The pass is given
    // up as soon as the hook returns, and a newer run waiting for this folder need not wait for
    // the reporting below.
    ready::readyResult res;
    {
      // A dropped run on this folder may still be at work: wait for it.
      ready::runGate::pass pass = ready::folderGate().enter(dir);
      res = hook(dir, say, step);
    }
    if (res.err) {
      say("  " + res.err->message());
      s->fail(run, "The checks stopped: " + lowerFirst(qs(ready::plainPrepare(*res.err))).toStdString());
    } else {
      say("Checks finished.");
    }
    // A late run leaves its trace in the log file only. A run that goes late just after this test
    // is still held back by `run.answer`.
    if (!run.current()) {
      lg->write("checks: a run for an earlier build folder ended; dropped");
      return;
    }
    run.answer([done, res = std::move(res)] { done(res); });
  });
}

void checksPageView::dropRun() {
  guiOnly();
  // Only the ticket is retired and the task itself works on. `w.checking` stays as it was, and the
  // dropped run's `done` will not clear it, so the caller has to do so before `runChecks` will
  // start another.
  asks.retire(askRun);
}

void checksPageView::readyBars(double v) {
  if (checksBar) checksBar->SetValue(v);
  for (readyWatcher* o : watchers) o->readyProgress(v);
}

void checksPageView::showChecks(const std::optional<base::Error>& err) {
  if (checksBar) checksBar->SetValue(err ? 0 : 1);
  setRows(ready::checkRows(w.opt.Cfg, w.env, w.doctor, err, !fixes.brewPath().empty()));
}

// ---- rows -------------------------------------------------------------------------------------

bool checksPageView::sameRow(const shownRow& shown, const ready::checkRow& row, bool brew) const {
  const ready::checkRow& a = shown.row;
  // A failure row holds getting ready's error and its help: made anew.
  if (a.Err || row.Err) return false;
  if (!(a.Name == row.Name && a.Status == row.Status && a.Target == row.Target && a.State == row.State &&
        a.Detail == row.Detail && a.Raw == row.Raw && a.Actions == row.Actions))
    return false;
  // A fix button reads whether Homebrew is there.
  for (const runner::Action& act : row.Actions) {
    // The same action is planned twice, with Homebrew as it was when the rows were shown and as it
    // is now. When Homebrew appears, only rows whose button would differ are made anew.
    const ready::fixPlan was = ready::planFix(act, shownBrew), now = ready::planFix(act, brew);
    if (was.kind != now.kind || was.label != now.label || was.args != now.args) return false;
  }
  return true;
}

void checksPageView::setRows(const std::vector<ready::checkRow>& rows) {
  // The names' column fits the widest name: the same names, the same width.
  int width = nameWidth;
  // With both ends given, `std::equal` also compares the lengths, so an added or missing row
  // counts as a change of names. `shown` must still be whole here.
  const bool sameNames = std::equal(rows.begin(), rows.end(), shown.begin(), shown.end(),
                                    [](const ready::checkRow& r, const shownRow& s) { return r.Name == s.row.Name; });
  if (!sameNames || width < 0) {
    width = 0;
    for (const ready::checkRow& r : rows) {
      QLabel name(qs(r.Name));
      name.setTextFormat(Qt::PlainText);
      width = std::max(width, name.minimumSizeHint().width());
    }
  }
  const bool brew = !fixes.brewPath().empty();

  auto* box = static_cast<QVBoxLayout*>(checksRows->layout());
  std::vector<shownRow> now;
  now.reserve(rows.size());
  bool changed = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ready::checkRow& r = rows[i];
    // Rows are matched by position, not by name: if A, B becomes X, A, B, all three are made anew.
    // A new column width also remakes every row, as the width is fixed in each name label.
    if (i < shown.size() && width == nameWidth && sameRow(shown[i], r, brew)) {
      shownRow kept = std::move(shown[i]);
      // Moving the struct leaves the raw pointer in place. Without this null, the clean-up loop
      // below would delete the widget of a row just kept.
      shown[i].obj = nullptr;
      kept.row.Open = r.Open;
      // As a row made now: its details as the row says.
      if (kept.toggle) kept.toggle(r.Open);
      now.push_back(std::move(kept));
      continue;
    }
    changed = true;
    now.push_back(rowView(width, r));
  }
  // The rows not kept go later: a tap inside one of them may be what
  // replaces them.
  for (shownRow& old : shown) {
    if (!old.obj) continue;
    changed = true;
    if (old.spin) old.spin->Stop();
    box->removeWidget(old.obj);
    old.obj->hide();
    old.obj->deleteLater();
  }
  // These three change together, and only after the loops above: the next call compares its rows
  // with exactly this list, width and Homebrew state.
  shown = std::move(now);
  nameWidth = width;
  shownBrew = brew;

  activities.clear();
  for (const shownRow& r : shown)
    if (r.spin) activities.push_back(r.spin);
  if (!changed) return;
  // The rows in order, above the closing stretch.
  for (size_t i = 0; i < shown.size(); ++i) {
    QWidget* obj = shown[i].obj;
    const int at = box->indexOf(obj);
    // A kept row already in its place is not touched. If B is replaced in A, B, the box holds A
    // and the stretch; A stays at 0, and the new row, whose index is -1, goes in at 1, before the
    // stretch.
    if (at == static_cast<int>(i)) continue;
    if (at >= 0) box->removeWidget(obj);
    box->insertWidget(static_cast<int>(i), obj);
  }
  box->invalidate();
  checksRows->updateGeometry();
}

checksPageView::shownRow checksPageView::rowView(int nameWidth, const ready::checkRow& row) {
  shownRow made{.row = row};
  const int icon = static_cast<int>(themeSize(checksRows, "inlineIcon"));
  const int pad = static_cast<int>(themeSize(checksRows, "padding"));
  const ready::stateLook look = ready::lookOf(row.State);

  // The state mark: a spinner while checking, else the state's icon.
  QWidget* mark;
  if (look.spins) {
    auto* cell = new QWidget;
    cell->setFixedSize(icon, icon);
    // The spinner is a little smaller but centred in a cell of the icon's size, so the status text
    // does not shift when the mark turns into an icon.
    auto* s = new spinner(icon - 4, "primary");
    auto* cl = new QHBoxLayout(cell);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(s, 0, Qt::AlignCenter);
    s->Start();
    made.spin = s;
    mark = cell;
  } else {
    mark = new iconView(stockIcon(qs(std::string(look.icon)), qs(std::string(look.iconColor))), icon);
  }

  auto* name = new QLabel(qs(row.Name));
  name->setTextFormat(Qt::PlainText);
  name->setFixedWidth(nameWidth);
  name->setFixedHeight(name->minimumSizeHint().height());
  name->setObjectName("rowName");

  quietText* status = newQuiet(qs(std::string(look.color)), "", false);
  status->SetText(qs(row.Status));
  status->setElide(true);
  status->setObjectName("rowStatus");

  auto* line = new QWidget;
  auto* ll = new QHBoxLayout(line);
  ll->setContentsMargins(0, pad, 0, pad);
  ll->addWidget(new iconView(rowIcon(row), icon));
  ll->addWidget(name);
  ll->addWidget(mark);
  ll->addWidget(status, 1);

  // Such a row leaves `toggle` empty, which is why `setRows` tests it before calling.
  if (!row.hasDetail()) {
    QWidget* obj = vbox({line, rule()}, 0);
    obj->setObjectName("checkRow");
    made.obj = obj;
    return made;
  }

  auto* details = new QWidget;
  details->setObjectName("rowDetails");
  auto* dl = new QVBoxLayout(details);
  dl->setContentsMargins(icon + 2 * pad, 0, 0, pad);
  // The host check's texts: they wrap inside the row, however long a word.
  if (!row.Detail.empty()) dl->addWidget(wrapLine(qs(row.Detail)));
  for (const runner::Action& a : row.Actions) {
    dl->addWidget(leftRow({actionButton(a.Kind, a.Command)}));
  }
  if (!row.Raw.empty()) {
    auto* raw = new pathLabel({.mono = true, .blanksOnly = true});
    raw->SetText(qs(base::join(row.Raw, "\n")));
    dl->addWidget(raw);
  }
  if (row.Err) dl->addWidget(w.errorHelp(row.Err, w.logFile()));

  QPushButton* more = button("Details", stockIcon("arrowDropDown", "foreground"), {});
  more->setObjectName("rowMore");
  setImportance(more, importance::low);
  more->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text

  auto* obj = new QWidget;
  obj->setObjectName("checkRow");
  // Holds plain pointers to the row's widgets, so it must not be called once the row is gone. The
  // button's connection and the timer both have `obj` as context and end with it.
  auto toggle = [this, details, more, obj](bool open) {
    details->setVisible(open);
    more->setText(open ? "Hide details" : "Details");
    more->setIcon(stockIcon(open ? "arrowDropUp" : "arrowDropDown", "foreground").icon(20));
    if (!open) return;
    obj->updateGeometry();
    checksRows->updateGeometry();
    // Shown once the rows are laid out again.
    QTimer::singleShot(0, obj, [this, obj] { reveal(obj); });
  };
  // `isHidden` tells the details' own state. `isVisible` would also be false whenever the page
  // around them is not shown, and a tap would then be read wrongly.
  QObject::connect(more, &QPushButton::clicked, obj, [toggle, details] { toggle(details->isHidden()); });
  tapRow* tap = newTapRow(line, [toggle, details] { toggle(details->isHidden()); });

  auto* top = new QWidget;
  auto* tl = new QHBoxLayout(top);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->addWidget(tap, 1);
  tl->addWidget(more, 0, Qt::AlignVCenter);

  auto* col = new QVBoxLayout(obj);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(top);
  col->addWidget(details);
  col->addWidget(rule());
  // Called only now that the details have a parent: showing them without one would open them as a
  // window of their own. The timer lets `setRows` place the row before `reveal` looks for it.
  toggle(row.Open);
  made.obj = obj;
  made.toggle = toggle;
  return made;
}

void checksPageView::reveal(QWidget* obj) {
  QScrollArea* view = checksView;
  QWidget* rows = checksRows;
  if (!view || !obj || !rows->isAncestorOf(obj)) return;
  const int h = view->viewport()->height();
  if (h <= 0) return;
  // Lay the rows out now, as tall as they want, so the offsets are right.
  if (QLayout* l = rows->layout()) {
    l->activate();
    // Wrapped texts grow taller as the width shrinks, so the height is asked for the present width
    // where the layout supports that.
    int want = rows->hasHeightForWidth() ? rows->heightForWidth(rows->width()) : rows->sizeHint().height();
    if (want > rows->height()) {
      rows->resize(rows->width(), want);
      l->activate();
    }
  }
  const int top = obj->mapTo(rows, QPoint(0, 0)).y();
  const int bottom = top + obj->height();
  QScrollBar* bar = view->verticalScrollBar();
  const int offset = bar->value();
  int to = offset;
  // With a view 400 high at offset 0, a row from 350 to 500 scrolls to 100, just enough to show
  // its end. A row from 350 to 900 is taller than the view, so the smaller value, 350, wins and
  // its top stays in sight.
  if (bottom - offset > h)
    to = std::min(top, bottom - h);
  else if (top < offset)
    to = top;
  if (to == offset) return;
  bar->setValue(to);
  view->horizontalScrollBar()->setValue(0);
}

}  // namespace screens
