// Pinned downloads, archive unpacking and tool installs: nothing is put in
// place before its size and SHA-256 agree with its pin, and no archive entry
// lands outside its folder.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/http.h"
#include "base/scope.h"
#include "gamecfg/gamecfg.h"
#include "hostinfo/host.h"

namespace fetch {

namespace fs = std::filesystem;

// --- downloads ----------------------------------------------------------------

/// The cause of a download that received nothing for `idleTimeout`:
/// "no data received for a while; check the connection and try again".
/// Test it with base::is(err, errIdle).
extern const base::Error errIdle;
inline constexpr std::chrono::milliseconds idleTimeout{60000};

/// Bytes received so far and the expected total (0 when there is none),
/// called on the downloading thread after every chunk written.
using Progress = std::function<void(int64_t got, int64_t total)>;

/// A new client for downloads: proxies from the environment, connect and
/// TLS handshake 30 s, TCP keep-alive 30 s, 60 s for the response headers,
/// no limit on the whole transfer.
[[nodiscard]] base::http::Client Client();

/// Streams `url` into `dest` through a ".part" file beside it, hashing on
/// the way, and puts it in place (permissions 0644) only when the pinned
/// size (when not 0) and digest (any letter case) agree. No digest, or the
/// placeholder of one, is refused before any request. A transfer that
/// outgrows a non-zero pinned size is cut off at once. Nothing received for
/// `idle` fails with "<url>: " + errIdle. The destination is left as it was
/// on any failure.
///
///   auto c = fetch::Client();
///   if (auto st = fetch::Download(scope, c, a.url, a.sha256, a.size, onProgress, dest); !st) ...
[[nodiscard]] base::Status Download(const base::Scope& scope, base::http::Client& client, std::string_view url,
                                    std::string_view sha256, int64_t size, const Progress& progress,
                                    const fs::path& dest, std::chrono::milliseconds idle = idleTimeout);

/// The refusal of a download whose digest pins nothing: none at all ("<url>:
/// no sha256 pinned") or the placeholder (the same, and what it is); else
/// success.
[[nodiscard]] base::Status unpinned(std::string_view url, std::string_view sha256);

/// The lower-case hex SHA-256 of a file's content.
[[nodiscard]] base::Result<std::string> fileSHA256(const fs::path& path);

// --- unpacking ----------------------------------------------------------------

/// Where the archive (or config) path `name` lies inside `folder`:
/// backslashes read as "/", cleaned, and it must stay inside by the host's
/// rules (not rooted, no "..", no reserved device name) and hold no colon
/// (no drive letter) on any host. Else "archive entry %q leaves the folder".
[[nodiscard]] base::Result<fs::path> inside(const fs::path& folder, std::string_view name);

/// Replaces `target` whole with the content of a ".zip", ".tar.gz", ".tgz"
/// or ".tar" archive, unpacked first into target + ".partial". Links,
/// devices and entries that would leave the folder are refused; on any error
/// the target is untouched and the staging folder is gone.
[[nodiscard]] base::Status Unpack(const fs::path& archive, const fs::path& target);

// --- tool installs and extra downloads --------------------------------------------

/// Installs the pinned archive at `url` into `target` once (a digest that
/// pins nothing is refused first, as Download refuses it): nothing happens
/// when the stamp beside it (target + ".sha256") holds exactly `sha256` and
/// the folder exists; otherwise the archive is downloaded to "download-" +
/// the address's last part beside the folder, unpacked into the folder and
/// the stamp written.
[[nodiscard]] base::Status Install(const base::Scope& scope, base::http::Client& client, std::string_view url,
                                   std::string_view sha256, int64_t size, const Progress& progress,
                                   const fs::path& target, std::chrono::milliseconds idle = idleTimeout);

/// Puts one extra download of the game config in place inside the clone.
[[nodiscard]] base::Status Entry(const base::Scope& scope, base::http::Client& client, const fs::path& clone,
                                 const Progress& progress, const gamecfg::Fetch& f,
                                 std::chrono::milliseconds idle = idleTimeout);

/// The extra downloads for this computer, in order: those whose `hosts` is
/// empty or names `host`.
[[nodiscard]] std::vector<gamecfg::Fetch> ForHost(const std::vector<gamecfg::Fetch>& list,
                                                  std::string_view host = hostinfo::thisHost.fetchHost);

/// The first non-folder entry named exactly `name` under `folder`, walking
/// in lexical order (a folder's content before its next sibling); "" when
/// there is none.
[[nodiscard]] fs::path Find(const fs::path& folder, std::string_view name);

// --- uv on the search path ------------------------------------------------------

using Version = std::array<int64_t, 3>;
/// The lowest uv accepted from the search path.
inline constexpr Version minUV{0, 5, 31};

/// The numbers of the first "uv X.Y.Z" in the text.
[[nodiscard]] std::optional<Version> ParseUVVersion(std::string_view text);

/// The uv found on the search path when `uv --version` reports minUV or
/// newer; otherwise empty (no uv, a failed run, no version, an older one).
/// The run obeys `scope`.
[[nodiscard]] fs::path UVOnPath(const base::Scope& scope = base::Scope());

}  // namespace fetch
