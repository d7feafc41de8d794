// Starting the build command line through uv: to completion or streamed.
#include "runner/runner.h"

#include <fmt/format.h>

#include "base/credentials.h"
#include "base/files.h"
#include "base/text.h"
#include "model/qln.h"

namespace runner {
namespace {

// A failed run's standard error, reduced to what an error text can carry:
// its last line when that is short enough to be the summary, else all of it.
std::string stderrTail(std::string_view err) {
  std::string_view t = base::trim(err);
  auto nl = t.rfind('\n');
  if (nl != std::string_view::npos && t.size() - (nl + 1) <= 398) return std::string(t.substr(nl + 1));
  return std::string(t);
}

}  // namespace

Args Runner::Command(const Args& args) const {
  auto script = base::pathText(base::pathFrom(Game) / model::qln::Script(Slug));
  Args out{UV};
  for (auto& a : model::qln::UVArgs(script, args)) out.push_back(std::move(a));
  return out;
}

base::Command Runner::cmd(const Args& args) const {
  Args all = Command(args);
  base::Command c;
  c.program = base::pathFrom(all.front());
  c.args.assign(all.begin() + 1, all.end());
  c.dir = base::pathFrom(Game);
  c.env = Env;
  c.creationFlags = base::createNoWindow | base::createNewProcessGroup;
  return c;
}

base::Result<std::string> Runner::Output(const base::Scope& scope, const ErrorSink& sink, const Args& args,
                                         std::string* partial) const {
  // The process layer ends uv's whole tree when the scope ends first, so a
  // deadline bounds the call and leaves no orphan working on.
  base::Captured r = base::runCapture(cmd(args), scope, sink);
  if (r.outputCut && sink)
    sink(fmt::format("runner: {} exited but a process it started kept its output open; stopped reading\n",
                     Display(Slug, args)));
  if (r.status) return std::move(r.out);
  if (partial) *partial = std::move(r.out);
  const base::Error& cause = r.status.error();
  // Its standard error may name an address (a package index) with credentials in it.
  return base::fail(base::Error(
      base::redactCredentials(fmt::format("{}: {}: {}", Display(Slug, args), cause.message(), stderrTail(r.err))),
      cause));
}

base::Result<Proc> Runner::start(const base::Scope& scope, const std::vector<std::string>& extra, LineFunc onLine,
                                 bool holdStdin, const Args& args) const {
  base::Command c = cmd(args);
  c.env->insert(c.env->end(), extra.begin(), extra.end());
  base::Io io;
  io.merge = true;
  io.holdStdin = holdStdin;
  io.lines = onLine ? base::ByteSink(std::move(onLine)) : base::ByteSink([](std::string_view) {});
  auto p = base::Process::start(c, std::move(io), scope);
  if (!p) return base::fail(p.error());
  return Proc(std::move(*p));
}

base::Result<Proc> Runner::Start(const base::Scope& scope, const std::vector<std::string>& extra, LineFunc onLine,
                                 const Args& args) const {
  return start(scope, extra, std::move(onLine), false, args);
}

base::Result<Proc> Runner::StartHeld(const base::Scope& scope, const std::vector<std::string>& extra,
                                     LineFunc onLine, const Args& args) const {
  return start(scope, extra, std::move(onLine), true, args);
}

base::Status Proc::Wait() const { return cmd_.wait(); }
base::Status Proc::Cancel() const { return cmd_.kill(); }
base::Status Proc::Kill() const { return cmd_.kill(); }
bool Proc::OutputCut() const { return cmd_.outputCut(); }
std::int64_t Proc::Pid() const { return cmd_.pid(); }

}  // namespace runner
