// The plan lines, the technical text's plan part and the disk sums.
#include "ready/plans.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.h"
#include "ready/sizes.h"
#include "ready/update.h"

namespace ready {

// Turns the plans of one or several targets into player text and disk figures. sumDisk folds the
// plans' disk entries into volumes, shortVolume picks the first one that is too small, and
// planLines uses both when there are several plans. A shortage takes the place of the lines on
// what gets made, while the verdict on the game file and the texture line can follow in either
// case. Plans and targets are matched by position, so a plan that failed keeps its slot empty.
std::string nameOf(const nameTable& names, const std::string& target) {
  auto it = names.find(target);
  return it == names.end() ? target : it->second;
}

std::string sized(int64_t bytes) { return bytes > 0 ? " (" + sizeText(bytes) + ")" : std::string(); }

std::string verText(std::string_view version) {
  auto dash = version.find('-');
  if (dash == std::string_view::npos || dash == 0) return std::string(version);
  return std::string(version.substr(0, dash));
}

bool isPatch(std::string_view bundle, hostinfo::PathRules r) {
  return hostinfo::basePath(bundle, r).find("-patch-from-") != std::string::npos;
}

bool diskShort(const runner::PlanOutput& out) {
  return std::ranges::find(out.WhyCodes, "disk") != out.WhyCodes.end();
}

std::string buildTree(std::string_view target) { return target == "macos" ? "macos" : "windows"; }

namespace {

void raise(int64_t& at, int64_t v) { at = std::max(at, v); }

}  // namespace

std::vector<diskVolume> sumDisk(const std::vector<std::string>& targets, const planList& plans,
                                const volumeTest& sameVolume) {
  std::vector<diskVolume> vols;
  for (size_t j = 0; j < plans.size() && j < targets.size(); ++j) {
    if (!plans[j]) continue;
    for (const auto& entry : plans[j]->Disk) {
      // Entries are compared with the first path stored for a volume; without a sameVolume test
      // only equal paths merge.
      auto v = std::ranges::find_if(vols, [&](const diskVolume& d) {
        return d.Path == entry.Path || (sameVolume && sameVolume(d.Path, entry.Path));
      });
      // insert may move the vector's storage, so v takes the new iterator.
      if (v == vols.end()) v = vols.insert(vols.end(), diskVolume{.Path = entry.Path});
      if (entry.Free && (v->Free < 0 || *entry.Free < v->Free)) v->Free = *entry.Free;
      int64_t sum = 0;
      for (const auto& [stage, bytes] : entry.Stages) {
        sum += bytes;
        // Builds of 10 and 12 for windows and steamos share the windows tree and count 12;
        // packages of 3 each add up to 6.
        if (stage == "build") raise(v->trees[buildTree(targets[j])], bytes);
        else if (stage == "package") v->perTarget += bytes;
        else raise(v->shared[stage], bytes);
      }
      // An entry needing 20 with stages summing to 18 gives 2 here; slack starts at 0, so a
      // negative difference changes nothing.
      raise(v->slack, entry.Need - sum);
    }
  }
  // A second pass, because the maxima are final only once all entries are in: trees 12, packages 6
  // and slack 2 make 20.
  for (auto& v : vols) {
    v.Need = v.perTarget + v.slack;
    for (const auto& [_, bytes] : v.shared) v.Need += bytes;
    for (const auto& [_, bytes] : v.trees) v.Need += bytes;
  }
  return vols;
}

std::optional<diskVolume> shortVolume(const std::vector<diskVolume>& vols) {
  // A volume with unknown free space, -1, never counts as short, and free space equal to the need
  // is enough.
  for (const auto& v : vols)
    if (v.Free >= 0 && v.Free < v.Need) return v;
  return std::nullopt;
}

std::string xbeSummary(const runner::Plan* plan) {
  if (!plan || !plan->Xbe) return {};
  const runner::PlanXbe& x = *plan->Xbe;
  // The risk is tested before the data verdict, so the modded-data note appears only when neither
  // risk applies.
  const std::string risk = runner::XbeRisk(plan);
  if (risk == "release")
    return fmt::format(
        "Your game is a different release ({}) than the one this port was made for ({}). The build may fail or "
        "the game may misbehave.",
        x.Release, x.ReferenceRelease);
  if (risk == "unknown") {
    if (x.Why == "truncated")
      return "Your game's main file looks cut short, as from an unfinished copy. Copy the game again if the build "
             "fails.";
    return "Your game's files are not ones this port knows. The build may fail or the game may misbehave.";
  }
  if (x.Verdict == "data")
    return fmt::format("Your game's data is modded ({}); its code is the one this port was made from.",
                       base::join(x.Sections, ", "));
  return {};
}

std::vector<planLine> planLines(const planScene& s) {
  std::vector<planLine> lines;
  // Stays null when the first position has no plan; the update lines and the verdict then get
  // null.
  const runner::Plan* first = s.plans.empty() || !s.plans[0] ? nullptr : &*s.plans[0];

  const runner::Plan* shortPlan = nullptr;
  for (const auto& p : s.plans)
    if (p && p->Output && diskShort(*p->Output)) {
      shortPlan = &*p;
      break;
    }
  std::optional<diskVolume> vol;
  // Only several plans need summing; one plan already carries its own refusal.
  if (s.plans.size() > 1) vol = shortVolume(sumDisk(s.targets, s.plans, s.sameVolume));

  if (shortPlan) {
    lines.push_back({fmt::format("There is not enough free disk space for this build ({}). Free some space before "
                                 "you build: the build stops at the start otherwise.",
                                 shortPlan->Output->Why)});
  } else if (vol) {
    lines.push_back({fmt::format(
        "There is not enough free disk space for all these platforms in one run: they need {} in {} and {} is free. "
        "Untick a platform or free some space: the platforms after the space runs out stop otherwise.",
        sizeText(vol->Need), vol->Path, sizeText(vol->Free))});
  } else if (s.update) {
    for (auto& l : updateLines(first, s.changesBase)) lines.push_back(std::move(l));
  } else if (s.plans.size() > 1 && s.plans.size() == s.targets.size()) {
    // The size check above keeps s.targets[i] in range; lists of unequal length fall through to
    // the first plan alone.
    for (size_t i = 0; i < s.plans.size(); ++i)
      if (s.plans[i])
        lines.push_back({fmt::format("Makes: the full installer for {}{}", nameOf(s.names, s.targets[i]),
                                     sized(s.plans[i]->FullSize))});
  } else if (first) {
    lines.push_back({fmt::format("Makes: the full installer{}", sized(first->FullSize))});
  }

  if (std::string x = xbeSummary(first); !x.empty()) lines.push_back({std::move(x)});
  if (!s.texSummary.empty()) lines.push_back({s.texSummary});
  return lines;
}

std::string planTech(std::string text, const std::vector<std::string>& targets, const planList& plans,
                     const nameTable& names) {
  for (size_t i = 0; i < plans.size(); ++i) {
    if (!plans[i]) continue;
    const runner::Plan& p = *plans[i];
    std::string block = "\n\nThe plan, from package --plan --json:\n";
    if (plans.size() > 1 && i < targets.size()) block += "  " + nameOf(names, targets[i]) + "\n";
    for (const auto& st : p.Stages) {
      if (st.Why.empty()) block += fmt::format("  {} {}\n", st.Action, st.Stage);
      else block += fmt::format("  {} {} ({})\n", st.Action, st.Stage, base::join(st.Why, ", "));
    }
    if (p.Output) block += fmt::format("  output: {}: {}\n", p.Output->Kind, p.Output->Why);
    while (!block.empty() && block.back() == '\n') block.pop_back();
    // The trailing line breaks are gone, so the next block's two leading ones leave exactly one
    // empty line.
    text += block;
  }
  return text;
}

}  // namespace ready
