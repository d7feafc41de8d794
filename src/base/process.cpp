// The parts of the child-process layer that are the same on every host.
#include "base/process.h"

#include <mutex>
#include <unordered_map>

#include "base/text.h"

namespace base {

const Error errNotFound("executable file not found in PATH");
const Error errProcessDone("process already finished");

std::vector<std::string> dedupEnv(const std::vector<std::string>& env, bool foldCase) {
  auto nameOf = [&](const std::string& e) {
    // A leading "=" belongs to the name (Windows keeps "=C:=C:\dir" entries).
    std::size_t eq = e.find('=', e.empty() ? 0 : 1);
    std::string n = e.substr(0, eq);
    return foldCase ? toLowerASCII(n) : n;
  };
  std::unordered_map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < env.size(); ++i) last[nameOf(env[i])] = i;
  std::vector<std::string> out;
  out.reserve(last.size());
  for (std::size_t i = 0; i < env.size(); ++i)
    if (last[nameOf(env[i])] == i) out.push_back(env[i]);
  return out;
}

Captured runCapture(const Command& cmd, const Scope& scope, ByteSink errSink) {
  // Both buffers are filled on the reader threads and read only after
  // wait(), which comes after those threads have ended.
  auto out = std::make_shared<std::string>();
  auto err = std::make_shared<std::string>();
  Io io;
  io.out = [out](std::string_view b) { out->append(b); };
  io.err = [err, errSink](std::string_view b) {
    err->append(b);
    if (errSink) errSink(b);
  };
  Captured c;
  auto p = Process::start(cmd, std::move(io), scope);
  if (!p) {
    c.status = std::unexpected(p.error());
    return c;
  }
  c.status = p->wait();
  c.out = std::move(*out);
  c.err = std::move(*err);
  c.outputCut = p->outputCut();
  return c;
}

}  // namespace base
