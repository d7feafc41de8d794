// The game config: everything game-specific, read from one JSON document of
// schema 1, checked whole by Validate, never changed once read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace gamecfg {

/// The game's identity. `slug` names the command line's script in the
/// clone, the settings folder (slug + "-wizard") and the build folder
/// (slug + "-ferrin").
struct Game {
  std::string name;
  std::string slug;
  std::string app;
  std::string product;
};

/// The release of the port's repository that a build clones.
struct Release {
  std::string repo;  ///< https address; empty only for a private game
  std::string tag;
  std::string commit;
  bool dev = false;  ///< a developer config: tag and commit may be empty
};

/// A pinned tool version (the build command line, the toolkit).
struct Pin {
  std::string tag;
  std::string commit;
  std::string url;  ///< may be empty
};

/// One extra download into the clone.
///
///   for (const auto& f : cfg.fetch) if (f.Unpacks()) ...
struct Fetch {
  std::string name;
  std::string url;
  std::string sha256;
  int64_t size = 0;  ///< 0 when not pinned
  std::string dest;  ///< relative path inside the clone, forward slashes
  std::optional<bool> unpack;  ///< absent means yes
  std::vector<std::string> hosts;  ///< empty means every host

  /// Whether the download is an archive unpacked into `dest` (absent: yes).
  [[nodiscard]] bool Unpacks() const { return unpack.value_or(true); }
};

struct Link {
  std::string text;
  std::string url;
};

/// One player-facing build option. It sets exactly one of a command-line
/// flag (`flag`, a bool or a choice) or a configuration key (`config`, with
/// a TOML literal per value in `toml`). `default_` and `private_` carry the
/// trailing underscore only because the plain names are C++ keywords.
///
///   for (const auto& v : opt.Choices()) ...   // "false", "true" for a bool
struct Option {
  std::string key;
  std::string label;
  std::string hint;
  std::optional<Link> hint_link;
  std::string font_hint;
  std::string kind;  ///< "bool", "choice" or "range"
  std::vector<std::string> values;
  base::json::Value default_;  ///< null when absent
  std::string config;
  std::string flag;
  std::map<std::string, std::string> toml;
  std::optional<int64_t> min;
  std::optional<int64_t> max;
  int64_t step = 0;
  std::map<std::string, std::string> labels;

  /// The values the option can take, as text, in order.
  [[nodiscard]] std::vector<std::string> Choices() const;
  /// The default as text ("true", "3", a choice's name; empty otherwise).
  [[nodiscard]] std::string DefaultValue() const;
  /// `step`, or 1 when it is 0.
  [[nodiscard]] int64_t RangeStep() const { return step == 0 ? 1 : step; }
};

struct Credit {
  std::string name;
  std::string role;
  std::string license;  ///< an SPDX expression
  std::string url;
};

/// An option of the game that the wizard leaves out; carried, never read.
struct Omitted {
  std::string key;
  std::string config;
  std::string why;
};

/// One game's description.
///
///   auto cfg = gamecfg::Parse(bytes);   // decoded and validated
///   if (!cfg) return cfg.error();       // "wizard config: ..."
struct Config {
  int schema = 0;
  Game game;
  Release release;
  Pin cli;
  Pin toolkit;
  std::vector<std::string> targets;  ///< in the config's own order
  std::map<std::string, std::string> data;  ///< target -> the game's data folder
  std::vector<Fetch> fetch;
  std::vector<Option> options;
  std::vector<Omitted> omitted;
  std::optional<bool> reads_config;
  std::optional<std::vector<Credit>> credits;  ///< absent: the default credits
  bool private_ = false;

  /// Every problem of the config in one error (one indented line each), or
  /// nothing when it is sound.
  [[nodiscard]] base::Status Validate() const;
  /// `credits` when the key was present (an empty list stays empty), else
  /// the five default credits.
  [[nodiscard]] std::vector<Credit> CreditList() const;
  /// `reads_config`, true when absent.
  [[nodiscard]] bool ReadsConfig() const { return reads_config.value_or(true); }
};

/// The platforms a config may list, in the order messages list them.
[[nodiscard]] const std::vector<std::string>& knownTargets();
/// The host names a download may list.
[[nodiscard]] const std::vector<std::string>& knownHosts();
/// The credits shown when a config has no `credits` key.
[[nodiscard]] const std::vector<Credit>& defaultCredits();

/// Decodes and validates one document. A decoding error reads
/// "wizard config: <decoder's message>"; a validation error is returned as
/// Validate gives it.
[[nodiscard]] base::Result<Config> Parse(std::string_view bytes);

/// Whether built-in config bytes mean "no built-in config": only white
/// space, or exactly "{}" once trimmed.
[[nodiscard]] bool Empty(std::string_view bytes);

/// The built-in config; nullopt when the program was built without one.
[[nodiscard]] base::Result<std::optional<Config>> Embedded();
/// Embedded's rule applied to the given bytes.
[[nodiscard]] base::Result<std::optional<Config>> EmbeddedFrom(std::string_view bytes);
/// The built-in config's bytes as built into the program.
[[nodiscard]] std::string_view embeddedBytes();

/// Whether `dest` is a clean relative path inside the clone, with the host's
/// path rules (`LocalDest`) or those of Windows or POSIX named explicitly.
[[nodiscard]] bool LocalDest(std::string_view dest);
[[nodiscard]] bool localDestFor(std::string_view dest, bool windowsRules);

/// Whether the text is a usable https address: the scheme is https in any
/// case, the host part names a host, and it holds no blank or line break.
[[nodiscard]] bool httpsURL(std::string_view text);

}  // namespace gamecfg
