// A game config for the state tests: the built-in two options plus a HUD
// pack bool and a texture preset choice (the two asset tweaks).
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "gamecfg/gamecfg.h"

namespace modeltest {

inline std::shared_ptr<const gamecfg::Config> config(const char* targets = R"(["windows","steamos","macos"])") {
  std::string doc = std::string(R"({
    "schema": 1,
    "game": {"name": "Velocitune", "slug": "glidex"},
    "release": {"repo": "https://example.org/g.git", "tag": "v1", "commit": "abc"},
    "targets": )") + targets + R"(,
    "options": [
      {"key": "scale", "label": "Render scale", "kind": "range", "min": 1, "max": 4, "default": 1,
       "config": "render.scale", "toml": {"1": "1", "2": "2", "3": "3", "4": "4"}},
      {"key": "fullscreen", "label": "Start fullscreen", "kind": "bool", "default": false,
       "config": "present.fullscreen", "toml": {"false": "false", "true": "true"}},
      {"key": "hud", "label": "HUD pack", "kind": "bool", "default": false, "flag": "--hud-pack"},
      {"key": "textures", "label": "Textures", "kind": "choice", "values": ["off", "soft", "sharp"],
       "default": "off", "flag": "--texture-preset"},
      {"key": "vsync", "label": "Vsync", "kind": "bool", "default": false, "flag": "--vsync"}
    ]
  })";
  auto c = gamecfg::Parse(doc);
  EXPECT_TRUE(c) << c.error().message();
  return std::make_shared<const gamecfg::Config>(c ? *c : gamecfg::Config{});
}

}  // namespace modeltest
