// Passing the help report on: the issue pages it can be posted to, their
// new-issue addresses within a length limit, and saving it as a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gamecfg/gamecfg.h"

namespace report {

/// The longest new-issue address the help page fills in for the player.
inline constexpr std::size_t issueLimit = 2000;
/// The body of a new issue whose report does not fit into its address.
inline constexpr std::string_view clipboardNote = "The report is on the clipboard: paste it here.";

/// A repository's issue pages.
struct issuePages {
  std::string base;  ///< "https://github.com/OWNER/REPO"
  std::string name;  ///< the repository's name
  bool usable = false;
};

/// The issue pages of a repository address: only a plain https address of a
/// repository on GitHub, without user, query or fragment, is usable.
///   issuesBase("https://GitHub.com/o/r.git/")  // {"https://github.com/o/r", "r", true}
[[nodiscard]] issuePages issuesBase(std::string_view repo);

/// A new-issue address and whether it carries the body.
struct issueAddress {
  std::string url;
  bool full = false;
};

/// base + "/issues/new?" + the query of "body" and "title" (in that order);
/// when that is longer than `limit` bytes the body is `clipboardNote`.
[[nodiscard]] issueAddress issueURL(std::string_view base, std::string_view title, std::string_view body,
                                    std::size_t limit);

/// One place to post a report.
struct helpLink {
  std::string title;
  std::string sub;   ///< "NAME, on GitHub", and " · suggested" on the suggested one
  std::string base;  ///< the issue-page base address
  bool game = false;  ///< the place for trouble compiling or playing the game
  bool suggested = false;
};

/// The places to post a report for the game: the game port's repository and
/// the build command line's, when usable and different; none for a private
/// game. With two, the suggested one is the first whose `game` equals
/// `gameTrouble`.
[[nodiscard]] std::vector<helpLink> helpLinks(const gamecfg::Config& cfg, bool gameTrouble);

/// What the link cards open, and how the page tells it.
struct linkPlan {
  std::vector<std::string> urls;  ///< one per link, in order
  /// The report did not fit into every address: each address carries the
  /// clipboard note, and a tap copies the report before opening it.
  bool copyFirst = false;
  std::string warning;  ///< the warning line above the cards; empty when all fit
  std::string hint;     ///< the hint line below the cards
  std::string copied;   ///< what the page says after a tap copied the report; empty when all fit
};

/// The addresses of the cards: with the whole report when every one of them
/// fits within `limit` bytes, else with the clipboard note in every one.
[[nodiscard]] linkPlan linkAddresses(const std::vector<helpLink>& links, std::string_view title,
                                     std::string_view body, std::size_t limit = issueLimit);

/// The save dialog's title and proposed file name.
inline constexpr std::string_view saveTitle = "Save the help report";
[[nodiscard]] std::string saveName(std::string_view slug);

/// How a save went: what the help page says, and the log entry on failure.
struct saveOutcome {
  bool ok = false;
  std::string say;
  std::string log;  ///< empty on success
};

/// Writes the report text to the path as a whole new file (0644), replacing
/// one that is there; never leaves a half-written file.
[[nodiscard]] saveOutcome saveReport(const std::string& path, std::string_view text);

}  // namespace report
