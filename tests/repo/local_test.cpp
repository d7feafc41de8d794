#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "repo/local.h"
#include "repo/mark.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("repo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

TEST(ParseSource, PathsRefsAndRefusals) {
  TempDir t;
  fs::create_directories(t.path() / "co" / ".git");
  fs::create_directories(t.path() / "plain");
  std::ofstream(t.path() / "b.bundle") << "not looked into";
  std::string co = (t.path() / "co").string();
  std::string bundle = (t.path() / "b.bundle").string();

  auto l = repo::ParseSource(co + "#feature");
  ASSERT_TRUE(l) << l.error().message();
  EXPECT_EQ(l->Path, co);
  EXPECT_EQ(l->Ref, "feature");
  EXPECT_FALSE(l->Bundle);
  EXPECT_EQ(l->Via(), "checkout");

  // Only the last "#" splits; a trailing separator is dropped.
  fs::create_directories(t.path() / "a#b" / ".git");
  l = repo::ParseSource((t.path() / "a#b").string() + "/#x");
  ASSERT_TRUE(l) << l.error().message();
  EXPECT_EQ(l->Path, (t.path() / "a#b").string());
  EXPECT_EQ(l->Ref, "x");

  l = repo::ParseSource(bundle);
  ASSERT_TRUE(l) << l.error().message();
  EXPECT_TRUE(l->Bundle);
  EXPECT_EQ(l->Ref, "");
  EXPECT_EQ(l->URL(), bundle);
  EXPECT_EQ(l->Via(), "bundle");

  struct Bad {
    std::string value;
    std::string want;
  } bad[] = {
      {co + "#", "--source " + co + "#: no ref after #"},
      {(t.path() / "plain").string(), "--source " + (t.path() / "plain").string() + ": not a git checkout (no .git)"},
      {co + "#--upload-pack=touch x", "--source " + co + "#--upload-pack=touch x: the ref \"--upload-pack=touch x\" begins with \"-\": git would take it for an option"},
  };
  for (const auto& b : bad) {
    auto r = repo::ParseSource(b.value);
    ASSERT_FALSE(r) << b.value;
    EXPECT_EQ(r.error().message(), b.want);
  }
  auto missing = repo::ParseSource((t.path() / "gone").string() + "#main");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message().rfind("--source " + (t.path() / "gone").string() + "#main: ", 0), 0u)
      << missing.error().message();
}

TEST(LocalURL, CheckoutAddresses) {
  struct Case {
    std::string path;
    std::string want;
  } cases[] = {
      {"/home/me/port", "file:///home/me/port"},
      {"C:\\Users\\me\\port", "file:///C:/Users/me/port"},
      {"\\\\server\\share\\port", "file:////server/share/port"},
  };
  for (const auto& c : cases) EXPECT_EQ((repo::Local{c.path, "", false}.URL()), c.want);
  EXPECT_EQ((repo::Local{"C:\\b.bundle", "", true}.URL()), "C:\\b.bundle");
}

TEST(Mark, TextAndReading) {
  repo::Mark m{"local", "feature", "0123456789abcdef0123456789abcdef01234567", "checkout"};
  std::string text = repo::markText(m);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find("\n  \"origin\": \"local\""), std::string::npos) << text;
  EXPECT_EQ(repo::parseMark(text), m);
  EXPECT_EQ(repo::markText({"repo", "v1", "abc", ""}).find("via"), std::string::npos);

  EXPECT_FALSE(repo::parseMark(R"({"origin":"someone","ref":"v1","commit":"abc"})"));
  EXPECT_FALSE(repo::parseMark(R"({"origin":"repo","ref":1})"));
  EXPECT_FALSE(repo::parseMark("{"));

  TempDir t;
  fs::create_directories(t.path() / ".git" / "qln");
  auto file = t.path() / ".git" / "qln" / "wizard.json";
  EXPECT_FALSE(repo::MarkIn(t.path()));
  ASSERT_TRUE(base::writeFileAtomic(file, text));
  EXPECT_EQ(repo::MarkIn(t.path()), m);
  ASSERT_TRUE(base::writeFileAtomic(file, R"({"origin":"repo","ref":"v1","commit":""})"));
  EXPECT_FALSE(repo::MarkIn(t.path()));  // no commit
  ASSERT_TRUE(base::writeFileAtomic(file, R"({"origin":"nobody","ref":"v1","commit":"abc"})"));
  EXPECT_FALSE(repo::MarkIn(t.path()));
}

}  // namespace
