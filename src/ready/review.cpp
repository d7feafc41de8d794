// The Review page's texts, rows and readiness.
#include "ready/review.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.h"
#include "runner/command.h"

namespace ready {

// A label wins over the bool words, so a bool whose "true" has a label shows as "true (label)".
// Without a label, a bool shows "off" for every text but "true".
std::string optionText(std::string_view value, const gamecfg::Option& opt) {
  if (auto it = opt.labels.find(std::string(value)); it != opt.labels.end())
    return fmt::format("{} ({})", value, it->second);
  if (opt.kind == "bool") return value == "true" ? "on" : "off";
  return std::string(value);
}

std::string settingsText(const model::State& st) {
  std::vector<std::string> lines;
  if (st.Cfg)
    for (const auto& o : st.Cfg->options) {
      const std::string v = st.Value(o.key);
      // The raw values are compared, not the shown texts, so two values with the same label still
      // count as different.
      if (v != o.DefaultValue()) lines.push_back(fmt::format("{}: {}", o.label, optionText(v, o)));
    }
  return lines.empty() ? std::string("As shipped") : base::join(lines, "\n");
}

std::string gameText(const gamecfg::Config& cfg, std::string_view dump) {
  std::string text = fmt::format("{} {}", cfg.game.name, cfg.release.tag);
  if (!dump.empty()) text += fmt::format("\n{}", dump);
  return text;
}

std::string targetNames(const std::vector<std::string>& targets) {
  std::vector<std::string> labels;
  for (const auto& t : targets) {
    auto it = model::TargetLabels().find(t);
    // A target without a long label is shown by its own name, so the list has one entry per
    // target.
    labels.push_back(it == model::TargetLabels().end() ? t : it->second);
  }
  return base::join(labels, ", ");
}

namespace {

// Empty stands both for no config and for a target the config has no folder for; savesLines skips
// either.
std::string dataOf(const model::State& st, const std::string& target) {
  if (!st.Cfg) return {};
  auto it = st.Cfg->data.find(target);
  return it == st.Cfg->data.end() ? std::string() : it->second;
}

}  // namespace

std::vector<std::string> savesLines(const model::State& st, const nameTable& names) {
  std::vector<std::string> lines;
  const std::vector<std::string> builds = st.Builds();
  // With one build or none the folder comes from the primary target, not from the list, and the
  // sentence needs no platform name.
  if (builds.size() < 2) {
    if (std::string data = dataOf(st, st.Target); !data.empty())
      lines.push_back(fmt::format("Saves and settings go in {} on the computer you install it on.", data));
    return lines;
  }
  for (const auto& t : builds)
    if (std::string data = dataOf(st, t); !data.empty())
      lines.push_back(fmt::format("{}: saves and settings go in {}.", nameOf(names, t), data));
  return lines;
}

std::vector<defRow> summaryRows(const model::State& st, const std::string& out, const std::string& device,
                                const std::string& changes) {
  const std::string game = st.Cfg ? gameText(*st.Cfg, st.Dump) : std::string();
  if (!st.Update())
    return {
        {"Game", game, change::page, kGamePage},
        {"For", targetNames(st.Builds()), change::page, kPlatformsPage},
        {"Settings", settingsText(st), change::page, kOptionsPage},
        {"Finished game", out, change::out},
    };
  std::vector<defRow> rows{
      {"Device", device, change::page, kDevicePage},
      {"Changes", changes, change::page, kChangesPage},
  };
  if (st.NeedDisc) rows.push_back({"Your game", game, change::page, kGamePage});
  rows.push_back({"Finished update", out, change::out});
  return rows;
}

bool cannotUpdate(const runner::Plan* first) {
  // No plan yet, or a plan without an output, does not count as a refusal.
  return first && first->Output && first->Output->Kind == "none";
}

bool summaryReady(bool update, const runner::Plan* first, std::string_view outClash) {
  // cannotUpdate must be tested before diskShort: it is true only when both the plan and its
  // output are there, and the dereference relies on that. A refusal for disk space alone falls
  // through to the clash test.
  if (update && cannotUpdate(first) && !diskShort(*first->Output)) return false;
  return outClash.empty();
}

std::string techBase(std::string_view pinsText, std::string_view slug, const std::vector<model::Args>& steps,
                     std::string_view seed) {
  std::string text = fmt::format("{}\n\nThe build runs, in the game's folder:\n", pinsText);
  for (const auto& s : steps) text += fmt::format("  {}\n", runner::Display(slug, s));
  if (seed.empty()) text += "\nEvery option at its default: no config.toml is written.\n";
  else text += fmt::format("\nconfig.toml for a first install:\n{}", seed);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A job count of 0 means that no automatic number is known. The answer's cores replace `hostCores`
// only when given and above zero: with 8 host cores and an answer of 0, 8 is kept.
std::pair<int, int> jobsFrom(const runner::Doctor* doctor, int hostCores) {
  int autoJobs = 0, cores = hostCores;
  if (doctor && doctor->Resources) {
    autoJobs = doctor->Resources->Jobs;
    if (doctor->Resources->Cores && *doctor->Resources->Cores > 0) cores = *doctor->Resources->Cores;
  }
  return {autoJobs, cores};
}

// The position in the list is the job number, with 0 for automatic, so nothing may be put in
// between. Four cores give five texts, positions 0 to 4.
std::vector<std::string> jobsChoices(int autoJobs, int cores) {
  std::vector<std::string> c{autoJobs > 0 ? fmt::format("Automatic ({} at a time)", autoJobs) : "Automatic"};
  for (int i = 1; i <= std::max(cores, 1); ++i) c.push_back(std::to_string(i));
  return c;
}

// With five choices, 4 stays and 5 becomes 0. A negative number is handed back unchanged, and the
// sign test comes first because the cast to size_t would turn it into a huge one.
int jobsFit(int jobs, size_t count) { return jobs >= 0 && size_t(jobs) >= count ? 0 : jobs; }

// Negative numbers, which jobsFit lets through, land on the automatic entry at position 0.
int jobsShown(int jobs) { return jobs < 1 ? 0 : jobs; }

}  // namespace ready
