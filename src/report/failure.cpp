// Where a build stopped: the failure record, the excerpt and the clock.
#include "report/failure.h"

#include <fmt/format.h>

#include <set>

#include "base/scope.h"
#include "base/text.h"
#include "runner/grammar.h"

namespace report {

std::string buildFailure::Error() const {
  std::string cause = Err ? Err->message() : std::string();
  if (Cmd.empty()) return cause;
  return Cmd + ": " + cause;
}

base::Error buildFailure::asError() const {
  std::string text = Error();
  if (Err) return base::Error::typed(*this, std::move(text), *Err);
  return base::Error::typed(*this, std::move(text));
}

const buildFailure* failureIn(const base::Error& err) { return base::as<buildFailure>(err); }

buildFailure failure(const runner::Progress& prog, std::string cmd, base::Error err,
                     std::vector<std::string> tail) {
  buildFailure f;
  f.Step = failedStep(prog);
  f.Label = failedLabel(prog);
  f.Tail = std::move(tail);
  f.Stage = prog.Stage;
  f.Cmd = std::move(cmd);
  f.Err = std::move(err);
  f.Log = prog.Log;
  return f;
}

std::optional<buildFailure> lastFailure(bool building, const std::optional<base::Error>& buildErr,
                                        const std::optional<runner::Progress>& prog,
                                        const std::vector<std::string>& tail) {
  if (building || !buildErr || base::is(*buildErr, base::errCanceled)) return std::nullopt;
  if (const buildFailure* f = failureIn(*buildErr)) return *f;
  buildFailure f;
  f.Step = "Getting ready";
  f.Err = *buildErr;
  f.Tail = tail;
  if (prog) {
    f.Step = failedStep(*prog);
    f.Stage = prog->Stage;
    f.Label = failedLabel(*prog);
  }
  return f;
}

std::string failedStep(const runner::Progress& p) {
  if (!p.Failed.empty()) return p.Failed;
  if (!p.Stage.empty() && !p.Label.empty() && !base::startsWith(p.Label, p.Stage + ":"))
    return p.Stage + ": " + p.Label;
  if (!p.Label.empty()) return p.Label;
  if (!p.Stage.empty()) return p.Stage;
  return "Getting ready";
}

std::string failedLabel(const runner::Progress& p) { return p.Failed.empty() ? p.Label : p.Failed; }

namespace {
// Compiled as the program starts, so a broken pattern stops it at once.
const runner::linePattern reErrorLine{R"((^|[\s:])(fatal )?error:|^\s*FAILED: )"};

constexpr std::string_view tracebackHeader = "Traceback (most recent call last):";
constexpr std::size_t tracebackKeep = 40;
constexpr std::size_t lastKeep = 12;
constexpr std::size_t errorKeep = 20;
constexpr std::size_t lineLimit = 200;

bool isLead(unsigned char c) { return (c & 0xC0) != 0x80; }

using redactFn = std::function<std::string(std::string_view)>;

std::string finish(std::string_view line, const redactFn& redact) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
  line = line.substr(0, end);
  return cut(redact ? redact(line) : std::string(line), lineLimit);
}
}  // namespace

const RE2& errorLineRE() { return reErrorLine; }

std::string cut(std::string_view s, std::size_t limit) {
  // Count code points by their lead bytes; a cut there never splits one.
  std::size_t count = 0;
  for (unsigned char c : s)
    if (isLead(c)) ++count;
  if (count <= limit) return std::string(s);
  std::size_t keep = limit == 0 ? 0 : limit - 1;
  std::size_t seen = 0, at = 0;
  for (; at < s.size(); ++at) {
    if (isLead(static_cast<unsigned char>(s[at]))) {
      if (seen == keep) break;
      ++seen;
    }
  }
  return std::string(s.substr(0, at)) + "\u2026";
}

std::vector<std::string> failureExcerpt(const std::vector<std::string>& lines, const redactFn& redact) {
  std::vector<std::string> out;
  std::size_t header = lines.size();
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (base::trim(lines[i]) == tracebackHeader) {
      header = i;
      break;
    }
  }
  if (header < lines.size()) {
    std::size_t n = lines.size() - header;
    out.push_back(finish(lines[header], redact));
    std::size_t from = n > tracebackKeep ? lines.size() - (tracebackKeep - 1) : header + 1;
    for (std::size_t i = from; i < lines.size(); ++i) out.push_back(finish(lines[i], redact));
    return out;
  }

  std::vector<std::size_t> last;
  for (std::size_t i = lines.size(); i-- > 0 && last.size() < lastKeep;)
    if (!base::trim(lines[i]).empty()) last.push_back(i);
  std::set<std::string_view> seen;
  for (std::size_t i : last) seen.insert(base::trim(lines[i]));

  for (const std::string& line : lines) {
    if (out.size() >= errorKeep) break;
    std::string_view t = base::trim(line);
    if (seen.contains(t) || !RE2::PartialMatch(line, reErrorLine)) continue;
    seen.insert(t);
    out.push_back(finish(line, redact));
  }
  for (auto it = last.rbegin(); it != last.rend(); ++it) out.push_back(finish(lines[*it], redact));
  return out;
}

std::string fmtClock(std::chrono::nanoseconds d) {
  long long s = d.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::seconds>(d).count();
  if (s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
  return fmt::format("{}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
}

}  // namespace report
