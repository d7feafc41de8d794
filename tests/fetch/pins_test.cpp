// The pins file: the built-in one decodes whole, and decoding is lenient
// about case and unknown keys but names the field of a type mismatch.
#include "fetch/pins.h"

#include <gtest/gtest.h>

namespace {

TEST(Pins, BuiltInPinsAreComplete) {
  auto p = fetch::LoadPins(fetch::pinsJSON());
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->uv.version, "0.13.1");
  for (const char* key : {"windows-amd64", "darwin-amd64", "darwin-arm64", "linux-amd64"}) {
    ASSERT_TRUE(p->uv.assets.contains(key)) << key;
    const auto& a = p->uv.assets.at(key);
    EXPECT_TRUE(a.url.starts_with("https://")) << key;
    EXPECT_EQ(a.sha256.size(), 64u) << key;
    EXPECT_GT(a.size, 0) << key;
  }
  EXPECT_EQ(p->mingit.version, "2.56.0.windows.2");
  ASSERT_TRUE(p->mingit.assets.contains("windows-amd64"));
  EXPECT_TRUE(p->mingit.assets.at("windows-amd64").url.ends_with(".zip"));
  EXPECT_TRUE(p->homebrew_install.url.starts_with("https://"));
  EXPECT_EQ(p->homebrew_install.sha256.size(), 64u);
  EXPECT_GT(p->homebrew_install.size, 0);
}

TEST(Pins, LenientKeysAndAbsentSize) {
  auto p = fetch::LoadPins(R"({"UV": {"Version": "1", "assets": {"linux-amd64": {"URL": "https://x/u", "SHA256": "AB"}}},
                               "comment": "ignored", "homebrew_install": null})");
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->uv.version, "1");
  EXPECT_EQ(p->uv.assets.at("linux-amd64").url, "https://x/u");
  EXPECT_EQ(p->uv.assets.at("linux-amd64").sha256, "AB");
  EXPECT_EQ(p->uv.assets.at("linux-amd64").size, 0);
  EXPECT_TRUE(p->mingit.assets.empty());
}

TEST(Pins, Errors) {
  struct Case {
    const char* doc;
    const char* want;
  } cases[] = {
      {R"({"uv": {"assets": {"linux-amd64": {"size": "big"}}}})",
       "pins.json: uv.assets.linux-amd64.size: want integer, got string"},
      {R"({"mingit": []})", "pins.json: mingit: want object, got array"},
      {R"([1])", "pins.json: want object, got array"},
  };
  for (const auto& c : cases) {
    auto p = fetch::LoadPins(c.doc);
    ASSERT_FALSE(p) << c.doc;
    EXPECT_EQ(p.error().message(), c.want);
  }
  auto broken = fetch::LoadPins("{");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message().starts_with("pins.json: ")) << broken.error().message();
}

}  // namespace
