// Which platforms this computer can build by the host check's answer, the
// one thing to fix first, and fitting the player's choice of platforms to
// what can be built. Shared by the Platforms and Device pages and the
// header's status chip.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/state.h"
#include "runner/answers.h"

namespace ready {

/// The first thing the player must do: what, in plain words, and the fix
/// its button starts.
struct fixStep {
  std::string text;
  runner::Action action;
};

/// The targets, in their order, that the answer names with no blocker.
[[nodiscard]] std::vector<std::string> okTargets(const std::vector<std::string>& targets, const runner::Doctor& d);

/// The targets with `host` (this computer's target) first and the others
/// in their order.
[[nodiscard]] std::vector<std::string> hostFirst(const std::vector<std::string>& targets, std::string_view host);

/// The first fix: the fix a getting-ready error carries, else, without an
/// error's fix and with an answer, the first blocker (targets taken with
/// `host` first, each target's blockers in order) that names a fix action,
/// in plain words, with that blocker's own first action.
///   auto f = ready::fixFirst(cfg.targets, "steamos", doctor, err, brew);
[[nodiscard]] std::optional<fixStep> fixFirst(const std::vector<std::string>& targets, std::string_view host,
                                              const std::optional<runner::Doctor>& d,
                                              const std::optional<base::Error>& err, bool brew);

/// Whether a target's blockers name a fix action.
[[nodiscard]] bool hasFix(const runner::Doctor& d, std::string_view target);

/// Fits the state's platforms to the buildable ones `ok`. An update keeps
/// its primary target unless it cannot be built and another can; a fresh
/// build keeps the chosen targets (or the primary one alone) that can be
/// built, else the first that can. Nothing changes when `ok` is empty.
void keepTargets(model::State& st, const std::vector<std::string>& ok);

/// A platform card's small line: "This computer" for this computer's own
/// target, "A Mac app is built on a Mac" for "macos", else "Copy it over
/// after the build".
[[nodiscard]] std::string cardSub(std::string_view target, std::string_view host);

}  // namespace ready
