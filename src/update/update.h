// The newer-release check: which repository addresses can be asked, how two
// release tags compare, and the one request for the latest release.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/http.h"
#include "base/scope.h"

namespace update {

/// The web host and the REST host of the release service.
inline constexpr std::string_view webHost = "https://github.com";
inline constexpr std::string_view apiHost = "https://api.github.com";

/// The latest release of a repository, as the release service answers it.
struct Release {
  std::string Tag;   ///< "tag_name"
  std::string Body;  ///< "body", the release notes in Markdown
  std::string URL;   ///< "html_url", the release's web page
};

/// The REST address of the repository's latest release, or "" when the
/// address is not exactly "https://github.com/OWNER/NAME" (with an optional
/// ".git" and one optional final "/").
///
///   APIURL("https://github.com/o/r.git/")  // "https://api.github.com/repos/o/r/releases/latest"
///   APIURL("https://github.com/o/r/tree")  // ""
[[nodiscard]] std::string APIURL(std::string_view repo);

/// Whether tag `a` names a later version than tag `b`: the runs of decimal
/// digits are compared as numbers, position by position (a missing position
/// counts as 0). A tag without digits is never newer nor older.
///
///   Newer("v2026.11.10", "v2026.11.3")  // true
///   Newer("1.2", "1.2.0")               // false
[[nodiscard]] bool Newer(std::string_view a, std::string_view b);

/// The address of a release's web page built from the repository address,
/// for a reply that names none: "/releases/tag/" and the tag, percent-encoded.
[[nodiscard]] std::string releasePage(std::string_view repo, std::string_view tag);

/// What a release check found: a newer release or none, and a short note
/// for the log ("newer: v2", "latest is v1, this is v1", "HTTP 403 Forbidden").
struct Outcome {
  std::optional<Release> Found;
  std::string Note;
};

/// Asks the release service for the repository's latest release and answers
/// it when its tag is newer than `current`. Never fails: every problem is a
/// note. Takes at most 3 s; an address that does not qualify makes no request.
///
///   auto o = update::Latest(scope, client, cfg.Release.Repo, cfg.Release.Tag);
///   log("release check: " + o.Note);
///   if (o.Found) showNotice(*o.Found);
[[nodiscard]] Outcome Latest(const base::Scope& scope, base::http::Client& client, std::string_view repo,
                             std::string_view current);

/// `Latest` with the REST address given (tests point it at a loopback server).
[[nodiscard]] Outcome latestFrom(const base::Scope& scope, base::http::Client& client, std::string_view apiURL,
                                 std::string_view repo, std::string_view current,
                                 std::chrono::milliseconds limit = std::chrono::seconds(3));

}  // namespace update
