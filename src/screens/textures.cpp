// The texture preset's lines on the Options page and the local texture page
// they start: the estimates asked in the background, "Configure…", the watch
// of the saved choices and the stop when the player moves on. The page's
// address carries its token: it is opened, never logged or shown.
#include "screens/textures.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <thread>
#include <utility>

#include "base/files.h"
#include "kit/buttons.h"
#include "kit/icons.h"
#include "kit/quiet.h"
#include "kit/rows.h"
#include "screens/options.h"
#include "screens/pagekit.h"
#include "screens/threads.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace fs = std::filesystem;

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// True when the line changed.
bool setLine(quietText* q, std::string_view text) { return showText(q, qs(text)); }

// The page's own tasks run on plain threads; each holds the preview it
// belongs to and answers through its ticket.
void task(std::function<void()> fn) { std::thread(std::move(fn)).detach(); }

// Brings the lines under "Configure…" into the page's view once the page
// is laid out again: they lie below the fold at the window's size, and they
// are where a press or a save shows what it did. The lower line goes first,
// so both show when they fit together.
void revealLines(QScrollArea* scroll, std::vector<QPointer<QWidget>> lines) {
  if (!scroll) return;
  QTimer::singleShot(0, scroll, [scroll, lines = std::move(lines)] {
    if (QLayout* l = scroll->widget() ? scroll->widget()->layout() : nullptr) l->activate();
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll, &relayout);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (*it && (*it)->isVisible()) scroll->ensureWidgetVisible(*it);
  });
}

// A log line about the page with its token taken out.
std::function<void(const std::string&)> pageLog(std::shared_ptr<base::appLog> lg, const std::string& addr) {
  std::vector<std::string> tokens;
  if (std::string t = ready::previewToken(addr); !t.empty()) tokens.push_back(t);
  return [lg = std::move(lg), tokens](const std::string& line) { lg->write(ready::redactPreview(line, tokens)); };
}

}  // namespace

textureView::textureView(core& w) : w(w) {
  stopPreview = [this] { return stopTextures(); };
}

void textureView::texControls() {
  guiOnly();
  if (!slot || est) return;
  auto* box = qobject_cast<QVBoxLayout*>(slot->layout());
  if (!box) box = new QVBoxLayout(slot);
  box->setSpacing(themeGap());

  est = hintText(QString());
  est->setObjectName("texEstimate");
  box->addWidget(est);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(themeGap());
  btn = button(QStringLiteral("Configure…"), externalLinkIcon(), [this] {
    configureTextures();
    revealLines(scroll, {status, saved});
  });
  btn->setObjectName("texConfigure");
  btn->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);  // no wider than its text
  // At the start of its line, also when the hint beside it is hidden.
  row->addWidget(btn, 0, Qt::AlignLeft | Qt::AlignTop);
  need = hintText(QString());
  need->setObjectName("texNeed");
  row->addWidget(need, 1);
  box->addLayout(row);

  status = hintText(QString());
  status->setObjectName("texStatus");
  status->hide();
  box->addWidget(status);
  saved = hintText(QString());
  saved->setObjectName("texSaved");
  saved->SetColor(QStringLiteral("success"));
  saved->hide();
  box->addWidget(saved);
  quietText* fixed = hintText(qs(ready::kTexHint));
  fixed->setObjectName("texHint");
  box->addWidget(fixed);
}

void textureView::fillTextures() {
  guiOnly();
  if (!slot) return;
  texControls();
  showLines();
  askTextures();
}

bool textureView::showTextures() {
  guiOnly();
  if (!slot) return false;
  bool changed = !est;
  texControls();
  changed = showLines() || changed;
  // The estimate as entering shows it until its answer: the request waits
  // for the entry.
  if (const QString first = qs(w.env ? ready::kTexEstCounting : ready::kTexEstNoChecks); est->Text() != first) {
    est->SetText(first);
    changed = true;
  }
  return changed;
}

bool textureView::showLines() {
  const std::string why = ready::texNeedText(w.env.has_value(), w.st->Dump);
  bool changed = btn->isEnabled() != why.empty();
  btn->setEnabled(why.empty());
  changed = setLine(need, why) || changed;
  if (w.env) {
    std::error_code ec;
    fs::path conf = ready::texConfigPath(w.env->Runner.Game);
    if (!conf.empty() && fs::exists(conf, ec)) changed = setLine(saved, ready::texSavedText()) || changed;
  }
  return changed;
}

void textureView::askTextures() {
  guiOnly();
  const ticket t = asks.take(texRun);  // an estimate still under way is late now
  if (!est) return;
  if (!w.env) {
    est->SetText(qs(ready::kTexEstNoChecks));
    return;
  }
  est->SetText(qs(ready::kTexEstCounting));
  const model::Args args = w.st->PlanArgs("", base::pathText(w.out));
  auto ask = w.planAsk;
  runner::Runner r = w.env->Runner;
  auto answer = [this](const base::Result<runner::Plan>& p) {  // GUI thread only
    std::optional<runner::PlanTextures> tex;
    if (!p)
      w.Logf("texture estimate: {}", p.error().message());
    else
      tex = p->Textures;
    if (const gamecfg::Option* o = ready::texOption(*w.cfg)) est->SetText(qs(ready::texEstimate(tex, *o)));
  };
  w.async([ask, r, args, t, answer] {
    base::Result<runner::Plan> p = ask(r, args);
    t.answer([answer, p = std::move(p)] { answer(p); });
  });
}

void textureView::configureTextures() {
  guiOnly();
  if (preview) {
    if (!preview->url.empty() && w.openLink) w.openLink(preview->url);
    return;
  }
  if (!w.env) return;
  auto pv = std::make_shared<ready::preview>();
  pv->conf = ready::texConfigPath(w.env->Runner.Game);
  preview = pv;
  setLine(status, ready::kPageStarting);

  // Every event of this page comes through its ticket: once the page is no
  // longer `preview` (stopped, ended, or another one started), it is late.
  const ticket t = asks.take(texPage);
  auto announced = [this, pv](const std::string& addr) {  // GUI thread only
    if (!pv->url.empty()) return;  // later announcements are ignored
    pv->url = addr;
    setLine(status, ready::kPageOpen);
    if (w.openLink) w.openLink(addr);
  };
  std::shared_ptr<base::appLog> lg = w.log;
  runner::LineFunc onLine = ready::previewLines(
      [lg](const std::string& l) { lg->write(l); },
      [t, announced](const std::string& addr) { t.answer([announced, addr] { announced(addr); }); });

  base::Result<ready::previewProc> got = w.previewStart(w.env->Runner, std::move(onLine));
  if (!got) {
    w.Logf("texture page: {}", ready::redactPreview(got.error().message()));
    preview.reset();
    asks.retire(texPage);
    setLine(status, ready::kPageFailed);
    return;
  }
  pv->proc = *got;

  auto ended = [this, pv](const std::string& why) {  // GUI thread only
    preview.reset();
    asks.retire(texPage);
    pageLog(w.log, pv->url)("texture page: ended (" + why + ")");
    setLine(status, pv->url.empty() ? ready::kPageFailed : "");
  };
  task([pv, t, ended] {
    base::Status s = pv->proc.Wait ? pv->proc.Wait() : base::Status{};
    pv->end();
    t.answer([ended, why = s ? std::string("exit 0") : s.error().message()] { ended(why); });
  });

  auto onSave = [this] {  // GUI thread only
    setLine(saved, ready::texSavedText());
    if (w.cur == pOptions) {
      revealLines(scroll, {status, saved});
      askTextures();
    }
  };
  const fs::file_time_type since = ready::texSavedTime(pv->conf);
  const std::chrono::milliseconds period = w.previewPoll;
  task([pv, since, period, t, onSave] {
    ready::watchSaved(pv->conf, since, period, pv->stop, [t, onSave] { t.answer(onSave); });
  });
}

std::function<void()> textureView::stopTextures() {
  guiOnly();
  if (!preview) return {};
  std::shared_ptr<ready::preview> pv = std::move(preview);
  preview.reset();
  asks.retire(texPage);  // the page's events still under way are dropped
  pv->end();
  setLine(status, "");

  ready::previewStop s;
  s.addr = pv->url;
  s.quit = w.previewQuit;
  s.proc = pv->proc;
  s.grace = w.previewGrace;
  s.log = pageLog(w.log, pv->url);
  base::Scope done = ready::stopPageAsync(std::move(s));
  ++stopping;
  const int kind = ++stopSerial;
  const ticket t = stops.take(kind);
  auto stopped = [this, kind] {  // GUI thread only
    --stopping;
    stops.retire(kind);
  };
  task([done, t, stopped] {
    done.wait();
    t.answer(stopped);
  });
  return [done] { done.wait(); };
}

ready::previewState textureView::texState() const {
  guiOnly();
  return ready::previewStateOf(preview.get(), stopping > 0);
}

void textureView::reset() {
  guiOnly();
  asks.retire(texRun);
}

}  // namespace screens
