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
#include "screens/wizard.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

void setLine(quietText* q, std::string_view text) {
  if (!q) return;
  q->SetText(qs(text));
  q->setVisible(!text.empty());
}

// The page's own tasks run on plain threads; each holds the preview it
// belongs to and answers through onGui.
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

void Wizard::texControls() {
  if (!options.texSlot || textures.slot == options.texSlot) return;
  textures.slot = options.texSlot;
  textures.preview.reset();
  auto* box = qobject_cast<QVBoxLayout*>(options.texSlot->layout());
  if (!box) box = new QVBoxLayout(options.texSlot);
  box->setSpacing(themeGap());

  textures.est = hintText(QString());
  textures.est->setObjectName("texEstimate");
  box->addWidget(textures.est);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(themeGap());
  textures.btn = button(QStringLiteral("Configure…"), externalLinkIcon(), [this] {
    configureTextures();
    revealLines(options.scroll, {textures.status, textures.saved});
  });
  textures.btn->setObjectName("texConfigure");
  textures.btn->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);  // no wider than its text
  // At the start of its line, also when the hint beside it is hidden.
  row->addWidget(textures.btn, 0, Qt::AlignLeft | Qt::AlignTop);
  textures.need = hintText(QString());
  textures.need->setObjectName("texNeed");
  row->addWidget(textures.need, 1);
  box->addLayout(row);

  textures.status = hintText(QString());
  textures.status->setObjectName("texStatus");
  textures.status->hide();
  box->addWidget(textures.status);
  textures.saved = hintText(QString());
  textures.saved->setObjectName("texSaved");
  textures.saved->SetColor(QStringLiteral("success"));
  textures.saved->hide();
  box->addWidget(textures.saved);
  quietText* fixed = hintText(qs(ready::kTexHint));
  fixed->setObjectName("texHint");
  box->addWidget(fixed);
}

void Wizard::fillTextures() {
  guiOnly();
  if (!options.texSlot) return;
  texControls();
  const std::string need = ready::texNeedText(env.has_value(), st->Dump);
  textures.btn->setEnabled(need.empty());
  setLine(textures.need, need);
  if (env) {
    std::error_code ec;
    fs::path conf = ready::texConfigPath(env->Runner.Game);
    if (!conf.empty() && fs::exists(conf, ec)) setLine(textures.saved, ready::texSavedText());
  }
  askTextures();
}

void Wizard::askTextures() {
  guiOnly();
  const uint64_t gen = ++texRun;
  if (!textures.est) return;
  if (!env) {
    textures.est->SetText(qs(ready::kTexEstNoChecks));
    return;
  }
  textures.est->SetText(qs(ready::kTexEstCounting));
  const model::Args args = st->PlanArgs("", base::pathText(out));
  auto ask = planAsk;
  runner::Runner r = env->Runner;
  QPointer<QObject> guard(this);
  auto answer = [this, gen](base::Result<runner::Plan> p) {  // GUI thread only
    if (gen != texRun || !textures.est) return;
    std::optional<runner::PlanTextures> tex;
    if (!p)
      Logf("texture estimate: {}", p.error().message());
    else
      tex = p->Textures;
    const gamecfg::Option* o = ready::texOption(*cfg);
    if (o) textures.est->SetText(qs(ready::texEstimate(tex, *o)));
  };
  async([ask, r, args, guard, answer] {
    base::Result<runner::Plan> p = ask(r, args);
    onGui(guard, [answer, p = std::move(p)] { answer(p); });
  });
}

void Wizard::configureTextures() {
  guiOnly();
  if (textures.preview) {
    if (!textures.preview->url.empty() && openLink) openLink(textures.preview->url);
    return;
  }
  if (!env) return;
  auto pv = std::make_shared<ready::preview>();
  pv->conf = ready::texConfigPath(env->Runner.Game);
  textures.preview = pv;
  setLine(textures.status, ready::kPageStarting);

  QPointer<QObject> guard(this);
  // Every event of this page first checks that it is still the current one.
  auto announced = [this, pv](const std::string& addr) {  // GUI thread only
    if (textures.preview != pv || !pv->url.empty()) return;
    pv->url = addr;
    setLine(textures.status, ready::kPageOpen);
    if (openLink) openLink(addr);
  };
  std::shared_ptr<base::appLog> lg = log;
  runner::LineFunc onLine = ready::previewLines(
      [lg](const std::string& l) { lg->write(l); },
      [guard, announced](const std::string& addr) { onGui(guard, [announced, addr] { announced(addr); }); });

  base::Result<ready::previewProc> got = previewStart(env->Runner, std::move(onLine));
  if (!got) {
    Logf("texture page: {}", ready::redactPreview(got.error().message()));
    textures.preview.reset();
    setLine(textures.status, ready::kPageFailed);
    return;
  }
  pv->proc = *got;

  auto ended = [this, pv](const std::string& why) {  // GUI thread only
    if (textures.preview != pv) return;
    textures.preview.reset();
    pageLog(log, pv->url)("texture page: ended (" + why + ")");
    setLine(textures.status, pv->url.empty() ? ready::kPageFailed : "");
  };
  task([pv, guard, ended] {
    base::Status s = pv->proc.Wait ? pv->proc.Wait() : base::Status{};
    pv->end();
    onGui(guard, [ended, why = s ? std::string("exit 0") : s.error().message()] { ended(why); });
  });

  auto saved = [this, pv] {  // GUI thread only
    if (textures.preview != pv || !textures.saved) return;
    setLine(textures.saved, ready::texSavedText());
    if (cur == pOptions) {
      revealLines(options.scroll, {textures.status, textures.saved});
      askTextures();
    }
  };
  const fs::file_time_type since = ready::texSavedTime(pv->conf);
  const std::chrono::milliseconds period = previewPoll;
  task([pv, since, period, guard, saved] {
    ready::watchSaved(pv->conf, since, period, pv->stop, [guard, saved] { onGui(guard, saved); });
  });
}

std::function<void()> Wizard::stopTextures() {
  guiOnly();
  if (!textures.preview) return {};
  std::shared_ptr<ready::preview> pv = std::move(textures.preview);
  textures.preview.reset();
  pv->end();
  setLine(textures.status, "");

  ready::previewStop s;
  s.addr = pv->url;
  s.quit = previewQuit;
  s.proc = pv->proc;
  s.grace = previewGrace;
  s.log = pageLog(log, pv->url);
  base::Scope done = ready::stopPageAsync(std::move(s));
  ++textures.stopping;
  QPointer<QObject> guard(this);
  auto stopped = [this] { --textures.stopping; };  // GUI thread only
  task([done, guard, stopped] {
    done.wait();
    onGui(guard, stopped);
  });
  return [done] { done.wait(); };
}

ready::previewState Wizard::texState() const {
  return ready::previewStateOf(textures.preview.get(), textures.stopping > 0);
}

}  // namespace screens
