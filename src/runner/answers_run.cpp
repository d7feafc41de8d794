// The JSON requests to the build command line.
#include "model/qln.h"
#include "runner/runner.h"

namespace runner {

base::Result<::runner::Doctor> Runner::Doctor(const base::Scope& scope, const ErrorSink& sink) const {
  std::string partial;
  auto out = Output(scope, sink, model::qln::Doctor(), &partial);
  if (out) return ParseDoctor(*out);
  // The doctor exits non-zero when it finds problems, and still prints its
  // document; a failed start or an ended scope has no answer to read.
  if (base::as<base::ExitStatus>(out.error()) && !scope.done()) {
    if (auto d = ParseDoctor(partial)) return d;
  }
  return base::fail(out.error());
}

base::Result<::runner::Plan> Runner::Plan(const base::Scope& scope, const ErrorSink& sink, const Args& args) const {
  auto out = Output(scope, sink, args);
  if (!out) return base::fail(out.error());
  return ParsePlan(*out);
}

base::Result<::runner::Font> Runner::Font(const base::Scope& scope, const ErrorSink& sink) const {
  auto out = Output(scope, sink, model::qln::Font());
  if (!out) return base::fail(out.error());
  return ParseFont(*out);
}

base::Result<int64_t> Runner::Clean(const base::Scope& scope, const ErrorSink& sink) const {
  auto out = Output(scope, sink, model::qln::Clean());
  if (!out) return base::fail(out.error());
  return ParseClean(*out);
}

}  // namespace runner
