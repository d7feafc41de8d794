// A game config for the page-logic tests: a labelled range, a bool with a
// settings key, the two asset tweaks, a three- and a four-valued choice,
// and data folders for two of its three platforms.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gamecfg/gamecfg.h"
#include "model/state.h"

namespace readytest {

// Turns a JSON text into a config through the real parser, then offers a new state and an option
// lookup on top of it. The extra text is spliced in after the options array, so it has to begin
// with a comma, as in `, "reads_config": false`. A text that doesn't parse fails the test but
// still yields an empty config, so callers never hold a null pointer.
inline std::shared_ptr<const gamecfg::Config> config(const std::string& extra = "") {
  std::string doc = R"({
    "schema": 1,
    "game": {"name": "Velocitune", "slug": "glidex", "app": "Velocitune"},
    "release": {"repo": "https://example.org/g.git", "tag": "v2026.11.3", "commit": "abc"},
    "targets": ["windows", "steamos", "macos"],
    "data": {"windows": "%LOCALAPPDATA%\\Velocitune\\", "macos": "~/Library/Application Support/Velocitune/"},
    "options": [
      {"key": "scale", "label": "Render scale", "kind": "range", "min": 1, "max": 4, "default": 1,
       "config": "render.scale", "toml": {"1": "1", "2": "2", "3": "3", "4": "4"},
       "labels": {"1": "640×480", "2": "1280×960", "4": "2560×1920"}},
      {"key": "fullscreen", "label": "Start fullscreen", "kind": "bool", "default": false,
       "config": "present.fullscreen", "toml": {"false": "false", "true": "true"}},
      {"key": "hud", "label": "Sharper HUD", "kind": "bool", "default": false, "flag": "--hud-pack"},
      {"key": "textures", "label": "Textures", "kind": "choice", "values": ["off", "soft", "sharp"],
       "default": "off", "flag": "--texture-preset"},
      {"key": "filter", "label": "Filter", "kind": "choice", "values": ["none", "linear", "cubic", "lanczos"],
       "default": "linear", "flag": "--filter"}
    ])" + extra + R"(
  })";
  auto c = gamecfg::Parse(doc);
  EXPECT_TRUE(c) << c.error().message();
  return std::make_shared<const gamecfg::Config>(c ? *c : gamecfg::Config{});
}

// Each call parses its own config, so a test may change its state without affecting another.
inline model::State fresh(const std::string& extra = "") {
  auto s = model::State::New(config(extra), "windows");
  s.Path = "fresh";
  return s;
}

inline const gamecfg::Option& option(const model::State& s, const std::string& key) {
  const gamecfg::Option* o = s.option(key);
  EXPECT_NE(o, nullptr) << key;
  // Static because a reference to it is returned. EXPECT_NE doesn't end the test, so after an
  // unknown key the caller goes on with this empty option.
  static const gamecfg::Option none;
  return o ? *o : none;
}

}  // namespace readytest
