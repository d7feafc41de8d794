// The developer config query: a checkout's own game config.
#include "gamecfg/gamecfg.h"
#include "model/qln.h"
#include "runner/runner.h"

namespace runner {

base::Result<gamecfg::Config> Runner::DevConfig(const base::Scope& scope, const ErrorSink& sink) const {
  auto out = Output(scope, sink, model::qln::DevConfig());
  if (!out) return base::fail(out.error());
  auto doc = FirstDocument(*out);
  if (!doc) return base::fail(doc.error());
  return gamecfg::Parse(*doc);
}

}  // namespace runner
