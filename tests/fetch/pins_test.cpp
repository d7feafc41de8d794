// The pins file: the built-in one decodes whole, and decoding is lenient
// about case and unknown keys but names the field of a type mismatch.
#include "fetch/pins.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "re2/re2.h"

namespace {

// Each built-in pin is either real (a lower-case SHA-256 and a size) or
// plainly a placeholder (the placeholder digest and no size) that no reader
// can take for a pin, and the file's comment says which values those are.
TEST(Pins, BuiltInPinsAreCompleteOrPlainlyPlaceholders) {
  auto p = fetch::LoadPins(fetch::pinsJSON());
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->uv.version, "0.13.1");
  EXPECT_EQ(p->mingit.version, "2.56.0.windows.2");
  std::vector<std::pair<std::string, fetch::Asset>> all;
  for (const char* key : {"windows-amd64", "darwin-amd64", "darwin-arm64", "linux-amd64"}) {
    ASSERT_TRUE(p->uv.assets.contains(key)) << key;
    all.emplace_back(std::string("uv ") + key, p->uv.assets.at(key));
  }
  ASSERT_TRUE(p->mingit.assets.contains("windows-amd64"));
  EXPECT_TRUE(p->mingit.assets.at("windows-amd64").url.ends_with(".zip"));
  all.emplace_back("mingit", p->mingit.assets.at("windows-amd64"));
  all.emplace_back("homebrew_install", p->homebrew_install);
  bool anyPlaceholder = false;
  for (const auto& [name, a] : all) {
    EXPECT_TRUE(a.url.starts_with("https://")) << name;
    if (fetch::Pinned(a.sha256)) {
      EXPECT_TRUE(RE2::FullMatch(a.sha256, "[0-9a-f]{64}")) << name << ": " << a.sha256;
      EXPECT_GT(a.size, 0) << name;
    } else {
      anyPlaceholder = true;
      EXPECT_EQ(a.sha256, fetch::placeholderDigest) << name;
      EXPECT_EQ(a.size, 0) << name << ": a placeholder pin has no size that could pass for a real one";
    }
  }
  auto doc = base::json::parse(fetch::pinsJSON());
  ASSERT_TRUE(doc);
  std::string comment = doc->value("comment", "");
  if (anyPlaceholder) {
    EXPECT_NE(comment.find(std::string(fetch::placeholderDigest)), std::string::npos) << comment;
    EXPECT_NE(comment.find("placeholder"), std::string::npos) << comment;
  }
}

TEST(Pins, PinnedIsNeitherEmptyNorThePlaceholder) {
  EXPECT_TRUE(fetch::Pinned(std::string(64, 'a')));
  EXPECT_FALSE(fetch::Pinned(""));
  EXPECT_FALSE(fetch::Pinned(fetch::placeholderDigest));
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
