// The built-in pins of the wizard's own tool downloads (uv, MinGit, the
// Homebrew installer): each asset's address, SHA-256 and size.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/error.h"

namespace fetch {

/// What a pin's digest reads until the real one has been taken: plainly not
/// a digest. A download or install of such a pin is refused before any
/// request, as one without a digest is.
inline constexpr std::string_view placeholderDigest = "not-pinned-yet";

/// Whether `sha256` pins anything: neither empty nor the placeholder.
[[nodiscard]] bool Pinned(std::string_view sha256);

/// One pinned download. `sha256` is hex, compared without regard to case;
/// a download without one (or with the placeholder) is refused. `size` is 0
/// when the pin gives none.
struct Asset {
  std::string url;
  std::string sha256;
  int64_t size = 0;
};

/// One pinned tool: its version and its assets keyed by system and
/// processor ("windows-amd64", "darwin-arm64", "linux-amd64", ...).
///
///   if (auto it = pins.uv.assets.find("windows-amd64"); it != pins.uv.assets.end()) ...
struct Tool {
  std::string version;
  std::map<std::string, Asset> assets;
};

/// The pinned downloads: uv, MinGit and the Homebrew install script.
struct Pins {
  Tool uv;
  Tool mingit;
  Asset homebrew_install;
};

/// Decodes a pins document (keys matched without regard to case, unknown
/// keys ignored); an error reads "pins.json: <decoder's message>".
[[nodiscard]] base::Result<Pins> LoadPins(std::string_view bytes);

/// The pins file built into the program.
[[nodiscard]] std::string_view pinsJSON();

}  // namespace fetch
