// The Building page and the window's side of a build: starting it, its
// redraws and clock, the stop dialog, cancelling, and taking its end.
#include "screens/building.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

#include "base/files.h"
#include "kit/icons.h"
#include "kit/logpane.h"
#include "kit/panel.h"
#include "kit/quiet.h"
#include "kit/text.h"
#include "kit/thinbar.h"
#include "ready/texture.h"
#include "report/parts.h"
#include "screens/dialogs.h"
#include "screens/mainwindow.h"
#include "screens/wizard.h"

namespace screens {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

constexpr std::chrono::milliseconds redrawDelay{100};
constexpr std::chrono::milliseconds clockTick{1000};

}  // namespace

page Wizard::buildPage() {
  auto* w = new QWidget;
  w->setObjectName("buildPage");
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);

  build.obj = w;
  build.buildLog = newLogPane();
  build.buildLog->setObjectName("buildLog");
  build.buildLog->relayout = [w] {
    w->updateGeometry();
    if (w->layout()) w->layout()->activate();
  };
  build.bar = newThinBar(0);
  build.bar->SetHeight(8);
  build.bar->setObjectName("buildBar");
  build.overall = newQuiet("placeholder", "", false);
  build.overall->setElide(true);
  build.overall->setObjectName("overall");
  build.buildTex = newQuiet("placeholder", "", false);
  build.buildTex->setWrap(true);
  build.buildTex->setObjectName("buildTex");
  build.buildTex->hide();
  build.buildParts = std::make_unique<partsView>([this](size_t i) { return partLines(i); });

  auto* top = new QWidget;
  auto* tl = new QVBoxLayout(top);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->addWidget(para("This takes a while. You can keep using your computer; closing this window stops the build."));
  tl->addWidget(build.buildTex);
  tl->addWidget(build.overall);
  tl->addWidget(build.bar);
  col->addWidget(top);

  panel* partsCard = newPanel(build.buildParts->box, "wizCard", "wizRing");
  partsCard->ringWidth = 1;
  partsCard->radius = 8;
  partsCard->setPad(14, 12);
  auto* holder = new QWidget;
  auto* hl = new QVBoxLayout(holder);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(partsCard);
  hl->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName("partsScroll");
  scroll->setWidget(holder);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // An opened build log leaves the parts a few rows.
  scroll->setMinimumHeight(120);
  col->addWidget(scroll, 1);
  col->addWidget(build.buildLog);

  page p;
  p.title = "Building";
  p.obj = w;
  p.enter = [this] { startBuild(); };
  p.ready = [this] { return !building; };
  p.next = "Next";
  return p;
}

void Wizard::startBuild() {
  if (building) return;
  building = true;
  buildErr.reset();
  prog = runner::Progress{};
  build.buildLog->Clear();
  build.bar->SetValue(0);
  build.bar->StartPulse();
  cancelBtn->setEnabled(true);
  refreshNav();

  report::buildInputs in = report::inputsFor(*st, env ? env->Runner : runner::Runner{}, root, base::pathText(out));
  if (stepStart) in.start = stepStart;
  results.clear();

  uint64_t no = ++build.runNo;
  build.redrawDue = std::make_shared<std::atomic<bool>>(false);  // each build its own
  QPointer<QObject> guard(this);
  report::buildHooks hooks;
  hooks.line = [pane = build.buildLog](std::string_view l) {
    pane->Append(QString::fromUtf8(l.data(), qsizetype(l.size())));
  };
  // The build calls this once, then not again until a redraw has taken its
  // copy: a burst of lines makes one redraw per 100 ms at most. A clock's
  // redraw takes a copy too, so the window also keeps to one redraw asked
  // at a time; without that every tick would start one more chain.
  hooks.parts = [after = partsAfter, due = build.redrawDue, guard, this] {
    if (due->exchange(true)) return;
    after(redrawDelay, [due, guard, this] {
      due->store(false);  // before the copy: a change after it asks anew
      if (guard) flushParts();
    });
  };
  hooks.log = [lg = log](const std::string& entry) { lg->write(entry); };
  hooks.end = [guard, this, no](report::buildOutcome end) {
    auto held = std::make_shared<report::buildOutcome>(std::move(end));
    onGui(guard, [this, no, held] { buildEnded(no, std::move(*held)); });
  };
  // The last build (ended: `building` was clear) goes; its task is done.
  build.run = std::make_shared<report::Build>(std::move(in), std::move(hooks), procRec);

  build.buildParts->reset();
  if (done.doneParts) done.doneParts->reset();
  const runner::Plan* pl = plan ? &*plan : nullptr;
  std::string tex = ready::texSummaryText(*st, pl);
  build.buildTex->SetText(qs(tex));
  build.buildTex->setVisible(!tex.empty());
  build.buildParts->notes = ready::texNotes(pl);

  buildStart = runner::Clock::now();
  buildEnd.reset();
  flushParts();

  tickClock(++build.clockRun);
  build.run->start();
}

void Wizard::cancelBuild() {
  if (build.run) build.run->cancel();
}

report::partsSnap Wizard::snapParts() { return build.run ? build.run->snapParts() : report::partsSnap{}; }

std::string Wizard::partLines(size_t i) const { return build.run ? build.run->partLines(i) : std::string(); }

void Wizard::flushParts() {
  report::partsSnap s = snapParts();
  runner::Time t = runner::Clock::now();
  if (!building && buildEnd) t = *buildEnd;
  build.buildParts->show(s.parts, !building, t);
  runner::Time from = buildStart.value_or(t);
  build.overall->SetText(
      qs(report::overallText(s.parts, std::chrono::duration_cast<std::chrono::nanoseconds>(t - from), s.fraction)));
  if (building && s.fraction > 0) build.bar->SetValue(s.fraction);
  ++build.flushes;
}

void Wizard::tickClock(uint64_t run) {
  QPointer<QObject> guard(this);
  partsAfter(clockTick, [guard, this, run] {
    if (guard) showTick(run);
  });
}

void Wizard::showTick(uint64_t run) {
  // A clock left from an earlier build stops here, and draws nothing.
  if (!building || run != build.clockRun) return;
  flushParts();
  tickClock(run);
}

void Wizard::buildEnded(uint64_t run, report::buildOutcome end) {
  if (run != build.runNo || !building) return;
  building = false;
  buildErr = std::move(end.err);
  results = std::move(end.results);
  prog = std::move(end.prog);
  buildEnd = runner::Clock::now();
  build.bar->StopPulse();
  flushParts();
  cancelBtn->setEnabled(false);
  // The build ended by itself while the player was asked whether to stop it.
  if (QPointer<QDialog> d = stopD) {
    stopD = nullptr;
    d->close();
  }
  fillDone();
  show(pDone);
  // An open help page is rebuilt here for the build's end (the help page's
  // own issue).
}

QDialog* Wizard::stopDialog() {
  auto* d = new QDialog(win);
  d->setObjectName("stopDialog");
  d->setWindowTitle("Are you sure?");
  d->setWindowModality(Qt::WindowModal);
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* col = new QVBoxLayout(d);
  col->addWidget(para("Next time, the build reuses most of what already finished."));
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* back = new QPushButton("Go back");
  back->setObjectName("stopBack");
  back->setIcon(stockIcon("arrowBack", "foreground").icon());
  auto* stop = new QPushButton("Cancel Build");
  stop->setObjectName("stopBuild");
  stop->setIcon(stockIcon("mediaStop", "foregroundOnError").icon());
  setDanger(stop);
  row->addWidget(back);
  row->addWidget(stop);
  col->addLayout(row);

  QObject::connect(back, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(stop, &QPushButton::clicked, d, [this, d] {
    d->hide();
    if (stopD == d) stopD = nullptr;
    cancelBuild();
    d->close();
  });
  QObject::connect(d, &QDialog::finished, this, [this, d](int) {
    if (stopD == d) stopD = nullptr;
  });
  stopD = d;
  fitWidth(d, stopWidth(win ? win->width() : 780));
  return d;
}

}  // namespace screens
