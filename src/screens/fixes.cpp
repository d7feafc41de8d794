// The fix actions' buttons and what a tap starts: Apple's installer and its
// wait, Homebrew's installer in Terminal and its wait, a brew install into
// the checks log, a package command in a terminal window; each road ends
// with a new check run once no build runs.
#include "screens/fixes.h"

#include <QPushButton>

#include "base/files.h"
#include "kit/logpane.h"
#include "kit/pathlabel.h"
#include "kit/wrapbutton.h"
#include "ready/fixes.h"
#include "ready/lines.h"
#include "repo/git.h"
#include "screens/checks.h"
#include "termlaunch/termlaunch.h"

namespace screens {

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// How long to look again whether a build has ended before a fix's check run.
constexpr int buildWaitMs = 1000;

}  // namespace

fixesView::fixesView() {
  haveTools = [] { return repo::HaveDeveloperTools(); };
  installTools = [] { return repo::InstallDeveloperTools(); };
  brewPath = [] { return ready::BrewPath(); };
  homebrewScript = [](const fetch::Pins& pins, const std::filesystem::path& root) {
    return ready::HomebrewScript(base::Scope(), pins, root);
  };
  openTerminal = [](const std::filesystem::path& wrapper) -> base::Status {
    auto open = base::lookPath("open");
    if (!open) return base::fail(open.error());
    base::Command c;
    c.program = *open;
    c.args = {"-a", "Terminal", base::pathText(wrapper)};
    return base::runCapture(c, base::Scope()).status;
  };
  brew = [](const std::filesystem::path& program, const std::vector<std::string>& args,
            base::ByteSink out) -> base::Status {
    base::Command c;
    c.program = program;
    c.args = args;
    c.env = ready::brewEnv();
    base::Io io;
    io.out = out;
    io.err = out;
    auto p = base::Process::start(c, io, base::Scope());
    if (!p) return base::fail(p.error());
    return p->wait();
  };
  terminal = [](std::string_view command, const std::vector<std::string>& args) {
    return termlaunch::Open(command, args);
  };
  pause = [s = stop] { return !s.waitFor(ready::pollEvery); };
  later = [](int ms, std::function<void()> fn) { uiAfter(ms, std::move(fn)); };
}

fixesView::~fixesView() { stop.cancel(); }

QWidget* checksPageView::actionButton(const std::string& kind, const std::string& command) {
  ready::fixPlan plan = ready::planFix({kind, command}, !fixes.brewPath().empty());
  // A button reads "&" as a shortcut mark; the command's own must show as it is.
  const QString label = qs(plan.label).replace('&', "&&");
  QPushButton* b = nullptr;
  switch (plan.kind) {
    case ready::fixKind::text: {
      // Nothing runs it for the player: the command, to copy.
      auto* l = new pathLabel({.mono = true, .blanksOnly = true});
      l->SetText(qs(plan.label));
      l->setObjectName("fixText");
      return l;
    }
    case ready::fixKind::tools:
      b = wrapButton(label, stockIcon("download", "foreground"), [this] {
        if (w.checking || fixes.busy.count("clt")) return;
        fixes.busy.insert("clt");
        if (auto st = fixes.installTools(); !st) w.Logf("xcode-select --install: {}", st.error().message());
        sink->note("Apple's installer is open; this page checks again when it finishes.");
        auto have = fixes.haveTools;
        auto pause = fixes.pause;
        ticket t = asks.take(askTools);
        auto ended = [this] {  // GUI thread only
          fixes.busy.erase("clt");
          afterFix();
        };
        w.async([have, pause, t, ended] {
          if (ready::pollFor(have, pause) == ready::pollEnd::stopped) return;
          t.answer(ended);
        });
      });
      break;
    case ready::fixKind::homebrew:
      b = wrapButton(label, stockIcon("download", "foreground"), [this] { installHomebrew(); });
      break;
    case ready::fixKind::brew:
      b = wrapButton(label, stockIcon("download", "foreground"), [this, command] { runBrew(command); });
      break;
    case ready::fixKind::sudo:
      // The package manager and its words reach the terminal as separate
      // arguments of a fixed script, never as shell text of their own.
      b = wrapButton(label, strokeIcon{}, [this, args = plan.args] {
        if (w.checking) return;
        if (auto st = fixes.terminal("sudo \"$@\"", args); !st) w.errorBox(st.error());
      });
      break;
  }
  b->setObjectName("fixButton");
  return b;
}

void checksPageView::installHomebrew() {
  guiOnly();
  if (w.checking || fixes.busy.count("homebrew")) return;
  fixes.busy.insert("homebrew");
  auto script = fixes.homebrewScript;
  auto open = fixes.openTerminal;
  auto brewPath = fixes.brewPath;
  auto pause = fixes.pause;
  auto s = sink;
  fetch::Pins pins = w.opt.Pins;
  std::filesystem::path dir = w.root;
  ticket t = asks.take(askHomebrew);
  // GUI thread only: each runs through the fix's ticket.
  auto failed = [this](const base::Error& err) {
    fixes.busy.erase("homebrew");
    w.errorBox(err);
  };
  auto ended = [this] {
    fixes.busy.erase("homebrew");
    afterFix();
  };
  w.async([script, open, brewPath, pause, s, pins, dir, t, failed, ended] {
    base::Status st;
    if (auto wrapper = script(pins, dir); !wrapper)
      st = base::fail(wrapper.error());
    else
      st = open(*wrapper);
    if (!st) {
      t.answer([failed, err = st.error()] { failed(err); });
      return;
    }
    s->note("Homebrew's installer is open in Terminal; this page checks again when it finishes.");
    if (ready::pollFor([brewPath] { return !brewPath().empty(); }, pause) == ready::pollEnd::stopped) return;
    t.answer(ended);
  });
}

void checksPageView::runBrew(const std::string& command) {
  guiOnly();
  if (w.checking || fixes.busy.count("brew")) return;
  auto words = ready::brewWords(command);
  if (!words) return;
  const std::string brew = fixes.brewPath();
  // brew holds the check run's flag, so Next and Retry wait for it.
  w.checking = true;
  fixes.busy.insert("brew");
  w.refreshNav();
  auto run = fixes.brew;
  auto s = sink;
  std::vector<std::string> args(words->begin() + 1, words->end());
  ticket t = asks.take(askBrew);
  auto ended = [this] {  // GUI thread only
    w.checking = false;
    fixes.busy.erase("brew");
    afterFix();
  };
  w.async([run, s, brew, args, command, t, ended] {
    s->note("$ " + command);
    auto out = ready::LogWriter([s](const std::string& line) { s->note(line); });
    base::Status st = run(brew, args, out->sink());
    out->Flush();
    if (!st) s->note("brew: " + st.error().message());
    t.answer(ended);
  });
}

void checksPageView::afterFix() {
  guiOnly();
  // A check run would touch the clone and the tools the build is using.
  if (w.building) {
    ticket t = asks.take(askBuildWait);
    fixes.later(buildWaitMs, [t, this] {
      if (t.current()) afterFix();
    });
    return;
  }
  runChecks();
}

}  // namespace screens
