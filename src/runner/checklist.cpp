// The build's checklist of parts, moved along by every output line.
#include "runner/checklist.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "runner/grammar.h"
#include "runner/progress.h"
#include "runner/runner.h"

namespace runner {
namespace {

// Turns command events and output lines into the states of a list of parts. StartCommand makes a
// command's first part current, Feed then either moves to another stage or updates the current
// part's step, and EndCommand or Stop settles a part that still runs. They share `cur`, an index
// into Parts, and `cmd`, so StartCommand has to come before the Feed calls of its command.
// Snapshot and Fraction read the same parts for display.
constexpr size_t kSnapshotLines = 500;

// Text without leading digits gives 0, and a number too large for int, such as 99999999999, gives
// the largest int, which Fraction later caps at 100.
int number(std::string_view digits) {
  int n = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (r.ec == std::errc::result_out_of_range) return std::numeric_limits<int>::max();
  return n;
}

std::string text(const re2::StringPiece& s) { return std::string(s.data(), s.size()); }

std::shared_ptr<Part> newPart(std::string name, std::string group, int cmd) {
  auto p = std::make_shared<Part>();
  p->Name = std::move(name);
  p->Group = std::move(group);
  p->Pct = -1;
  p->cmd = cmd;
  return p;
}

}  // namespace

// A limit of 0 becomes 1, because push_back on a full ring needs a slot to overwrite.
RecentLines::RecentLines(std::vector<std::string> lines, std::size_t limit) : limit_(limit ? limit : 1) {
  // Cutting at the front leaves the oldest kept line in slot 0, where head_ starts: five lines
  // with limit 2 lose the first three.
  if (lines.size() > limit_) lines.erase(lines.begin(), lines.end() - long(limit_));
  slots_ = std::move(lines);
}

void RecentLines::push_back(std::string_view line) {
  if (slots_.size() < limit_) {
    slots_.emplace_back(line);
    return;
  }
  std::string& slot = slots_[head_];
  // The oldest line's string takes the new text in the room it has, unless
  // that room is far larger than needed (a long line once passed through).
  if (slot.capacity() > 2 * line.size() + 256)
    slot = std::string(line);
  else
    slot.assign(line);
  // The slot just written now holds the newest line and the next one the oldest; with three slots,
  // head_ goes 0, 1, 2, 0.
  if (++head_ == slots_.size()) head_ = 0;
}

void RecentLines::clear() {
  slots_.clear();
  head_ = 0;
}

RecentLines RecentLines::last(std::size_t n) const {
  RecentLines out(limit_);
  std::size_t from = size() > n ? size() - n : 0;
  out.slots_.reserve(size() - from);
  for (std::size_t i = from; i < size(); ++i) out.slots_.push_back((*this)[i]);
  return out;
}

bool operator==(const RecentLines& a, const RecentLines& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

bool operator==(const RecentLines& a, const std::vector<std::string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

Clock::duration Part::Took(Time now) const {
  if (Start == Time{}) return Clock::duration::zero();
  if (End != Time{}) return End - Start;
  return now - Start;
}

Checklist NewGroupedChecklist(const std::vector<std::vector<std::string>>& commands,
                              const std::vector<std::string>& groups) {
  Checklist c;
  for (size_t i = 0; i < commands.size(); ++i) {
    const auto& args = commands[i];
    // "plan" is a placeholder that Feed and stage test for by name: a plan line replaces it, and a
    // header that comes first renames it.
    std::string name = !args.empty() && args[0] == "package" ? "plan" : CommandName(args);
    c.Parts.push_back(newPart(std::move(name), i < groups.size() ? groups[i] : "", int(i)));
  }
  return c;
}

void Checklist::start(int index, Time t) {
  Part& p = *Parts[size_t(index)];
  p.State = PartRunning;
  p.Start = t;
  p.End = Time{};
  p.Step.clear();
  p.Count.clear();
  p.Pct = -1;
  cur = index;
}

void Checklist::finish(PartState state, Time t) {
  if (cur < 0 || size_t(cur) >= Parts.size()) return;
  Part& p = *Parts[size_t(cur)];
  // A part that has already ended keeps its result, so a Stop after EndCommand does not turn a
  // done part into a stopped one.
  if (p.State != PartRunning) return;
  p.State = state;
  p.End = t;
  p.Pct = -1;
}

void Checklist::add(std::string_view line) {
  if (cur < 0 || size_t(cur) >= Parts.size()) return;
  Part& p = *Parts[size_t(cur)];
  p.Lines.push_back(line);
  ++p.Seq;
}

void Checklist::StartCommand(int j, Time t) {
  cmd = j;
  for (size_t i = 0; i < Parts.size(); ++i) {
    if (Parts[i]->cmd == j) {
      start(int(i), t);
      return;
    }
  }
}

bool Checklist::stage(std::string_view name, Time t) {
  // This refers to the Part itself, not to its pointer's place in Parts, so it survives the insert
  // below moving the pointers.
  Part& curPart = *Parts[size_t(cur)];
  if (curPart.Name == name && curPart.State == PartRunning) return false;
  if (curPart.Name == "plan" && curPart.State == PartRunning) {
    curPart.Name = std::string(name);
    return true;
  }
  int target = -1;
  for (size_t i = size_t(cur) + 1; i < Parts.size() && Parts[i]->cmd == cmd; ++i) {
    if (Parts[i]->Name == name && Parts[i]->State == PartWaiting) {
      target = int(i);
      break;
    }
  }
  finish(PartDone, t);
  bool inserted = false;
  if (target < 0) {
    target = cur + 1;
    Parts.insert(Parts.begin() + target, newPart(std::string(name), curPart.Group, cmd));
    inserted = true;
  }
  // With the current part at 0 and the target at 3, waiting parts 1 and 2 are skipped; after an
  // insert nothing lies between the two.
  for (int i = cur + 1; i < target; ++i)
    if (Parts[size_t(i)]->State == PartWaiting) Parts[size_t(i)]->State = PartSkipped;
  start(target, t);
  return inserted;
}

void Checklist::replacePlan(const std::vector<std::string>& names) {
  if (names.empty()) return;
  const Part& old = *Parts[size_t(cur)];
  std::vector<std::shared_ptr<Part>> fresh;
  for (const auto& n : names) fresh.push_back(newPart(n, old.Group, old.cmd));
  Part& first = *fresh.front();
  // The first new part takes over the state, start time and log, and it lands at the same index,
  // so `cur` needs no change.
  first.State = old.State;
  first.Start = old.Start;
  first.Lines = old.Lines;
  first.Seq = old.Seq;
  // `old` may be destroyed here, so what is needed from it has been copied above.
  auto at = Parts.erase(Parts.begin() + cur);
  Parts.insert(at, fresh.begin(), fresh.end());
}

bool Checklist::Feed(std::string_view line, Time t) {
  using namespace grammar;
  if (cur < 0 || size_t(cur) >= Parts.size()) return false;
  const lineMatch m = match(line);
  if (m.shape == planShape && Parts[size_t(cur)]->Name == "plan") {
    // Added before the swap, since replacePlan copies the old part's log into the first new part.
    add(line);
    replacePlan(planSteps(m.group(1)));
    return true;
  }
  if (m.shape == headerShape) {
    // The stage changes first, so that the header line lands in the log of the stage it opens.
    bool changed = stage(m.group(3), t);
    add(line);
    return changed;
  }
  add(line);
  Part& p = *Parts[size_t(cur)];
  switch (m.shape) {
    case finishedShape: {
      // Only an empty label is filled, so the end of one step does not replace the label of
      // another that started later.
      if (p.Step.empty()) p.Step.assign(m.group(1));
      std::string_view tool = m.group(4);
      re2::StringPiece done, total;
      // A percentage's count takes precedence; without one, "tool [3/4]" gives "3/4". The search
      // for "[" spares most other lines the pattern.
      if (p.Pct < 0 && tool.find('[') != std::string_view::npos &&
          RE2::PartialMatch(re2::StringPiece(tool.data(), tool.size()), countBrackets(), &done, &total))
        p.Count = text(done) + "/" + text(total);
      break;
    }
    case percentShape:
      p.Step.assign(m.group(1));
      p.Pct = number(m.group(2));
      p.Count = std::string(m.group(3)) + "/" + std::string(m.group(4));
      break;
    case failedShape:
      break;  // the failure is the command's end to report, not a new step
    case startedShape:
      p.Step.assign(m.group(1));
      p.Pct = -1;
      p.Count.clear();
      break;
    default:
      break;  // ordinary output, or a shape only the progress record reads
  }
  return false;
}

void Checklist::EndCommand(const base::Status& result, bool cancelled, Time t) {
  if (cur < 0) return;
  // Cancelling is tested first, so a cancelled command that also reports an error counts as
  // stopped, not failed.
  PartState state = cancelled ? PartStopped : !result ? PartFailed : PartDone;
  finish(state, t);
  if (state != PartDone) return;
  for (auto& p : Parts)
    if (p->cmd == cmd && p->State == PartWaiting) p->State = PartSkipped;
}

void Checklist::Stop(Time t) {
  if (cur != -1) finish(PartStopped, t);
}

std::vector<Part> Checklist::Snapshot() const {
  std::vector<Part> out;
  out.reserve(Parts.size());
  for (const auto& p : Parts) {
    // The values are matched to Part's fields by position, so their order must follow the struct.
    out.push_back(Part{p->Name, p->Group, p->State, p->Step, p->Pct, p->Count, p->Start, p->End,
                       p->Lines.last(kSnapshotLines), p->Seq, p->cmd});
  }
  return out;
}

double Checklist::Fraction() {
  if (Parts.empty()) return floor;
  double sum = 0;
  for (const auto& p : Parts) {
    if (p->State == PartRunning && p->Pct > 0) sum += std::min(p->Pct, 100) / 100.0;
    if (p->State == PartDone || p->State == PartSkipped) sum += 1;
  }
  // The old floor wins when the list grows: with one of two parts done, 0.5 is returned; if a plan
  // then turns the other into four, the sum gives 1/5, but the answer stays 0.5.
  floor = std::max(floor, std::min(1.0, sum / double(Parts.size())));
  return floor;
}

}  // namespace runner
