// Buildable targets, the first fix and the fitted choice of platforms.
#include "ready/targets.h"

#include <algorithm>

#include "ready/checks.h"
#include "ready/errors.h"

namespace ready {

namespace {

bool holds(const std::vector<std::string>& list, std::string_view t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

}  // namespace

std::vector<std::string> okTargets(const std::vector<std::string>& targets, const runner::Doctor& d) {
  std::vector<std::string> ok;
  for (const std::string& t : targets) {
    auto it = d.Blockers.find(t);
    // A target the answer does not name is left out: only an entry with an empty blocker list
    // counts as buildable.
    if (it != d.Blockers.end() && it->second.empty()) ok.push_back(t);
  }
  return ok;
}

std::vector<std::string> hostFirst(const std::vector<std::string>& targets, std::string_view host) {
  std::vector<std::string> out = targets;
  // The stable form keeps the other targets in their order: {a, b, c} with host c becomes {c, a,
  // b}.
  std::stable_partition(out.begin(), out.end(), [&](const std::string& t) { return t == host; });
  return out;
}

std::optional<fixStep> fixFirst(const std::vector<std::string>& targets, std::string_view host,
                                const std::optional<runner::Doctor>& d, const std::optional<base::Error>& err,
                                bool brew) {
  // An error that is no NeedError, or one whose action has no kind, does not end the search: the
  // host check's blockers are tried next.
  if (err)
    if (const NeedError* n = base::as<NeedError>(*err); n && !n->Action.Kind.empty())
      return fixStep{n->Msg, n->Action};
  if (!d) return std::nullopt;
  for (const std::string& t : hostFirst(targets, host)) {
    // The notice's words and its button must speak of one fix: the first
    // blocker that names an action, and that blocker's own action.
    for (const std::string& b : d->Target(t).second) {
      std::vector<runner::Action> acts = runner::Actions({b});
      if (!acts.empty()) return fixStep{plainBlocker(b, brew), acts.front()};
    }
  }
  return std::nullopt;
}

bool hasFix(const runner::Doctor& d, std::string_view target) {
  return !runner::Actions(d.Target(target).second).empty();
}

void keepTargets(model::State& st, const std::vector<std::string>& ok) {
  if (st.Update()) {
    if (!holds(ok, st.Target) && !ok.empty()) st.Target = ok.front();
    return;
  }
  std::vector<std::string> wanted = st.Targets;
  // An empty list of targets stands for the primary target alone, so that one is fitted instead.
  if (wanted.empty() && !st.Target.empty()) wanted = {st.Target};
  std::vector<std::string> kept;
  for (const std::string& t : wanted)
    if (holds(ok, t)) kept.push_back(t);
  // When none of the wanted targets can be built, the first buildable one steps in: wanted {a}
  // with buildable {b, c} gives {b}.
  if (kept.empty() && !ok.empty()) kept = {ok.front()};
  st.SetTargets(kept);
}

std::string cardSub(std::string_view target, std::string_view host) {
  // The host test comes first, so on a Mac the "macos" card reads "This computer" and not the line
  // about needing a Mac.
  if (target == host) return "This computer";
  if (target == "macos") return "A Mac app is built on a Mac";
  return "Copy it over after the build";
}

}  // namespace ready
