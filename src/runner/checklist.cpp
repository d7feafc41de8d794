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

constexpr size_t kPartLines = 2000;
constexpr size_t kSnapshotLines = 500;

int number(const re2::StringPiece& digits) {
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
  if (p.State != PartRunning) return;
  p.State = state;
  p.End = t;
  p.Pct = -1;
}

void Checklist::add(std::string_view line) {
  if (cur < 0 || size_t(cur) >= Parts.size()) return;
  Part& p = *Parts[size_t(cur)];
  p.Lines.emplace_back(line);
  if (p.Lines.size() > kPartLines) p.Lines.erase(p.Lines.begin(), p.Lines.end() - kPartLines);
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
  first.State = old.State;
  first.Start = old.Start;
  first.Lines = old.Lines;
  first.Seq = old.Seq;
  auto at = Parts.erase(Parts.begin() + cur);
  Parts.insert(at, fresh.begin(), fresh.end());
}

bool Checklist::Feed(std::string_view line, Time t) {
  if (cur < 0 || size_t(cur) >= Parts.size()) return false;
  re2::StringPiece in(line.data(), line.size()), a, b, c, d;
  if (Parts[size_t(cur)]->Name == "plan" && RE2::PartialMatch(in, grammar::plan(), &a)) {
    add(line);
    replacePlan(planSteps(std::string_view(a.data(), a.size())));
    return true;
  }
  if (RE2::PartialMatch(in, grammar::header(), &a, &b, &c)) {
    bool changed = stage(std::string_view(c.data(), c.size()), t);
    add(line);
    return changed;
  }
  add(line);
  Part& p = *Parts[size_t(cur)];
  if (RE2::PartialMatch(in, grammar::finished(), &a, &b, &c, &d)) {
    if (p.Step.empty()) p.Step = text(a);
    re2::StringPiece done, total;
    if (RE2::PartialMatch(d, grammar::countBrackets(), &done, &total) && p.Pct < 0)
      p.Count = text(done) + "/" + text(total);
  } else if (RE2::PartialMatch(in, grammar::percent(), &a, &b)) {
    p.Step = text(a);
    p.Pct = number(b);
    re2::StringPiece done, total;
    if (RE2::PartialMatch(in, grammar::countParens(), &done, &total)) p.Count = text(done) + "/" + text(total);
  } else if (RE2::PartialMatch(in, grammar::failed())) {
    // The failure is the command's end to report, not a new step.
  } else if (RE2::PartialMatch(in, grammar::started(), &a)) {
    p.Step = text(a);
    p.Pct = -1;
    p.Count.clear();
  }
  return false;
}

void Checklist::EndCommand(const base::Status& result, bool cancelled, Time t) {
  if (cur < 0) return;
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
    const auto& lines = p->Lines;
    size_t from = lines.size() > kSnapshotLines ? lines.size() - kSnapshotLines : 0;
    out.push_back(Part{p->Name, p->Group, p->State, p->Step, p->Pct, p->Count, p->Start, p->End,
                       std::vector<std::string>(lines.begin() + long(from), lines.end()), p->Seq, p->cmd});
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
  floor = std::max(floor, std::min(1.0, sum / double(Parts.size())));
  return floor;
}

}  // namespace runner
