// Which computer a build of the wizard is for, by every name the program
// meets it under, as one value made at build time.
#pragma once

#include <string_view>

#include "hostinfo/paths.h"

namespace hostinfo {

/// A host the wizard is built for. Each outside format spells the host its
/// own way (a pinned tool's assets say "darwin-arm64" where a game config's
/// downloads say "macos"), so the record carries each spelling once.
/// `thisHost` is this build's; code that depends on the host takes a
/// `Host`, so the Windows behaviour is exercised on every machine.
///
///   auto env = ready::Prepare(..., hostinfo::windowsHost);  // as on Windows
///   line(fmt::format("({})", hostinfo::thisHost.platform));   // "(linux-amd64)" on Linux
struct Host {
  /// The build target ("windows", "macos", "steamos"): the one offered
  /// first and the key of the game config's data folders.
  std::string_view target;
  /// The platform key the program names itself by: "windows-amd64",
  /// "macos-arm64", "macos-amd64", "linux-amd64".
  std::string_view platform;
  /// A pinned tool's asset key: "windows-amd64", "darwin-arm64",
  /// "darwin-amd64", "linux-amd64".
  std::string_view pinsKey;
  /// The name in an extra download's `hosts`: "windows", "macos", "linux".
  std::string_view fetchHost;
  /// The system the default folders follow: "windows", "darwin", "linux".
  std::string_view system;
  PathRules rules = PathRules::posix;

  /// Program files end in ".exe", and git may come as MinGit, only here.
  [[nodiscard]] constexpr bool windows() const { return target == "windows"; }
};

/// The Windows host, the product's own.
inline constexpr Host windowsHost{"windows", "windows-amd64", "windows-amd64", "windows", "windows", PathRules::windows};
/// A Mac with Apple's processor.
inline constexpr Host macArmHost{"macos", "macos-arm64", "darwin-arm64", "macos", "darwin", PathRules::posix};
/// A Mac with an Intel processor.
inline constexpr Host macIntelHost{"macos", "macos-amd64", "darwin-amd64", "macos", "darwin", PathRules::posix};
/// A Linux PC or a Steam Deck.
inline constexpr Host linuxHost{"steamos", "linux-amd64", "linux-amd64", "linux", "linux", PathRules::posix};

/// The host this program was built for.
#if defined(_WIN32)
inline constexpr Host thisHost = windowsHost;
#elif defined(__APPLE__) && defined(__aarch64__)
inline constexpr Host thisHost = macArmHost;
#elif defined(__APPLE__)
inline constexpr Host thisHost = macIntelHost;
#else
inline constexpr Host thisHost = linuxHost;
#endif
static_assert(thisHost.rules == hostRules, "the host's path rules are the build's");

}  // namespace hostinfo
