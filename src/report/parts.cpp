// The words of a build's parts: status lines, the overall line, part keys.
#include "report/parts.h"

#include <fmt/format.h>

#include <cmath>

#include "base/text.h"
#include "report/failure.h"

namespace report {

namespace {

// Words the state of a build's parts and gives each part a key. partStatus describes one part and
// overallText the whole list, both joining their pieces with this dot. partKeys derives the keys
// from the list, and carryPlan compares an old and a new key list to move an open flag when
// another part takes the plan's position.
constexpr const char* dot = " \u00b7 ";

std::string clock(const runner::Part& p, runner::Time now) {
  return fmtClock(std::chrono::duration_cast<std::chrono::nanoseconds>(p.Took(now)));
}

}  // namespace

std::string partStatus(bool ended, runner::Time now, const runner::Part& p) {
  switch (p.State) {
    case runner::PartRunning: {
      std::vector<std::string> pieces;
      if (!p.Step.empty()) pieces.push_back(p.Step);
      // A percentage of 0 still shows; below 0 the count takes its place, if there is one.
      if (p.Pct >= 0)
        pieces.push_back(fmt::format("{}%", p.Pct));
      else if (!p.Count.empty())
        pieces.push_back("[" + p.Count + "]");
      pieces.push_back(clock(p, now));
      return base::join(pieces, dot);
    }
    case runner::PartDone: return std::string("done") + dot + clock(p, now);
    case runner::PartFailed: return std::string("failed") + dot + clock(p, now);
    case runner::PartStopped: return std::string("stopped") + dot + clock(p, now);
    case runner::PartSkipped: return "not needed";
    case runner::PartWaiting: break;
  }
  return ended ? "not run" : "waiting";
}

std::string overallText(const std::vector<runner::Part>& parts, std::chrono::nanoseconds elapsed, double fraction) {
  int current = -1;
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i].State == runner::PartRunning) {
      current = int(i);
      break;
    }
  // With nothing running, the last part that ended counts: done, skipped, waiting gives "Part 1 of
  // 3".
  if (current < 0)
    for (size_t i = parts.size(); i-- > 0;) {
      auto s = parts[i].State;
      if (s == runner::PartDone || s == runner::PartFailed || s == runner::PartStopped) {
        current = int(i);
        break;
      }
    }
  std::vector<std::string> pieces;
  if (current >= 0) pieces.push_back(fmt::format("Part {} of {}", current + 1, parts.size()));
  // A whole percent that the fraction reached: 0.29 shows 29, not the 28
  // that its nearest double times 100 would cut to.
  int pct = int(std::floor(fraction * 100 + 1e-9));
  // Below one percent the piece is left out: 0.004 floors to 0.
  if (pct > 0) pieces.push_back(fmt::format("{}%", pct));
  pieces.push_back(fmtClock(elapsed) + " in all");
  return base::join(pieces, dot);
}

std::vector<std::string> partKeys(const std::vector<runner::Part>& parts) {
  std::vector<std::string> keys;
  keys.reserve(parts.size());
  std::map<std::string, int> seen;
  for (const auto& p : parts) {
    // With cmd 2, group g and name n the keys are "2:g/n", then "2.1:g/n"; the number sits in
    // front, so a repeated plan still ends in "/plan".
    std::string key = fmt::format("{}:{}/{}", p.cmd, p.Group, p.Name);
    // A stage list that names one stage twice still gives two keys.
    if (int n = seen[key]++; n > 0) key = fmt::format("{}.{}:{}/{}", p.cmd, n, p.Group, p.Name);
    keys.push_back(std::move(key));
  }
  return keys;
}

bool isPlanKey(const std::string& key) { return key.ends_with("/plan"); }

void carryPlan(std::map<std::string, bool>& open, const std::vector<std::string>& oldKeys,
               const std::vector<std::string>& newKeys) {
  size_t i = 0;
  while (i < oldKeys.size() && !isPlanKey(oldKeys[i])) ++i;
  // Goes on only when the first plan's index now holds a part that is not a plan.
  if (i == oldKeys.size() || i >= newKeys.size() || isPlanKey(newKeys[i])) return;
  auto it = open.find(oldKeys[i]);
  if (it == open.end()) return;
  // A closed plan writes nothing, so an entry the new key already has stays as it is.
  if (it->second) open[newKeys[i]] = true;
  open.erase(oldKeys[i]);
}

}  // namespace report
