// One command's progress, read from its output lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace runner {

/// The progress of one build command, filled line by line:
///
///   runner::Progress p;
///   p.Feed("== [2/5] build ==");
///   p.Feed("  compile: 50% (10/20)");
///   p.Fraction();  // 0.3
///
/// It is only ever filled; make a new one to start over. Not locked: feed it
/// from one task and read it after that task is done.
struct Progress {
  std::vector<std::string> Steps;  ///< stage names from the last plan line
  int Index = 0;                   ///< current stage, from 1
  int Total = 0;                   ///< number of stages
  std::string Stage;               ///< current stage's name
  std::string Label;               ///< current step's label
  int Pct = 0;                     ///< current step's percentage; -1 when unknown
  std::string StepElapsed;         ///< elapsed time of the last finished step
  std::string Tool;                ///< tool text of the last finished step
  std::string Bundle;              ///< path of the finished bundle
  std::string Failed;              ///< label of the failed step
  std::string Log;                 ///< path of the full log
  double floor = 0;                ///< completed fraction so far; never goes down

  /// Applies one line; true when it was one of the known shapes, and then
  /// the fraction is brought up to date.
  bool Feed(std::string_view line);
  /// The field changes of one line, without the fraction.
  bool feed(std::string_view line);
  /// The completed fraction, 0 to 1, never lower than an earlier answer.
  double Fraction();
};

/// The stage names of a plan line's list: split at commas outside
/// parentheses, each piece trimmed and cut at its first " (".
///   planSteps("setup, generate (2 of 3, cached), build") == {"setup", "generate", "build"}
[[nodiscard]] std::vector<std::string> planSteps(std::string_view list);

}  // namespace runner
