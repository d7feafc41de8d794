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

std::string_view view(const re2::StringPiece& s) { return {s.data(), s.size()}; }
re2::StringPiece piece(std::string_view s) { return {s.data(), s.size()}; }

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
  auto in = piece(line);
  re2::StringPiece a, b, c, d;
  if (RE2::PartialMatch(in, grammar::plan(), &a)) {
    Steps = planSteps(view(a));
    Total = int(Steps.size());
    return true;
  }
  if (RE2::PartialMatch(in, grammar::header(), &a, &b, &c)) {
    Index = number(view(a));
    Total = number(view(b));
    Stage = std::string(view(c));
    Label.clear();
    StepElapsed.clear();
    Tool.clear();
    Pct = -1;
    return true;
  }
  if (RE2::PartialMatch(in, grammar::finished(), &a, &b, &c, &d)) {
    if (Label.empty()) Label = std::string(view(a));
    StepElapsed = std::string(view(b));
    Tool = std::string(view(d));
    return true;
  }
  if (RE2::PartialMatch(in, grammar::percent(), &a, &b)) {
    Label = std::string(view(a));
    Pct = number(view(b));
    return true;
  }
  if (RE2::PartialMatch(in, grammar::failed(), &a)) {
    Failed = std::string(view(a));
    return true;
  }
  if (RE2::PartialMatch(in, grammar::started(), &a)) {
    Label = std::string(view(a));
    Pct = -1;
    StepElapsed.clear();
    Tool.clear();
    return true;
  }
  if (RE2::PartialMatch(in, grammar::bundle(), &a)) {
    Bundle = std::string(base::trim(view(a)));
    return true;
  }
  if (RE2::PartialMatch(in, grammar::fullLog(), &a)) {
    Log = std::string(base::trim(view(a)));
    return true;
  }
  return false;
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
