// The controller: building the window, the routes, navigation, start over,
// the newer-wizard check and closing.
#include "screens/wizard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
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
#include "screens/dialogs.h"
#include "kit/cover.h"
#include "kit/ink.h"
#include "kit/logpane.h"
#include "kit/paintcache.h"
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
  if (!p.next.empty()) return p.next;
  return i == pWelcome ? "Start" : "Next";
}

bool nextOn(const page& p) { return !p.ready || p.ready(); }

QString backLabel(int i) { return i == pDone ? QStringLiteral("Start over") : QStringLiteral("Back"); }

Wizard::~Wizard() {
  // A check run's task may still write lines: the log pane goes with the window.
  if (checks.sink) checks.sink->close();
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

  z.setDir = hostinfo::SettingsDir(z.opt.Cfg.game.slug);
  z.log = std::make_shared<base::appLog>(z.setDir);
  {
    std::error_code ec;
    z.firstRun = !fs::exists(z.setDir / "settings.json", ec) || ec;
  }
  z.settings = hostinfo::LoadSettings(z.setDir);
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
                 local = z.opt.Source ? std::optional<repo::Local>(z.opt.Source->Local) : std::nullopt](
                    const fs::path& root, std::function<void(const std::string&)> line,
                    std::function<void(int64_t, int64_t)> progress) {
    return ready::prepareAndDoctor(cfg, pins, root, dev, local, line, progress);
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
    pickOpenFile(z, title, filter, pattern, std::move(then));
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
  z.st = std::make_shared<model::State>(model::State::New(z.cfg, hostTarget()));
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
  pages[static_cast<size_t>(i)].title = text;
  if (cur == i) setTitle(*this, text, i == pWelcome);
}

void Wizard::render(int i) {
  guiOnly();
  cur = i;
  // The page first, then the header: a header of another height resizes
  // the page area, and with it only the page in front, which then was
  // readied at that size already.
  if (pages[i].obj) showPage(body, pages[i].obj);
  {
    // The header's changes are laid out once, together.
    layoutHold hold = holdHeader();
    setTitle(*this, pages[i].title, i == pWelcome);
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
  askPaintFirst();
  if (i != pWelcome) laterPages();
  if (i < 0 || i >= static_cast<int>(pages.size())) {
    if (frameCover) frameCover->drop();
    return;
  }
  {
    // What leaving, the header and entering change is laid out once, as
    // the paint nears, rather than the whole window at each widget shown.
    layoutHold hold = holdHeader();
    if (i != cur && pages[cur].leave) pages[cur].leave();
    render(i);
    if (pages[i].enter) pages[i].enter();
    refreshNav();
  }
  // The layouts run now rather than just before the paint: the page area
  // has its size for the frame (and for the cover's picture) before any
  // work put after the paints looks at it.
  if (win && win->isVisible()) {
    // The page keeps the size it was readied at while the page area takes
    // its size for it: the stack, laid out first, would fit the page to
    // the area's old size, and then again to its new one, where the header
    // changes height.
    QLayout* l = body->layout();
    const bool on = l && l->isEnabled();
    if (l) l->setEnabled(false);
    settleLayouts();
    if (l) {
      l->setEnabled(on);
      l->invalidate();
      l->activate();
    }
  }
  coverWith(i);
  keepEarlyFrame(i);
}

void Wizard::readyNextSoon() {
  guiOnly();
  if (nextPending || !win || !win->isVisible()) return;
  nextPending = true;
  afterPaints(this, [this] {
    nextPending = false;
    if (building || helpOpen) return;
    if (shownAt.size() < pages.size()) shownAt.resize(pages.size());
    shownAt[size_t(cur)] = {body->size(), win->size()};
    std::vector<int> r = order();
    auto at = std::find(r.begin(), r.end(), cur);
    // Before the later pages are built there is none to ready.
    if (at == r.end() || at + 1 == r.end() || static_cast<size_t>(*(at + 1)) >= pages.size()) return;
    page& p = pages[static_cast<size_t>(*(at + 1))];
    // Drawn again when it changed, or when it was readied at another size
    // (the window's, or its header's, changed since), or before it first
    // leaves pictures of its widgets and texts for its visit.
    const bool changed = p.ahead && p.ahead();
    const QSize size = areaFor(*(at + 1));
    if ((changed || (p.obj && p.obj->size() != size) || !p.pictured) && readyOffscreen(body, p.obj, size))
      p.pictured = true;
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

void Wizard::pictureAhead(int step) {
  guiOnly();
  // Pictures of whole pages are made only where text has no colour
  // fringes: those are drawn on the window alone.
  if (kit::fringedText() || building || helpOpen || !win || !win->isVisible()) return;
  // After the press has painted; the click comes with the release.
  afterPaints(this, [this, step, from = cur] {
    QPushButton* b = step > 0 ? next : back;
    if (cur != from || building || helpOpen || !b || !b->isDown()) return;
    if (cur == pDone) {
      if (step < 0) pictureStartOver();
      return;
    }
    // Done is made as a build ends. Building starts its build on entry,
    // which shows on it only once the build reports, after its first frame
    // (but for its bar's pulse, which starts moving then).
    const int to = along(cur, step);
    if (to < 0 || to == pDone || size_t(to) >= pages.size()) return;
    page& p = pages[size_t(to)];
    // Leaving Welcome by Next starts getting ready, which the chip shows.
    const bool checksThen = checking || (step > 0 && nextStartsChecks());
    if (step > 0 && p.ahead) p.ahead();
    if (readyOffscreen(body, p.obj, areaFor(to), &p.still)) p.pictured = true;
    pictureHeader(to, checksThen);
    composeFrame(to);
    footerLooksFor(to);
  });
}

void Wizard::footerLooksFor(int i) {
  guiOnly();
  // The footer draws itself in a page change's first frame, and a button's
  // first paint in a look it has not had yet goes through the style, ten
  // times what a kept look costs. Each button is set as page `i` will have
  // it, its picture made and set back, all in this turn: where its text
  // stays (another text is another size, which only the layout knows), and
  // never turning one on or off that is held down (turned off, it would let
  // go, and the click with it) or has focus (focus would move).
  if (!next || !back || building || size_t(i) >= pages.size() || i == pBuild || QAccessible::isActive()) return;
  const page& p = pages[size_t(i)];
  auto lookAs = [](QPushButton* b, const QString& text, bool on) {
    const bool held = b->isDown() || b->window()->focusWidget() == b;
    if (b->text() != text || (held && b->isEnabled() != on)) return;
    const bool wasOn = b->isEnabled(), wasDown = b->isDown();
    b->setEnabled(on);
    b->setDown(false);  // let go, as after the click
    kit::keepLookNow(b);
    b->setDown(wasDown);
    b->setEnabled(wasOn);
  };
  lookAs(next, QString::fromStdString(nextLabel(i, p)), nextOn(p));
  lookAs(back, backLabel(i), i != pWelcome);
}

model::State Wizard::freshState() const {
  model::State s = model::State::New(cfg, hostTarget());
  if (!opt.PatchFrom.empty()) {
    s.PatchFrom = opt.PatchFrom;
    s.Path = "update";
  }
  return s;
}

void Wizard::pictureStartOver() {
  // Of what Welcome shows, start over changes the path cards alone: they
  // are set as it leaves them for the picture and put back. A clash of
  // the output folder may change with the game it forgets: no picture then.
  QWidget* obj = pages[pWelcome].obj;
  if (!obj || !outClash().empty() || QAccessible::isActive()) return;
  welcome.showPathAs(freshState().Path);
  readyOffscreen(body, obj, areaFor(pWelcome), &pages[pWelcome].still);
  welcome.syncPath();
  pictureHeader(pWelcome, checking);
  composeFrame(pWelcome);
}

void Wizard::dropPictures() {
  for (page& p : pages) p.still = QImage();
  headStill = QImage();
  frameStill = QImage();
}

void Wizard::composeFrame(int i) {
  guiOnly();
  frameStill = QImage();
  frameFor = -1;
  const QImage& page = pages[size_t(i)].still;
  if (!frameCover || !frameW || !foot || page.isNull() || headStill.isNull()) return;
  const qreal dpr = frameW->devicePixelRatioF();
  if (page.devicePixelRatio() != dpr || headStill.devicePixelRatio() != dpr) return;
  // The header keeps its top, the page area its bottom: the header's new
  // height moves the area's top alone.
  const QRect headThen(head->mapTo(frameW, QPoint(0, 0)), (QSizeF(headStill.size()) / dpr).toSize());
  const QSize pageSize = (QSizeF(page.size()) / dpr).toSize();
  const QPoint bodyAt = body->mapTo(frameW, QPoint(0, 0));
  const QRect bodyThen(QPoint(bodyAt.x(), bodyAt.y() + body->height() - pageSize.height()), pageSize);
  if (headThen.bottom() >= bodyThen.top() || bodyThen.bottom() >= foot->y()) return;
  QImage f((QSizeF(frameArea().size()) * dpr).toSize(), QImage::Format_RGB32);
  f.setDevicePixelRatio(dpr);
  f.fill(win->palette().color(QPalette::Window));
  QPainter p(&f);
  p.drawImage(headThen.topLeft(), headStill);
  p.drawImage(bodyThen.topLeft(), page);
  p.end();
  frameStill = std::move(f);
  frameFor = i;
  frameHead = headThen;
  frameBody = bodyThen;
}

void Wizard::earlyFrame(int i) {
  guiOnly();
  if (frameFor != i || frameStill.isNull()) return;
  QImage f = std::exchange(frameStill, QImage());
  if (!frameCover || helpOpen || !win || !win->isVisible()) return;
  // Painted and sent to the screen now: what the rest of the click changes
  // (pages hidden and shown, layouts, leaving and entering) lies under it.
  if (frameCover->cover(std::move(f), {}, frameArea())) frameCover->repaint();
}

QRect Wizard::frameArea() const { return {0, 0, frameW->width(), foot->y()}; }

QRect Wizard::focusHole(int i, const QWidget* in) const {
  QWidget* f = win ? win->focusWidget() : nullptr;
  if (!f || !pages[size_t(i)].obj || !pages[size_t(i)].obj->isAncestorOf(f) || !kit::drawsFocus(f)) return {};
  return {f->mapTo(in, QPoint(0, 0)), f->size()};
}

void Wizard::coverWith(int i) {
  guiOnly();
  // The header's picture, while it shows what the header now does.
  if (QImage picture = std::exchange(headStill, QImage()); !picture.isNull() && headCover && !helpOpen &&
                                                          win && win->isVisible() && headerKey() == headKey &&
                                                          headCover->cover(std::move(picture)))
    afterPaints(headCover, [c = headCover] { c->drop(); });
  QImage picture = std::move(pages[size_t(i)].still);
  pages[size_t(i)].still = QImage();
  if (!cover || picture.isNull() || helpOpen || !win || !win->isVisible() ||
      body->currentWidget() != pages[size_t(i)].obj)
    return;
  // Focus that moved into the page (Next, focused, turned off on it) draws
  // there, which the picture, made while the page was hidden, does not
  // show: that widget draws itself, through a hole in the cover.
  if (cover->cover(std::move(picture), focusHole(i, body))) afterPaints(cover, [c = cover] { c->drop(); });
}

void Wizard::keepEarlyFrame(int i) {
  if (!frameCover || !frameCover->covering()) return;
  // It stays while the covers beneath show what it does, in the places it
  // shows them, and goes with them; else what is beneath shows at once.
  const bool holds = frameFor == i && cover->covering() && headCover->covering() &&
                     QRect(body->mapTo(frameW, QPoint(0, 0)), body->size()) == frameBody &&
                     QRect(head->mapTo(frameW, QPoint(0, 0)), head->size()) == frameHead;
  if (!holds) {
    frameCover->drop();
    return;
  }
  frameCover->leaveHole(focusHole(i, frameW));
  afterPaints(frameCover, [c = frameCover] { c->drop(); });
}

void Wizard::move(int step) {
  if (const int to = along(cur, step); to >= 0) {
    earlyFrame(to);
    show(to);
  }
}

void Wizard::refreshNav() {
  guiOnly();
  if (!next || pages.empty()) return;
  const page& p = pages[cur];
  next->setText(QString::fromStdString(nextLabel(cur, p)));
  next->setEnabled(nextOn(p));
  nextObj->setVisible(!building);
  cancelBtn->setVisible(building);
  cancelBtn->setEnabled(building);
  back->setText(backLabel(cur));
  back->setEnabled(cur != pWelcome && !building);
  if (checks.retry) checks.retry->setEnabled(!checking);
  // What changed on this page may change what the next one shows.
  readyNextSoon();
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
      earlyFrame(along(cur, +1));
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
  earlyFrame(pWelcome);
  askPaintFirst();
  *st = freshState();
  settings.path.clear();
  settings.jobs = 0;
  settings.targets.clear();
  saveSettings();

  game.reset();

  device.reset();

  changes.reset();

  review.reset();

  options.reset();

  build.reset();

  welcome.reset();
  // Every page may have changed under its picture, but for Welcome's,
  // made for what start over leaves.
  QImage welcomeStill = std::move(pages[pWelcome].still), headerStill = std::move(headStill);
  dropPictures();
  pages[pWelcome].still = std::move(welcomeStill);
  headStill = std::move(headerStill);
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
      startTask([wait, b, mw = win] {
        if (b) b->wait();
        wait.answer([mw] { mw->closeNow(); });  // the window lives as long as the controller
      });
    });
    showOver(q);
    return;
  }
  win->closeNow();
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
  if (auto ok = termlaunch::OpenPath(p, startDetached, hostTarget()); !ok) errorBox(ok.error());
}

}  // namespace screens
