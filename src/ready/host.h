// The host a build of the wizard runs on, as one value: which target it
// is, which pinned assets and extra downloads apply, and its path rules.
// Code that depends on the host takes a `Host`, so the Windows behaviour is
// exercised on every machine.
#pragma once

#include <string>
#include <string_view>

#include "hostinfo/paths.h"

namespace ready {

/// This computer as getting ready sees it.
///
///   ready::Prepare(scope, cfg, pins, root, {}, std::nullopt, say, step, ready::realCalls(), ready::windowsHost());
struct Host {
  std::string target;     ///< "windows", "macos" or "steamos": the game config's data folder key
  std::string pinsKey;    ///< a pinned tool's asset key: "windows-amd64", "darwin-arm64", "linux-amd64"
  std::string fetchHost;  ///< the host name in an extra download's `hosts`: "windows", "macos", "linux"
  hostinfo::PathRules rules = hostinfo::hostRules;

  /// Program files end in ".exe" and git may come as MinGit only here.
  [[nodiscard]] bool windows() const { return target == "windows"; }
};

/// The Windows host, the product's own.
[[nodiscard]] Host windowsHost();
/// The host this program was built for.
[[nodiscard]] Host thisHost();

/// The name of a program file on the host: "uv.exe" on Windows, "uv" elsewhere.
[[nodiscard]] std::string exe(std::string_view name, const Host& host = thisHost());

}  // namespace ready
