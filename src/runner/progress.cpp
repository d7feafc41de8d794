// One command's progress, read from its output lines.
#include "runner/progress.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/text.h"
#include "runner/grammar.h"

namespace runner {
namespace {

// Digits matched by \d+; a value too large for an int saturates.
int number(std::string_view digits) {
  int n = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (r.ec == std::errc::result_out_of_range) return std::numeric_limits<int>::max();
  return n;
}


}  // namespace

std::vector<std::string> planSteps(std::string_view list) {
  std::vector<std::string> out;
  auto piece = [&](std::string_view p) {
    p = base::trim(p);
    if (auto cut = p.find(" ("); cut != std::string_view::npos) p = p.substr(0, cut);
    if (!p.empty()) out.emplace_back(p);
  };
  int depth = 0;
  size_t from = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    char c = list[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      piece(list.substr(from, i - from));
      from = i + 1;
    }
  }
  // The end closes the last piece whatever the depth, so unbalanced
  // parentheses lose no stage names.
  piece(list.substr(from));
  return out;
}

bool Progress::feed(std::string_view line) {
  using namespace grammar;
  const lineMatch m = match(line);
  switch (m.shape) {
    case planShape:
      Steps = planSteps(m.group(1));
      Total = int(Steps.size());
      return true;
    case headerShape:
      Index = number(m.group(1));
      Total = number(m.group(2));
      Stage.assign(m.group(3));
      Label.clear();
      StepElapsed.clear();
      Tool.clear();
      Pct = -1;
      return true;
    case finishedShape:
      if (Label.empty()) Label.assign(m.group(1));
      StepElapsed.assign(m.group(2));
      Tool.assign(m.group(4));
      return true;
    case percentShape:
      Label.assign(m.group(1));
      Pct = number(m.group(2));
      return true;
    case failedShape:
      Failed.assign(m.group(1));
      return true;
    case startedShape:
      Label.assign(m.group(1));
      Pct = -1;
      StepElapsed.clear();
      Tool.clear();
      return true;
    case bundleShape:
      Bundle = std::string(base::trim(m.group(1)));
      return true;
    case fullLogShape:
      Log = std::string(base::trim(m.group(1)));
      return true;
    default:
      return false;  // ordinary output changes nothing
  }
}

bool Progress::Feed(std::string_view line) {
  if (!feed(line)) return false;
  Fraction();
  return true;
}

double Progress::Fraction() {
  if (Total == 0 || Index == 0) return floor;
  double raw = double(Index) - 1;
  if (Pct > 0) raw += double(Pct) / 100;
  if (!Bundle.empty()) raw = Total;
  // A line may claim more than 100 % or a stage past the total; the bar
  // still never runs past full.
  double q = std::clamp(raw / double(Total), 0.0, 1.0);
  floor = std::max(floor, q);
  return floor;
}

}  // namespace runner
