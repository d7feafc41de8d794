// The build command line's argument lists, pre-steps and the seed text.
#include <set>

#include <fmt/format.h>

#include "base/text.h"
#include "model/state.h"

namespace model {

// Keyed by the flag that calls for the steps. kDumpWord stands in for the disc dump's path, which
// this shared table can't know; StepTargets puts it in.
const std::map<std::string, std::vector<Args>>& preSteps() {
  static const std::map<std::string, std::vector<Args>> t{
      {"--hud-pack", {qln::Import(kDumpWord), qln::EnhanceHud()}},
  };
  return t;
}

// The opening that PackageArgs and PlanArgs share, so a plan and its build name the same target,
// dump, flags and seed.
Args State::common(std::string_view seed) const {
  Args a{std::string(qln::kPackage), Target};
  if (usesDisc()) {
    a.emplace_back(qln::kDump);
    a.push_back(Dump);
  }
  for (auto& f : Flags()) a.push_back(std::move(f));
  // An update takes no seed, even when the caller passes one.
  if (!Update() && !seed.empty()) {
    a.emplace_back(qln::kSeedConfig);
    a.emplace_back(seed);
  }
  return a;
}

// A full build is asked for outright; an update shows by the absence of kFull, so with an empty
// PatchFrom it adds nothing of its own.
Args State::choiceArgs() const {
  Args a;
  if (Clean) a.emplace_back(qln::kClean);
  if (Update()) {
    if (!PatchFrom.empty()) {
      a.emplace_back(qln::kPatchFrom);
      a.push_back(PatchFrom);
    }
  } else {
    a.emplace_back(qln::kFull);
  }
  return a;
}

Args State::jobsArgs() const {
  // Zero or less means no count was chosen, and the option is left out; 4 gives the option
  // followed by "4".
  if (Jobs <= 0) return {};
  return {std::string(qln::kJobs), std::to_string(Jobs)};
}

namespace {

void append(Args& a, const Args& more) { a.insert(a.end(), more.begin(), more.end()); }

}  // namespace

Args State::PackageArgs(std::string_view seed, std::string_view out) const {
  Args a = common(seed);
  if (!out.empty()) {
    a.emplace_back(qln::kOut);
    a.emplace_back(out);
  }
  append(a, choiceArgs());
  append(a, jobsArgs());
  a.emplace_back(qln::kPlain);
  return a;
}

// The command of PackageArgs without the job count, ending in the plan and JSON options instead of
// kPlain.
Args State::PlanArgs(std::string_view seed, std::string_view out) const {
  Args a = common(seed);
  if (!out.empty()) {
    a.emplace_back(qln::kOut);
    a.emplace_back(out);
  }
  append(a, choiceArgs());
  a.emplace_back(qln::kPlan);
  a.emplace_back(qln::kJSON);
  return a;
}

Args State::BasesArgs() const {
  return {std::string(qln::kPackage), Target, std::string(qln::kFull), std::string(qln::kPlan),
          std::string(qln::kJSON)};
}

// Pre-steps come first, in the order of the flags, then one package step per build. `steps` and
// `targets` run in parallel: the same index in both speaks of the same step.
StepList State::StepTargets(std::string_view seed, std::string_view out) const {
  StepList list;
  std::set<std::string> added;
  for (const auto& flag : Flags()) {
    auto it = preSteps().find(flag);
    if (it == preSteps().end()) continue;
    for (const auto& pre : it->second) {
      // Taken before the dump's path goes in, so a step that two flags share runs once.
      const std::string key = base::join(pre, " ");
      if (added.contains(key)) continue;
      bool needsDump = false;
      for (const auto& w : pre) needsDump = needsDump || w == kDumpWord;
      if (needsDump && !usesDisc()) continue;
      added.insert(key);
      Args step = pre;
      for (auto& w : step)
        if (w == kDumpWord) w = Dump;
      if (pre == qln::EnhanceHud()) append(step, jobsArgs());
      list.steps.push_back(std::move(step));
      // A pre-step belongs to no target; the blank entry keeps the two lists aligned.
      list.targets.emplace_back();
    }
  }
  const auto builds = Builds();
  for (size_t i = 0; i < builds.size(); ++i) {
    State s = For(builds[i]);
    if (i > 0) s.Clean = false;  // later targets never rebuild from scratch
    list.steps.push_back(s.PackageArgs(seed, out));
    list.targets.push_back(builds[i]);
  }
  return list;
}

std::vector<Args> State::Steps(std::string_view seed, std::string_view out) const {
  return StepTargets(seed, out).steps;
}

// Returns an empty string when every option is at its default or there is no config. A chosen
// value without a TOML literal fails the whole seed rather than dropping the option.
base::Result<std::string> State::Seed() const {
  struct Group {
    std::string table;
    std::vector<std::pair<std::string, std::string>> lines;
  };
  Group top;  // keys without a table stay at the top level
  std::vector<Group> tables;
  bool any = false;
  if (Cfg)
    for (const auto& o : Cfg->options) {
      if (o.config.empty()) continue;
      const std::string v = Value(o.key);
      if (v == o.DefaultValue()) continue;
      auto lit = o.toml.find(v);
      if (lit == o.toml.end())
        return base::fail(fmt::format("seed: option {} has no TOML literal for {}", o.key, base::quote(v)));
      any = true;
      // Split at the last dot: "a.b.c" becomes key "c" in table "a.b".
      auto dot = o.config.rfind('.');
      if (dot == std::string::npos) {
        top.lines.emplace_back(o.config, lit->second);
        continue;
      }
      std::string table = o.config.substr(0, dot);
      // Options of one table may lie apart in the list; they are gathered under one header, since
      // TOML forbids defining a table twice.
      auto g = std::find_if(tables.begin(), tables.end(), [&](const Group& x) { return x.table == table; });
      if (g == tables.end()) g = tables.insert(tables.end(), Group{table, {}});
      g->lines.emplace_back(o.config.substr(dot + 1), lit->second);
    }
  // Past this point Cfg is set, as `any` turns true only inside its loop.
  if (!any) return std::string();
  std::string text = fmt::format("# Written by the {} build wizard: the options chosen there that differ\n",
                                 Cfg->game.name);
  text += "# from the defaults. config.default.toml beside the game lists every key.\n";
  auto write = [&](const Group& g) {
    text += "\n";
    if (!g.table.empty()) text += "[" + g.table + "]\n";
    for (const auto& [k, lit] : g.lines) text += k + " = " + lit + "\n";
  };
  // Top-level keys must come first: after a [table] header TOML would count them as that table's.
  if (!top.lines.empty()) write(top);
  for (const auto& g : tables) write(g);
  return text;
}

}  // namespace model
