// The typed errors of getting ready and the pages before a build. Each is
// carried by a base::Error, so it is found anywhere along a chain of
// wrapped errors by its kind (base::as), never by its text.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "runner/answers.h"

namespace ready {

/// An error whose text is shown to the player unchanged.
///
///   return base::fail(ready::playerError::make("That file is not a disc image."));
struct playerError {
  std::string text;
  [[nodiscard]] static base::Error make(std::string text) {
    std::string msg = text;
    return base::Error::typed(playerError{std::move(text)}, std::move(msg));
  }
};

/// The build folder and the game's data folder (its saves) overlap.
///
///   if (auto* o = base::as<ready::OverlapError>(err)) show(o->Root, o->Data);
struct OverlapError {
  std::string Root;  ///< the build folder
  std::string Data;  ///< the game's data folder on this computer, expanded

  /// "the install folder ROOT overlaps the game's data folder DATA (saves and
  /// settings): pick another folder".
  [[nodiscard]] std::string Error() const;
  [[nodiscard]] static base::Error make(std::string root, std::string data);
};

/// Too little free space. The log's text counts 10^9 bytes to the GB; the
/// player's text (plainPrepare) counts 2^30.
struct SpaceError {
  uint64_t Free = 0;  ///< bytes free on the folder's volume
  uint64_t Need = 0;  ///< bytes needed

  [[nodiscard]] std::string Error() const;
  [[nodiscard]] static base::Error make(uint64_t free, uint64_t need);
};

/// An error of getting ready that carries a fix the player can start (when
/// `Action.Kind` is not empty). Its text is `Msg` alone, meant for the player.
struct NeedError {
  std::string Msg;
  runner::Action Action;

  [[nodiscard]] std::string Error() const { return Msg; }
  [[nodiscard]] static base::Error make(std::string msg, runner::Action action = {});
};

}  // namespace ready
