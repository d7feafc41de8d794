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
#include "kit/copy.h"
#include "kit/logpane.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pathlabel.h"
#include "kit/quiet.h"
#include "kit/taprow.h"
#include "kit/text.h"
#include "kit/thinbar.h"
#include "kit/wraptext.h"
#include "ready/dump.h"
#include "ready/gate.h"
#include "screens/wizard.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Takes a widget out of the layout that holds it, so it can be placed in
// another without that layout keeping a stale item.
void takeOut(QWidget* w) {
  if (QWidget* p = w->parentWidget())
    if (QLayout* l = p->layout()) l->removeWidget(w);
}

// The getting-ready bars of every page that shows one.
void readyBars(Wizard& w, double v) {
  for (thinBar* b : {w.checks.checksBar, w.game.dumpBar, w.device.baseBar})
    if (b) b->SetValue(v);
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

uint64_t checksSink::restart() {
  std::lock_guard l(mu_);
  uint64_t gen = ++*counter_;
  if (pane_) pane_->Clear();
  return gen;
}

bool checksSink::current(uint64_t gen) const { return counter_->load() == gen; }

void checksSink::say(uint64_t gen, const std::string& line) {
  std::lock_guard l(mu_);
  if (pane_ && counter_->load() == gen) pane_->Append(qs(line));
}

void checksSink::fail(uint64_t gen, const std::string& line) {
  std::lock_guard l(mu_);
  if (pane_ && counter_->load() == gen) pane_->Fail(qs(line));
}

void checksSink::note(const std::string& line) {
  std::lock_guard l(mu_);
  if (pane_) pane_->Append(qs(line));
}

// ---- the view -----------------------------------------------------------------------

strokeIcon rowIcon(const ready::checkRow& row) {
  if (!row.Target.empty()) return platformIcon(qs(row.Target));
  if (row.Name == "Game source") return stockIcon("download", "foreground");
  if (row.Name == "Notes") return stockIcon("file", "foreground");
  return tablerIcon("settings", "foreground");
}

page Wizard::checksPage() {
  checks.sink = std::make_shared<checksSink>(checksRun);
  auto lg = log;
  checks.checksLog = newLogPane([lg](const QString& line) { lg->write("checks: " + line.toStdString()); });
  checks.checksLog->setObjectName("checksLog");
  checks.sink->attach(checks.checksLog);

  checks.checksRows = new QWidget;
  checks.checksRows->setObjectName("checksRows");
  auto* rows = new QVBoxLayout(checks.checksRows);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addStretch(1);

  checks.checksBar = newThinBar(0);
  checks.checksBar->setObjectName("checksBar");
  retry = button("Retry", stockIcon("viewRefresh", "foreground"), [this] { runChecks(); });
  retry->setObjectName("retry");

  auto* barRow = new QWidget;
  auto* br = new QHBoxLayout(barRow);
  br->setContentsMargins(0, 0, 0, 0);
  br->addWidget(checks.checksBar, 1, Qt::AlignVCenter);
  br->addWidget(retry);
  QWidget* head = vbox({barRow, checks.checksLog});

  checks.checksView = new QScrollArea;
  checks.checksView->setObjectName("checksView");
  checks.checksView->setWidget(checks.checksRows);
  checks.checksView->setWidgetResizable(true);
  checks.checksView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  checks.checksView->setFrameShape(QFrame::NoFrame);

  auto* content = new QWidget;
  content->setObjectName("checksObj");
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(head);
  col->addWidget(checks.checksView, 1);
  checks.checksLog->relayout = [content] {
    content->updateGeometry();
    if (QLayout* l = content->layout()) l->invalidate();
  };

  setRows(ready::checkRows(opt.Cfg, std::nullopt, std::nullopt, std::nullopt, false));
  checks.checksObj = content;
  checks.home = new QWidget;
  auto* homeCol = new QVBoxLayout(checks.home);
  homeCol->setContentsMargins(0, 0, 0, 0);
  homeCol->addWidget(content);

  page p;
  p.title = "Checks";
  p.obj = checks.home;
  p.enter = [this] {
    parkChecks();
    if (!doctor && !checking) runChecks();
  };
  p.ready = [this] { return doctor && !checking && !okTargets().empty(); };
  return p;
}

void Wizard::parkChecks() {
  QWidget* obj = checks.checksObj;
  if (!obj || obj->parentWidget() == checks.home) return;
  takeOut(obj);
  checks.home->layout()->addWidget(obj);
  obj->show();
}

// ---- the run ----------------------------------------------------------------------------

void Wizard::runChecks() {
  laterPages();  // the run reports into the checks page
  if (checking) return;
  // The new run's number and the emptied log come together, so no line of
  // an older run can slip in between.
  const uint64_t gen = checks.sink->restart();
  const fs::path dir = root;
  checking = true;
  doctor.reset();
  checksErr.reset();
  readyBars(*this, 0);
  setRows(ready::checkRows(opt.Cfg, std::nullopt, std::nullopt, std::nullopt, false));
  showChip();
  game.fillDumpCard();
  if (cur == pPlatforms)
    fillTargets();
  else if (cur == pDevice)
    device.fillBase();
  refreshNav();

  auto hook = getReady;
  auto sink = checks.sink;
  QPointer<QObject> guard(this);
  readyGo([hook, dir, sink, gen, guard, this] {
    auto say = [sink, gen, guard, this](const std::string& line) {
      if (!sink->current(gen)) return;
      sink->say(gen, line);
      std::string what = ready::readyWhat(line);
      if (!what.empty())
        onGui(guard, [this, sink, gen, what] {
          if (sink->current(gen)) game.showReadyWhat(what);
        });
    };
    auto step = [sink, gen, guard, this](int64_t done, int64_t total) {
      const double v = static_cast<double>(done) / static_cast<double>(total + 1);
      onGui(guard, [this, sink, gen, v] {
        if (sink->current(gen)) readyBars(*this, v);
      });
    };
    ready::readyResult res;
    {
      // A dropped run on this folder may still be at work: wait for it.
      ready::runGate::pass pass = ready::folderGate().enter(dir);
      res = hook(dir, say, step);
    }
    if (res.err) {
      say("  " + res.err->message());
      sink->fail(gen, "The checks stopped: " + lowerFirst(qs(ready::plainPrepare(*res.err))).toStdString());
    } else {
      say("Checks finished.");
    }
    onGui(guard, [this, sink, gen, res = std::move(res)] {
      if (!sink->current(gen)) {
        Logf("checks: a run for an earlier build folder ended; dropped");
        return;
      }
      checking = false;
      env = res.env;
      doctor = res.doctor;
      checksErr = res.err;
      if (checksErr) Logf("checks failed: {}", checksErr->message());
      showChecks(checksErr);
      showChip();
      game.dumpToolsReady();
      if (cur == pPlatforms)
        fillTargets();
      else if (cur == pDevice)
        device.enterBase();
      refreshNav();
    });
  });
}

void Wizard::showChecks(const std::optional<base::Error>& err) {
  if (checks.checksBar) checks.checksBar->SetValue(err ? 0 : 1);
  setRows(ready::checkRows(opt.Cfg, env, doctor, err, !fixes.brewPath().empty()));
}

// ---- rows -------------------------------------------------------------------------------------

void Wizard::setRows(const std::vector<ready::checkRow>& rows) {
  for (const QPointer<spinner>& s : checks.activities)
    if (s) s->Stop();
  checks.activities.clear();

  int width = 0;
  for (const ready::checkRow& r : rows) {
    QLabel name(qs(r.Name));
    name.setTextFormat(Qt::PlainText);
    width = std::max(width, name.minimumSizeHint().width());
  }

  auto* box = static_cast<QVBoxLayout*>(checks.checksRows->layout());
  // The old rows go later: a tap inside one of them may be what replaces them.
  while (box->count() > 1) {
    QLayoutItem* item = box->takeAt(0);
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  int at = 0;
  for (const ready::checkRow& r : rows) box->insertWidget(at++, rowView(width, r));
  box->invalidate();
  checks.checksRows->updateGeometry();
}

QWidget* Wizard::rowView(int nameWidth, const ready::checkRow& row) {
  const int icon = static_cast<int>(themeSize(checks.checksRows, "inlineIcon"));
  const int pad = static_cast<int>(themeSize(checks.checksRows, "padding"));
  const ready::stateLook look = ready::lookOf(row.State);

  // The state mark: a spinner while checking, else the state's icon.
  QWidget* mark;
  if (look.spins) {
    auto* cell = new QWidget;
    cell->setFixedSize(icon, icon);
    auto* s = new spinner(icon - 4, "primary");
    auto* cl = new QHBoxLayout(cell);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(s, 0, Qt::AlignCenter);
    s->Start();
    checks.activities.push_back(s);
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

  if (!row.hasDetail()) {
    QWidget* obj = vbox({line, rule()}, 0);
    obj->setObjectName("checkRow");
    return obj;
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
  if (row.Err) dl->addWidget(errorHelp(row.Err, logFile()));

  QPushButton* more = button("Details", stockIcon("arrowDropDown", "foreground"), {});
  more->setObjectName("rowMore");
  setImportance(more, importance::low);
  more->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text

  auto* obj = new QWidget;
  obj->setObjectName("checkRow");
  auto toggle = [this, details, more, obj](bool open) {
    details->setVisible(open);
    more->setText(open ? "Hide details" : "Details");
    more->setIcon(stockIcon(open ? "arrowDropUp" : "arrowDropDown", "foreground").icon(20));
    if (!open) return;
    obj->updateGeometry();
    checks.checksRows->updateGeometry();
    // Shown once the rows are laid out again.
    QTimer::singleShot(0, obj, [this, obj] { reveal(obj); });
  };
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
  toggle(row.Open);
  return obj;
}

void Wizard::reveal(QWidget* obj) {
  QScrollArea* view = checks.checksView;
  QWidget* rows = checks.checksRows;
  if (!view || !obj || !rows->isAncestorOf(obj)) return;
  const int h = view->viewport()->height();
  if (h <= 0) return;
  // Lay the rows out now, as tall as they want, so the offsets are right.
  if (QLayout* l = rows->layout()) {
    l->activate();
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
  if (bottom - offset > h)
    to = std::min(top, bottom - h);
  else if (top < offset)
    to = top;
  if (to == offset) return;
  bar->setValue(to);
  view->horizontalScrollBar()->setValue(0);
}

}  // namespace screens
