// The Done page without widgets: what it says about how a build ended, the
// status of the finished parts, and which program "Install now" may start.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "report/failure.h"
#include "report/result.h"
#include "runner/checklist.h"
#include "runner/progress.h"

namespace report {

/// A table by target ("windows" -> "Windows"); a target it lacks reads as
/// the target itself.
using targetTable = std::map<std::string, std::string>;

/// One ready bundle's card.
struct doneCard {
  std::string target;
  std::string bundle;
  std::string title;     ///< "Your build is ready." or "The Windows build is ready."
  bool patch = false;    ///< an update bundle: its name holds "-patch-from-"
  bool install = false;  ///< "Install now" is offered: the target is "windows"
  std::string saves;     ///< where saves live; empty when the config names no data folder
  bool operator==(const doneCard&) const = default;
};

/// How the build stopped, when it did.
enum class doneStop { none, canceled, failed };

/// What the Done page needs of the ended build.
struct doneInputs {
  std::vector<targetResult> shown;       ///< the results shown (`doneResults`)
  std::optional<base::Error> buildErr;   ///< the build's own error
  std::optional<runner::Progress> prog;  ///< the last step's progress record
  std::vector<std::string> tail;         ///< the build log's last lines
  bool partsSay = false;  ///< a failed part of the finished parts has lines, so its row tells what it said
  bool update = false;    ///< the build makes an update
  targetTable names;      ///< the platforms' short names
  targetTable data;       ///< each target's data folder, as the game config writes it
  std::string game;       ///< the game's name
};

/// The Done page's texts, top to bottom. Every text is plain: the page
/// never puts one into rich text.
struct doneText {
  std::string title;
  std::string endsHead;           ///< the bold line over `ends`; empty when the page lists no ends
  std::vector<std::string> ends;  ///< one `platformEnd` line per result shown
  std::vector<doneCard> cards;    ///< one per ready result
  bool updateCard = false;        ///< the one result is an update bundle of an update build
  bool disk = false;              ///< the build folder's size row follows the cards
  doneStop stop = doneStop::none;
  std::string stopHead;            ///< "You stopped the build." or "The build stopped at “STEP”"
  std::vector<std::string> said;   ///< the excerpt the page shows under "What the build said:"
  std::string refused;             ///< the refusal code of the failure's lines, or empty
  std::string diskNote;            ///< the text for a build that ran out of disk space, or empty
  std::array<std::string, 3> notice;  ///< the closing notice's lead, body and tail
};

/// Fixed texts of the page.
inline constexpr std::string_view endsHeadText = "Some builds are ready; the others stopped. Each computer's end:";
inline constexpr std::string_view canceledText = "You stopped the build.";
inline constexpr std::string_view saidHeadText = "What the build said:";
inline constexpr std::string_view againText =
    "Try again runs the build again and reuses most of what already finished.";
inline constexpr std::string_view diskText =
    "There was not enough free disk space for the build. The message above says how much it needs and where: "
    "free that much, then press Try again.";

/// The page's texts for an ended build:
///   title "Done" when the build had no error and a result is ready, "The
///   update is ready" for an update's one bundle, else "The build stopped";
///   each computer's end when some are ready and the build had an error;
///   a card per ready result; then, when the build stopped or nothing is
///   ready, the cancel line or the failure (the build error's record, else
///   a "Getting ready" one of the log's last lines) with its excerpt unless
///   the parts tell it, and the disk text for a "disk" refusal.
[[nodiscard]] doneText doneTexts(const doneInputs& in);

/// The closing notice: "For your own computers only.", the sentence naming
/// the game, "Never share, upload or publish it.".
[[nodiscard]] std::array<std::string, 3> closingNotice(std::string_view game);

/// Whether any failed part has output lines.
[[nodiscard]] bool failedPartSays(const std::vector<runner::Part>& parts);

/// The one setup program of a Windows bundle folder: the regular file whose
/// name ends in "-setup.exe" in any case. A listing error comes back as it
/// is; no or several such files give "the bundle DIR has N setup programs,
/// not one".
[[nodiscard]] base::Result<std::filesystem::path> setupIn(const std::filesystem::path& dir);

/// The program "Install now" starts for a bundle of `target`, resolved, or
/// why it starts none. Only on a Windows host; for a Windows bundle only:
/// apply.exe inside an update bundle, else the bundle's setup program. The
/// program must be a regular file whose resolved path lies inside the
/// resolved output folder `out`, so no link leads it out of there.
[[nodiscard]] base::Result<std::filesystem::path> installProgram(std::string_view target,
                                                                 const std::filesystem::path& bundle,
                                                                 const std::filesystem::path& out,
                                                                 std::string_view host);

/// Whether resolved path `p` lies strictly inside resolved folder `dir`,
/// compared component by component.
[[nodiscard]] bool within(const std::filesystem::path& p, const std::filesystem::path& dir);

}  // namespace report
