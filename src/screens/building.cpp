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
#include <map>
#include <memory>

#include "base/files.h"
#include "kit/icons.h"
#include "kit/logpane.h"
#include "kit/panel.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "kit/text.h"
#include "kit/thinbar.h"
#include "ready/texture.h"
#include "report/parts.h"
#include "screens/dialogs.h"
#include "screens/done.h"

namespace screens {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

constexpr std::chrono::milliseconds redrawDelay{100};
constexpr std::chrono::milliseconds clockTick{1000};

}  // namespace

page& buildView::buildPage() {
  auto* content = new QWidget;
  content->setObjectName("buildPage");
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);

  obj = content;
  buildLog = kit::newLogPane();
  buildLog->setObjectName("buildLog");
  buildLog->relayout = [content] {
    content->updateGeometry();
    if (content->layout()) content->layout()->activate();
  };
  bar = kit::newThinBar(0);
  bar->SetHeight(8);
  bar->setObjectName("buildBar");
  overall = kit::newQuiet("placeholder", "", false);
  overall->setElide(true);
  overall->setObjectName("overall");
  buildTex = kit::newQuiet("placeholder", "", false);
  buildTex->setWrap(true);
  buildTex->setObjectName("buildTex");
  buildTex->hide();
  buildParts = std::make_unique<partsView>([this](size_t i) { return w.partLines(i); });

  QWidget* top = kit::vbox(
      {kit::para("This takes a while. You can keep using your computer; closing this window stops the build."),
       buildTex, overall, bar});
  col->addWidget(top);

  kit::panel* partsCard = kit::newPanel(buildParts->box, "wizCard", "wizRing");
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
  col->addWidget(buildLog);

  title = "Building";
  clock.setInterval(clockTick);
  QObject::connect(&clock, &QTimer::timeout, &life, [this] { showTick(); });
  return *this;
}

report::buildInputs buildView::inputsNow() const {
  return report::inputsFor(*w.st, w.env ? w.env->Runner : runner::Runner{}, w.root, base::pathText(w.out));
}

bool buildView::showTex() {
  return kit::showText(buildTex, qs(ready::texSummaryText(*w.st, w.plan ? &*w.plan : nullptr)));
}

bool buildView::showParts() {
  guiOnly();
  if (w.building) return false;
  // The parts a build started now begins with, all waiting: those of a
  // build made for them alone and never started, with a record of its own.
  const std::vector<runner::Part> parts =
      report::Build(inputsNow(), {}, std::make_shared<report::procRecord>()).snapParts().parts;
  std::map<std::string, std::string> notes = ready::texNotes(w.plan ? &*w.plan : nullptr);
  bool changed = showTex();
  // Rows of an earlier build keep their states and logs: only rows made
  // here, and for the same parts, stay.
  if (!partsAhead || report::partKeys(parts) != buildParts->names) {
    buildParts->reset();
    changed = true;
  } else if (notes != buildParts->notes) {
    changed = true;
  }
  buildParts->notes = std::move(notes);
  buildParts->show(parts, false, runner::Clock::now());
  partsAhead = true;
  if (const QString line = qs(report::overallText(parts, {}, 0)); overall->Text() != line) {
    overall->SetText(line);
    changed = true;
  }
  return changed;
}

void buildView::startBuild() {
  if (w.building) return;
  w.building = true;
  w.buildErr.reset();
  w.prog = runner::Progress{};
  buildLog->Clear();
  bar->SetValue(0);
  bar->StartPulse();
  // The footer shows Cancel from here on.
  w.refreshNav();

  report::buildInputs in = inputsNow();
  if (w.stepStart) in.start = w.stepStart;
  w.results.clear();

  const ticket run = asks.take(runNo);
  const ticket redraw = asks.lasting();
  redrawDue = std::make_shared<std::atomic<bool>>(false);  // each build its own
  report::buildHooks hooks;
  hooks.line = [pane = buildLog](std::string_view l) {
    pane->Append(QString::fromUtf8(l.data(), qsizetype(l.size())));
  };
  // The build calls this once, then not again until a redraw has taken its
  // copy: a burst of lines makes one redraw per 100 ms at most. A clock's
  // redraw takes a copy too, so the window also keeps to one redraw asked
  // at a time; without that every tick would start one more chain.
  auto flush = [this] { flushParts(); };  // GUI thread only, through the ticket
  hooks.parts = [after = w.partsAfter, due = redrawDue, redraw, flush] {
    if (due->exchange(true)) return;
    after(redrawDelay, [due, redraw, flush] {
      due->store(false);  // before the copy: a change after it asks anew
      redraw.answerNow(flush);
    });
  };
  hooks.log = [lg = w.log](const std::string& entry) { lg->write(entry); };
  // GUI thread only, through the ticket:
  auto ended = [this](report::buildOutcome end) { buildEnded(std::move(end)); };
  hooks.end = [run, ended](report::buildOutcome end) {
    auto held = std::make_shared<report::buildOutcome>(std::move(end));
    run.answer([ended, held] { ended(std::move(*held)); });
  };
  // The last build (ended: `building` was clear) goes; its task is done.
  w.buildRun = std::make_shared<report::Build>(std::move(in), std::move(hooks), w.procRec);

  // Rows readied ahead are this build's, still all waiting.
  if (!partsAhead) buildParts->reset();
  partsAhead = false;
  if (done.doneParts) done.doneParts->reset();
  showTex();
  buildParts->notes = ready::texNotes(w.plan ? &*w.plan : nullptr);

  w.buildStart = runner::Clock::now();
  w.buildEnd.reset();
  flushParts();

  clock.start();
  // The build's thread and its first command start once the page is drawn:
  // the page shows the same either way, and its first paint waits for
  // neither. A start has no effect on a build already started or replaced.
  afterPaints(&life, [this, run = std::weak_ptr<report::Build>(w.buildRun)] {
    if (std::shared_ptr<report::Build> b = run.lock(); b && b == w.buildRun) b->start();
  });
}

void buildView::cancelBuild() {
  if (w.buildRun) w.buildRun->cancel();
}

void buildView::reset() {
  w.buildErr.reset();
  w.results.clear();
  w.prog.reset();
  w.buildStart.reset();
  w.buildEnd.reset();
}

void buildView::flushParts() {
  report::partsSnap s = w.snapParts();
  runner::Time t = runner::Clock::now();
  if (!w.building && w.buildEnd) t = *w.buildEnd;
  buildParts->show(s.parts, !w.building, t);
  runner::Time from = w.buildStart.value_or(t);
  overall->SetText(
      qs(report::overallText(s.parts, std::chrono::duration_cast<std::chrono::nanoseconds>(t - from), s.fraction)));
  if (w.building && s.fraction > 0) bar->SetValue(s.fraction);
  ++flushes;
}

void buildView::showTick() {
  if (!w.building) return;
  flushParts();
}

void buildView::buildEnded(report::buildOutcome end) {
  if (!w.building) return;
  w.building = false;
  w.buildErr = std::move(end.err);
  w.results = std::move(end.results);
  w.prog = std::move(end.prog);
  w.buildEnd = runner::Clock::now();
  clock.stop();
  bar->StopPulse();
  flushParts();
  // The build ended by itself while the player was asked whether to stop it.
  if (QPointer<QDialog> d = stopD) {
    stopD = nullptr;
    d->close();
  }
  done.fillDone();
  w.show(pDone);
  // An open help page is rebuilt here for the build's end (the help page's
  // own issue).
}

QDialog* buildView::stopDialog() {
  QWidget* win = w.window();
  auto* d = new QDialog(win);
  d->setObjectName("stopDialog");
  d->setWindowTitle("Are you sure?");
  d->setWindowModality(Qt::WindowModal);
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* col = new QVBoxLayout(d);
  col->addWidget(kit::para("Next time, the build reuses most of what already finished."));
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* back = new QPushButton("Go back");
  back->setObjectName("stopBack");
  back->setIcon(kit::stockIcon("arrowBack", "foreground").icon());
  auto* stop = new QPushButton("Cancel Build");
  stop->setObjectName("stopBuild");
  stop->setIcon(kit::stockIcon("mediaStop", "foregroundOnError").icon());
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
  QObject::connect(d, &QDialog::finished, d, [this, d](int) {
    if (stopD == d) stopD = nullptr;
  });
  stopD = d;
  fitWidth(d, stopWidth(win ? win->width() : 780));
  return d;
}

}  // namespace screens
