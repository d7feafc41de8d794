// This build's host: its target, platform key, pins key and download host
// name. They are constants of the build; code that depends on them takes a
// `Host`, so the Windows form can be exercised on any machine.
#pragma once

#include <string>

#include "hostinfo/paths.h"

namespace app {

struct Host {
  std::string target;    ///< "windows", "steamos" or "macos"
  std::string platform;  ///< the platform key: "windows-amd64", "linux-amd64", "macos-arm64", ...
  std::string pinsKey;   ///< the pins' asset key: "windows-amd64", "linux-amd64", "darwin-arm64", ...
  std::string fetchHost; ///< the host name of download entries: "windows", "linux" or "macos"
  hostinfo::PathRules rules = hostinfo::hostRules;
};

/// The Windows host, the product's own.
[[nodiscard]] Host windowsHost();
/// The host this program was built for.
[[nodiscard]] Host thisHost();

}  // namespace app
