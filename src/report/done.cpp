// The Done page without widgets.
#include "report/done.h"

#include <fmt/format.h>

#include <system_error>

#include "base/files.h"
#include "base/text.h"
#include "runner/grammar.h"
#include "ready/errors.h"
#include "ready/plans.h"
#include "report/build.h"

namespace report {

namespace fs = std::filesystem;

namespace {

std::string lookUp(const targetTable& t, const std::string& target) {
  auto it = t.find(target);
  return it == t.end() ? target : it->second;
}

bool stopped(const std::optional<base::Error>& err) { return err && base::is(*err, errCanceled); }

}  // namespace

doneText doneTexts(const doneInputs& in) {
  doneText t;
  std::vector<const targetResult*> ready;
  for (const targetResult& r : in.shown)
    if (!r.Err) ready.push_back(&r);

  t.title = !in.buildErr && !ready.empty() ? "Done" : "The build stopped";
  if (!ready.empty() && in.buildErr) {
    t.endsHead = endsHeadText;
    for (const targetResult& r : in.shown) t.ends.push_back(platformEnd(lookUp(in.names, r.Target), r.Err));
  }

  for (const targetResult* r : ready) {
    doneCard c;
    c.target = r->Target;
    c.bundle = r->Bundle;
    c.patch = ready::isPatch(r->Bundle);
    c.title = in.shown.size() == 1 ? "Your build is ready."
                                   : fmt::format("The {} build is ready.", lookUp(in.names, r->Target));
    c.install = r->Target == "windows";
    if (auto d = in.data.find(r->Target); d != in.data.end() && !d->second.empty())
      c.saves = fmt::format("Saves and settings live in {} on the computer you install it on.", d->second);
    if (in.update && c.patch && in.shown.size() == 1) {
      t.title = "The update is ready";
      t.updateCard = true;
    }
    t.cards.push_back(std::move(c));
  }
  t.disk = !ready.empty();

  if (in.buildErr || ready.empty()) {
    if (stopped(in.buildErr)) {
      t.stop = doneStop::canceled;
      t.stopHead = canceledText;
    } else {
      t.stop = doneStop::failed;
      buildFailure f;
      if (auto last = lastFailure(false, in.buildErr, in.prog, in.tail)) {
        f = std::move(*last);
      } else {
        f.Step = "Getting ready";
        f.Tail = in.tail;
      }
      t.stopHead = fmt::format("The build stopped at \u201c{}\u201d", f.Step);
      if (!in.partsSay) t.said = failureExcerpt(f.Tail);
      t.refused = runner::grammar::refusedCode(f.Tail);
      if (t.refused == "disk") t.diskNote = diskText;
    }
  }
  t.notice = closingNotice(in.game);
  return t;
}

std::array<std::string, 3> closingNotice(std::string_view game) {
  return {"For your own computers only.", fmt::format("The bundle holds your own copy of {} and code made from it.", game),
          "Never share, upload or publish it."};
}

bool failedPartSays(const std::vector<runner::Part>& parts) {
  for (const runner::Part& p : parts)
    if (p.State == runner::PartFailed && !p.Lines.empty()) return true;
  return false;
}

base::Result<fs::path> setupIn(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return base::fail(fmt::format("list {}: {}", base::pathText(dir), ec.message()));
  std::vector<fs::path> found;
  for (const fs::directory_entry& e : it) {
    std::error_code fe;
    if (!e.is_regular_file(fe)) continue;
    if (base::endsWith(base::toLowerASCII(base::pathText(e.path().filename())), "-setup.exe"))
      found.push_back(dir / e.path().filename());
  }
  if (found.size() != 1)
    return base::fail(
        fmt::format("the bundle {} has {} setup programs, not one", base::pathText(dir), found.size()));
  return found.front();
}

bool within(const fs::path& p, const fs::path& dir) {
  auto a = p.begin(), b = dir.begin();
  if (dir.empty()) return false;
  for (; b != dir.end(); ++a, ++b) {
    // A trailing separator leaves one empty last component.
    if (b->empty() && std::next(b) == dir.end()) break;
    if (a == p.end() || *a != *b) return false;
  }
  for (; a != p.end(); ++a)
    if (!a->empty()) return true;
  return false;
}

base::Result<fs::path> installProgram(std::string_view target, const fs::path& bundle, const fs::path& out,
                                      std::string_view host) {
  if (target != "windows")
    return base::fail(ready::playerError::make("The wizard installs only a Windows build on this computer."));
  if (host != "windows")
    return base::fail(ready::playerError::make(
        "Install now runs the Windows setup program, so it works only on a Windows PC. Copy the bundle's folder "
        "to the Windows PC and run the setup program in it there."));
  fs::path program;
  if (ready::isPatch(base::pathText(bundle))) {
    program = bundle / "apply.exe";
  } else {
    auto setup = setupIn(bundle);
    if (!setup) return base::fail(setup.error());
    program = *setup;
  }
  std::error_code ec;
  fs::path real = fs::weakly_canonical(program, ec);
  if (ec) return base::fail(fmt::format("resolve {}: {}", base::pathText(program), ec.message()));
  fs::path root = fs::weakly_canonical(out, ec);
  if (ec) return base::fail(fmt::format("resolve {}: {}", base::pathText(out), ec.message()));
  if (!within(real, root))
    return base::fail(ready::playerError::make(
        fmt::format("The wizard starts only a program inside your output folder {}, and {} is not there.",
                    base::pathText(root), base::pathText(real))));
  if (!fs::is_regular_file(real, ec))
    return base::fail(ready::playerError::make(
        fmt::format("{} is not a program file, so the wizard does not start it.", base::pathText(real))));
  return real;
}

}  // namespace report
