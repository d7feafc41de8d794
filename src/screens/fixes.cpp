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
#include "screens/wizard.h"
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

QWidget* Wizard::actionButton(const std::string& kind, const std::string& command) {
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
        if (checking || fixes.busy.count("clt")) return;
        fixes.busy.insert("clt");
        if (auto st = fixes.installTools(); !st) Logf("xcode-select --install: {}", st.error().message());
        checks.sink->note("Apple's installer is open; this page checks again when it finishes.");
        auto have = fixes.haveTools;
        auto pause = fixes.pause;
        QPointer<QObject> guard(this);
        async([have, pause, guard, this] {
          if (ready::pollFor(have, pause) == ready::pollEnd::stopped) return;
          onGui(guard, [this] {
            fixes.busy.erase("clt");
            afterFix();
          });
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
        if (checking) return;
        if (auto st = fixes.terminal("sudo \"$@\"", args); !st) errorBox(st.error());
      });
      break;
  }
  b->setObjectName("fixButton");
  return b;
}

void Wizard::installHomebrew() {
  if (checking || fixes.busy.count("homebrew")) return;
  fixes.busy.insert("homebrew");
  auto script = fixes.homebrewScript;
  auto open = fixes.openTerminal;
  auto brewPath = fixes.brewPath;
  auto pause = fixes.pause;
  auto sink = checks.sink;
  fetch::Pins pins = opt.Pins;
  fs::path dir = root;
  QPointer<QObject> guard(this);
  async([script, open, brewPath, pause, sink, pins, dir, guard, this] {
    base::Status st;
    if (auto wrapper = script(pins, dir); !wrapper)
      st = base::fail(wrapper.error());
    else
      st = open(*wrapper);
    if (!st) {
      onGui(guard, [this, err = st.error()] {
        fixes.busy.erase("homebrew");
        errorBox(err);
      });
      return;
    }
    sink->note("Homebrew's installer is open in Terminal; this page checks again when it finishes.");
    if (ready::pollFor([brewPath] { return !brewPath().empty(); }, pause) == ready::pollEnd::stopped) return;
    onGui(guard, [this] {
      fixes.busy.erase("homebrew");
      afterFix();
    });
  });
}

void Wizard::runBrew(const std::string& command) {
  if (checking || fixes.busy.count("brew")) return;
  auto words = ready::brewWords(command);
  if (!words) return;
  const std::string brew = fixes.brewPath();
  // brew holds the check run's flag, so Next and Retry wait for it.
  checking = true;
  fixes.busy.insert("brew");
  refreshNav();
  auto run = fixes.brew;
  auto sink = checks.sink;
  std::vector<std::string> args(words->begin() + 1, words->end());
  QPointer<QObject> guard(this);
  async([run, sink, brew, args, command, guard, this] {
    sink->note("$ " + command);
    auto out = ready::LogWriter([sink](const std::string& line) { sink->note(line); });
    base::Status st = run(brew, args, out->sink());
    out->Flush();
    if (!st) sink->note("brew: " + st.error().message());
    onGui(guard, [this] {
      checking = false;
      fixes.busy.erase("brew");
      afterFix();
    });
  });
}

void Wizard::afterFix() {
  // A check run would touch the clone and the tools the build is using.
  if (building) {
    QPointer<QObject> guard(this);
    fixes.later(buildWaitMs, [guard, this] {
      if (guard) afterFix();
    });
    return;
  }
  runChecks();
}

}  // namespace screens
