// The controller: building the window, the routes, navigation, start over,
// the newer-wizard check and closing.
#include "screens/wizard.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>
#include <thread>

#include "screens/frame.h"
#include "base/files.h"
#include "screens/chooser.h"
#include "screens/dialogs.h"
#include "kit/access.h"
#include "kit/keys.h"
#include "kit/logpane.h"
#include "kit/palette.h"
#include "screens/mainwindow.h"
#include "screens/updatebits.h"
#include "screens/work.h"
#include "ready/dump.h"
#include "ready/gate.h"
#include "ready/lines.h"
#include "report/build.h"
#include "report/failure.h"
#include "kit/thinbar.h"
#include "report/scrub.h"

namespace screens {

namespace fs = std::filesystem;

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

// Background work runs on plain threads that are never waited for: each
// task holds copies of what it needs and answers through onGui.
void startTask(std::function<void()> fn) { std::thread(std::move(fn)).detach(); }

// The last lines of a log pane, as the failure record and the help report keep them.
std::vector<std::string> paneTail(const kit::logPane* pane) {
  std::vector<std::string> tail;
  if (pane)
    for (const QString& l : pane->Tail(report::tailLines)) tail.push_back(l.toStdString());
  return tail;
}


}  // namespace

std::string nextLabel(int i, const page& p) {
  if (std::string own = p.nextLabel(); !own.empty()) return own;
  return i == pWelcome ? "Start" : "Next";
}

QString backLabel(int i) { return i == pDone ? QStringLiteral("Start over") : QStringLiteral("Back"); }

Wizard::~Wizard() {
  // A check run's task may still write lines: the log pane goes with the window.
  if (checks.sink) checks.sink->close();
  // However the window went, getting ready's processes go with it.
  readyRuns.stop();
  // A build still running writes into the page's log pane: it ends first.
  if (buildRun) {
    buildRun->cancel();
    buildRun->wait();
  }
  delete win;
}


// ---- New ---------------------------------------------------------------------

std::unique_ptr<Wizard> New(QApplication* app, Options o) {
  std::unique_ptr<Wizard> w(new Wizard());
  Wizard& z = *w;
  z.opt = std::move(o);
  z.app = app;
  if (app) installTheme(*app);
  // Before any widget is made: Qt keeps the first interface it makes for a
  // widget, and its own scroll areas' would send a screen reader past the
  // end of their children.
  installAccessible();

  z.setDir = hostinfo::SettingsDir(z.opt.Cfg.game.slug);
  z.log = std::make_shared<base::appLog>(z.setDir);
  {
    std::error_code ec;
    z.firstRun = !fs::exists(z.setDir / "settings.json", ec) || ec;
  }
  z.settings = hostinfo::LoadSettings(z.setDir, [lg = z.log](const std::string& l) { lg->write(l); });
  if (!z.opt.Root.empty())
    z.root = base::pathFrom(z.opt.Root);
  else if (!z.settings.root.empty())
    z.root = base::pathFrom(z.settings.root);
  else
    z.root = hostinfo::DefaultRoot(z.opt.Cfg.game.slug);

  // The hooks' defaults.
  // Work a page asks for starts once that page has painted: its first
  // processes keep every core of a small machine busy for a moment, and the
  // page change would wait for the window system behind them.
  auto afterPaint = [guard = QPointer<QObject>(&z)](std::function<void()> fn) {
    afterPaints(guard, [fn = std::move(fn)]() mutable { startTask(std::move(fn)); });
  };
  z.async = afterPaint;
  z.readyGo = afterPaint;
  z.getReady = [cfg = z.opt.Cfg, pins = z.opt.Pins, dev = base::pathFrom(z.opt.DevGame),
                 local = z.opt.Source ? std::optional<repo::Local>(z.opt.Source->Local) : std::nullopt,
                 runs = z.readyRuns](const fs::path& root, std::function<void(const std::string&)> line,
                                     std::function<void(int64_t, int64_t)> progress) {
    // The window's own processes: closing it ends them and waits for this.
    base::taskGroup::hold working = runs.enter();
    return ready::prepareAndDoctor(runs.scope(), cfg, pins, root, dev, local, line, progress);
  };
  // The build command line's requests, each with its own deadline.
  z.planAsk = [lg = z.log](const runner::Runner& r, const std::vector<std::string>& args) {
    auto errLines = ready::LogWriter([lg](const std::string& l) { lg->write("plan: " + l); });
    auto p = r.Plan(base::Scope().withTimeout(std::chrono::seconds(300)), errLines->sink(), args);
    errLines->Flush();
    return p;
  };
  // The clean's own error lines go to the log as they come.
  z.cleanRun = [lg = z.log](const runner::Runner& r) {
    std::shared_ptr<ready::lineWriter> err = ready::LogWriter([lg](const std::string& l) { lg->write("free space: " + l); });
    base::Result<int64_t> freed = r.Clean(base::Scope().withTimeout(std::chrono::seconds(600)), err->sink());
    err->Flush();
    return freed;
  };
  z.fontCheck = [lg = z.log](const runner::Runner& r) {
    auto errLines = ready::LogWriter([lg](const std::string& l) { lg->write("font check: " + l); });
    auto got = r.Font(base::Scope().withTimeout(std::chrono::seconds(60)), errLines->sink());
    errLines->Flush();
    return got;
  };
  z.free = [](const fs::path& p) { return hostinfo::Free(p); };
  z.sameVolume = [](const fs::path& a, const fs::path& b) { return hostinfo::SameVolume(a, b); };
  z.treeSize = [](const fs::path& p) { return hostinfo::TreeSize(p); };
  z.openLink = [&z](const std::string& url) { z.openURL(url); };
  z.pickSave = [&z](const std::string& title, const std::string& name, std::function<void(const std::string&)> then) {
    z.helpV.pickFile(title, name, std::move(then));
  };
  z.pickOpen = [&z](const std::string& title, const std::string& filter, const std::string& pattern,
                    std::function<void(const std::string&)> then) {
    choose(z.win, z.opt.NoDialog, {.title = title, .filter = filter, .patterns = {pattern}}, std::move(then));
  };
  z.previewStart = [](const runner::Runner& r, runner::LineFunc onLine) { return ready::startPreview(r, std::move(onLine)); };
  z.previewQuit = [](const std::string& addr) { return ready::quitPreview(addr); };
  z.partsAfter = [](std::chrono::milliseconds d, std::function<void()> fn) { uiAfter(static_cast<int>(d.count()), std::move(fn)); };

  if (!z.seeds) z.seeds = std::make_shared<ready::seedGate>();
  // The Done page reads the ended build's parts from the Building page, and
  // with the help report its log; the help report reads the getting-ready
  // log.
  z.done.parts = [w = &z] { return w->snapParts().parts; };
  z.helpV.readyTail = [w = &z] { return paneTail(w->checks.checksLog); };
  z.buildTail = [w = &z] { return paneTail(w->build.buildLog); };
  if (!z.procRec) z.procRec = std::make_shared<report::procRecord>();

  // The output folder.
  {
    hostinfo::OutDir od = hostinfo::ResolveOut(z.settings.out, z.root);
    z.out = od.dir;
    z.outDefault = z.settings.out.empty() || !od.reason.empty();
    if (!od.reason.empty()) z.Logf("output folder: {}; using {}", od.reason, base::pathText(od.dir));
  }

  // The player's state.
  z.cfg = std::make_shared<const gamecfg::Config>(z.opt.Cfg);
  z.st = std::make_shared<model::State>(model::State::New(z.cfg, hostinfo::thisHost.target));
  z.st->PatchFrom = z.opt.PatchFrom;
  if (!z.opt.PatchFrom.empty())
    z.st->Path = "update";
  else if (z.settings.path == "fresh" || z.settings.path == "update")
    z.st->Path = z.settings.path;
  z.st->Jobs = z.settings.jobs > 0 ? z.settings.jobs : 0;
  if (!z.settings.targets.empty()) z.st->SetTargets(z.settings.targets);

  z.latest = defaultLatest(z.opt);

  buildWindow(z);
  z.render(pWelcome);
  z.focusPage();
  return w;
}

void Wizard::Show() {
  win->show();
  if (app) app->exec();
}

// ---- routes and navigation -----------------------------------------------------

std::vector<int> Wizard::order() const {
  if (st->Update()) {
    std::vector<int> r{pWelcome, pDevice, pChanges};
    if (st->NeedDisc) r.push_back(pGame);
    r.insert(r.end(), {pReview, pBuild, pDone});
    return r;
  }
  return {pWelcome, pGame, pPlatforms, pOptions, pReview, pBuild, pDone};
}

void Wizard::retitle(int i, const std::string& text) {
  if (i < 0 || i >= static_cast<int>(pages.size())) return;
  pages[static_cast<size_t>(i)]->title = text;
  if (cur == i) setTitle(*this, text, i == pWelcome);
}

void Wizard::render(int i) {
  guiOnly();
  cur = i;
  if (pages[i]->obj) body->setCurrentWidget(pages[i]->obj);
  {
    // The header's changes are laid out once, together.
    layoutHold hold = holdHeader();
    setTitle(*this, pages[i]->title, i == pWelcome);
    showSteps(i);
    showHeadSub();
    showChip();
  }
  hideTip(*this);
  refreshNav();
  if (helpOpen) helpChrome();
}

void Wizard::show(int i) {
  guiOnly();
  if (i != pWelcome) laterPages();
  if (i < 0 || i >= static_cast<int>(pages.size())) return;
  askPaintFirst();
  const QString nextWas = next ? next->text() : QString();
  const bool cancelWas = cancelBtn && !cancelBtn->isHidden();
  // As Qt's own wizard switches pages: nothing is drawn until the change is
  // whole, and what leaving, the header and entering change is laid out
  // once, before drawing resumes, rather than the whole window at each
  // widget shown. A show within a show (a page that moves on as it enters)
  // leaves the outer one to lay out and turn drawing back on.
  const bool drawing = frameW && frameW->updatesEnabled();
  if (drawing) frameW->setUpdatesEnabled(false);
  {
    layoutHold hold = holdHeader();
    if (i != cur) pages[cur]->leave();
    render(i);
    pages[i]->showState();
    pages[i]->enter();
    refreshNav();
  }
  if (drawing) {
    // Laid out first: the paint that drawing resumed asks for would come
    // between the layouts' requests (each asks the one around it in turn)
    // and show the header and the page half laid out for a frame. The
    // focus moves while drawing is off too, so its look is in that paint.
    settleLayouts();
    focusPage();
    frameW->setUpdatesEnabled(true);
  } else {
    focusPage();
  }
  holdChangedButtons(nextWas, cancelWas);
}

void Wizard::focusPage() {
  guiOnly();
  if (helpOpen || cur < 0 || static_cast<size_t>(cur) >= pages.size()) return;
  // A page without a control: the footer's, forward first.
  for (QWidget* to : {pages[static_cast<size_t>(cur)]->obj, static_cast<QWidget*>(next),
                      static_cast<QWidget*>(cancelBtn), static_cast<QWidget*>(back)})
    if (kit::focusFirst(to)) return;
}

void Wizard::holdChangedButtons(const QString& nextWas, bool cancelWas) {
  if (next && next->text() != nextWas) kit::holdPresses(next);
  if (cancelBtn && !cancelBtn->isHidden() && !cancelWas) kit::holdPresses(cancelBtn);
}

void Wizard::showNextSoon() {
  guiOnly();
  if (nextPending || !win || !win->isVisible()) return;
  nextPending = true;
  afterPaints(this, [this] {
    nextPending = false;
    if (building || helpOpen) return;
    // The page after the one in front is filled for the state as it
    // stands, so that entering it finds its widgets made.
    const int to = along(cur, +1);
    if (to < 0 || static_cast<size_t>(to) >= pages.size()) return;
    pages[static_cast<size_t>(to)]->showState();
  });
}

int Wizard::along(int i, int step) const {
  const std::vector<int> r = order();
  auto at = std::find(r.begin(), r.end(), i);
  if (at == r.end()) return -1;
  const long pos = (at - r.begin()) + step;
  return pos < 0 || pos >= static_cast<long>(r.size()) ? -1 : r[static_cast<size_t>(pos)];
}

layoutHold Wizard::holdHeader() const { return layoutHold(title ? title->parentWidget() : nullptr); }

model::State Wizard::freshState() const {
  model::State s = model::State::New(cfg, hostinfo::thisHost.target);
  if (!opt.PatchFrom.empty()) {
    s.PatchFrom = opt.PatchFrom;
    s.Path = "update";
  }
  return s;
}

void Wizard::move(int step) {
  if (const int to = along(cur, step); to >= 0) show(to);
}

void Wizard::refreshNav() {
  guiOnly();
  if (!next || pages.empty()) return;
  const page& p = *pages[cur];
  next->setText(QString::fromStdString(nextLabel(cur, p)));
  next->setEnabled(p.ready());
  nextObj->setVisible(!building);
  cancelBtn->setVisible(building);
  cancelBtn->setEnabled(building);
  back->setText(backLabel(cur));
  back->setEnabled(cur != pWelcome && !building);
  if (checks.retry) checks.retry->setEnabled(!checking);
  // What changed on this page may change what the next one shows.
  showNextSoon();
}

void Wizard::onBack() {
  if (cur == pDone)
    startOver();
  else
    move(-1);
}

void Wizard::onNext() {
  switch (cur) {
    case pWelcome:
      {
        // The chip that getting ready shows is laid out with the page change.
        layoutHold hold = holdHeader();
        welcome.leaveWelcome();
        if (nextStartsChecks()) checks.runChecks();
      }
      move(+1);
      return;
    case pGame:
      if (game.dumpNext()) move(+1);
      return;
    case pReview: {
      std::string risk = runner::XbeRisk(plan ? &*plan : nullptr);
      if (!risk.empty() && !xbeAnswered()) {
        QDialog* d = xbeDialog(*plan, [this] { move(+1); });
        showOver(d);
        return;
      }
      move(+1);
      return;
    }
    case pDone:
      if (win) win->closeNow();
      if (app) app->quit();
      return;
    default:
      move(+1);
  }
}

void Wizard::toFresh() {
  welcome.setPath("fresh");
  show(st->Dump.empty() ? pGame : pOptions);
}

void Wizard::askPaintFirst() {
  // The window's paint waits as a low-priority event posted when a first
  // widget is marked for drawing, and work put after the paints
  // (afterPaints) waits as one too: asked for now, the page area's paint
  // comes before any such work that leaving or resetting a page asks for,
  // rather than after it. The page area is drawn anew in any case.
  if (win && win->isVisible() && body) body->update();
}

void Wizard::startOver() {
  askPaintFirst();
  *st = freshState();
  settings.path.clear();
  settings.jobs = 0;
  settings.targets.clear();
  saveSettings();

  for (page* p : pages) p->reset();
  show(pWelcome);
}

// ---- help mode -----------------------------------------------------------------------

void Wizard::renewHelp() {
  if (!helpOpen) return;
  // Once the caller's work is done: the page in front may change after it.
  waits.lasting().answer([this] {
    if (!helpOpen) return;
    helpV.helpPage(helpV.helpErr);
    helpChrome();
  });
}

// ---- closing -------------------------------------------------------------------------

namespace {

// Waits, bounded, for getting ready's runs to end once their scope has
// ended; one that outlasts the wait is left to the program's exit.
void endReady(const base::taskGroup& runs, base::appLog& lg) {
  if (!runs.waitFor(readyEndWait))
    lg.write(fmt::format("closing: getting ready did not end within {} s", readyEndWait.count()));
}

}  // namespace

void Wizard::onClose() {
  guiOnly();
  // The waits below answer through a lasting ticket: dropped only once the
  // controller has gone, and no task of them holds the controller itself.
  const ticket wait = waits.lasting();
  if (options.textures.stopPreview) {
    if (std::function<void()> stopped = options.textures.stopPreview()) {
      closing = true;
      auto again = [this] {  // GUI thread only
        closing = false;
        onClose();
      };
      startTask([stopped, wait, again] {
        stopped();
        wait.answer(again);
      });
      return;
    }
  }
  if (closing) return;
  if (building) {
    auto* q = new QMessageBox(QMessageBox::Question, "A build is running",
                              "A build is running. Stop it and quit? Next time, the build reuses most of what "
                              "already finished.",
                              QMessageBox::Yes | QMessageBox::No, win);
    q->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(q, &QMessageBox::finished, this, [this, q, wait](int) {
      if (q->clickedButton() != q->button(QMessageBox::Yes)) return;
      // The window goes only once the build task itself has ended, so no
      // task of the build reaches the controller after it is gone.
      std::shared_ptr<report::Build> b = buildRun;
      build.cancelBuild();
      readyRuns.stop();
      startTask([wait, b, runs = readyRuns, lg = log, mw = win] {
        if (b) b->wait();
        endReady(runs, *lg);
        wait.answer([mw] { mw->closeNow(); });  // the window lives as long as the controller
      });
    });
    showOver(q);
    return;
  }
  // Getting ready's processes end with the window; it closes once they
  // have gone (at once when none runs).
  readyRuns.stop();
  if (readyRuns.idle()) {
    win->closeNow();
    return;
  }
  startTask([wait, runs = readyRuns, lg = log, mw = win] {
    endReady(runs, *lg);
    wait.answer([mw] { mw->closeNow(); });
  });
}

void Wizard::fitDialogs(QSize size) {
  if (build.stopD && build.stopD->isVisible()) fitWidth(build.stopD, stopWidth(size.width()));
  if (creditsD && creditsD->isVisible()) {
    auto [cw, ch] = creditsFit(size.width(), size.height());
    creditsD->resize(cw, ch);
  }
}

void Wizard::onDrop(const std::vector<std::string>& paths) {
  if (cur != pGame || helpOpen || !game.dumpZone) return;
  game.dumpZone->dropped(paths);
}

// ---- openers ------------------------------------------------------------------------

void Wizard::openURL(const std::string& url) {
  if (auto ok = OpenURL(url); !ok) errorBox(ok.error());
}

void Wizard::openPath(const fs::path& p) {
  if (auto ok = termlaunch::OpenPath(p, startDetached, hostinfo::thisHost.target); !ok) errorBox(ok.error());
}

}  // namespace screens
