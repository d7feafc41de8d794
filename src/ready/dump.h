// The Your game page without widgets: the local test of the player's game
// path, the verdict on its main file, and what getting ready is busy with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "ready/checks.h"
#include "runner/answers.h"

namespace ready {

namespace fs = std::filesystem;

/// What a build folder needs at least, before the game itself: 15 GiB.
inline constexpr int64_t kBuildNeed = int64_t(15) << 30;

/// What the local test is given; the hooks are the window's.
struct dumpIn {
  std::string text;  ///< the entry's text, as typed
  fs::path root;     ///< the build folder
  fs::path out;      ///< the output folder
  std::optional<int64_t> diskNeed;  ///< the host check's `disk_need`
  std::function<base::Result<uint64_t>(const fs::path&)> free;
  std::function<bool(const fs::path&, const fs::path&)> sameVolume;
  std::function<uint64_t(const fs::path&)> treeSize;  ///< empty: hostinfo's TreeSize
};

/// The local test of a game path: it exists, is no compressed archive, a
/// folder holds default.xbe, the build and the bundle have room, and the
/// output folder is not inside the game's folder. Gives the absolute path
/// for the state's `Dump`, or a refusal whose message is the player's own
/// sentence (the page hands it on as a player error). A free-space query
/// that fails refuses nothing.
///
///   auto abs = ready::checkDump({.text = entry, .root = root, .out = out, .free = free, .sameVolume = same});
[[nodiscard]] base::Result<std::string> checkDump(const dumpIn& in);

/// "A game folder with default.xbe" for a folder, else "A disc image".
[[nodiscard]] std::string dumpKind(const fs::path& p);

/// What a getting-ready progress line is about ("the build tools", "the
/// game's source code", "checking this computer"), or "".
[[nodiscard]] std::string readyWhat(std::string_view line);

/// The waiting line while getting ready runs, naming `what` ("the build
/// tools" while nothing was reported).
[[nodiscard]] std::string waitingText(std::string_view what);

/// One line of a card: its state (ready, fetched shown as information,
/// attention, failed) and its text.
struct stateText {
  rowState state = rowState::checking;
  std::string text;
  bool operator==(const stateText&) const = default;
};

/// The card lines of a plan's verdict on the game's main file. With a risk
/// (`risky`), the page shows the risk question's title and text instead.
struct verdict {
  bool risky = false;
  std::vector<stateText> lines;
};
[[nodiscard]] verdict verdictLines(const runner::Plan* plan, std::string_view game);

/// Whether Next is enabled on the Your game page: a path is typed and not
/// refused, and either not yet tested (Next tests it), or getting ready
/// stopped, or its plan has answered.
[[nodiscard]] bool dumpReady(std::string_view text, std::string_view dumpPath, bool refused, bool checksStopped,
                             bool asked);

}  // namespace ready
