// Child processes on POSIX (work in progress: start is not wired yet).
#include "base/process.h"

namespace base {

const Error errNotFound("executable file not found in PATH");
const Error errProcessDone("process already finished");

struct Process::State {};

Result<Process> Process::start(const Command&, Io, const Scope&) { return fail("process start: not built yet"); }
std::int64_t Process::pid() const { return 0; }
Status Process::wait() const { return fail("not started"); }
bool Process::waitFor(std::chrono::milliseconds) const { return true; }
bool Process::finished() const { return true; }
Status Process::kill() const { return fail(errProcessDone); }
bool Process::outputCut() const { return false; }
Captured runCapture(const Command&, const Scope&, ByteSink) { return {{}, {}, fail("process start: not built yet")}; }
Result<std::filesystem::path> lookPath(std::string_view, std::string_view) { return fail(errNotFound); }
Result<std::filesystem::path> lookPath(std::string_view name) { return lookPath(name, ""); }
std::vector<std::string> processEnvironment() { return {}; }
std::vector<std::string> dedupEnv(const std::vector<std::string>& env, bool) { return env; }

}  // namespace base
