// The clone and the local source against real git and real repositories.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "../fixtures/shell.h"
#include "base/files.h"
#include "repo/git.h"

namespace fs = std::filesystem;

namespace {

using testsh::sh;

std::string slurp(const fs::path& p) {
  auto r = base::readFile(p);
  return r ? *r : "<missing>";
}

void spit(const fs::path& p, std::string_view text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

class GitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("repo-git-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    // Commits need an author; the user's own git configuration stays out.
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    ::setenv("GIT_AUTHOR_NAME", "t", 1);
    ::setenv("GIT_AUTHOR_EMAIL", "t@example.org", 1);
    ::setenv("GIT_COMMITTER_NAME", "t", 1);
    ::setenv("GIT_COMMITTER_EMAIL", "t@example.org", 1);
    ::setenv("GIT_TERMINAL_PROMPT", "0", 1);
    git_.Bin = "git";
    git_.ErrLog = [this](std::string_view s) {
      std::lock_guard l(mu_);
      errLog_ += s;
    };
  }
  void TearDown() override { fs::remove_all(root_); }

  // An origin repository with a tagged first commit; answers its commit.
  std::string makeOrigin(const std::string& tag = "v1") {
    origin_ = root_ / "origin";
    fs::create_directories(origin_);
    sh(origin_, "git init -q -b main . && printf 'one\\n' > a.txt && printf 'x\\n' > ' lead.txt' && "
                "git add -A && git commit -q -m one && git tag " + tag);
    return sh(origin_, "git rev-parse HEAD");
  }
  std::string commitInOrigin(const std::string& file, const std::string& text, const std::string& tag = "") {
    spit(origin_ / file, text);
    sh(origin_, "git add -A && git commit -q -m more" + (tag.empty() ? "" : " && git tag " + tag));
    return sh(origin_, "git rev-parse HEAD");
  }
  std::string url() const { return "file://" + origin_.string(); }
  fs::path src() const { return root_ / "build" / "src"; }

  fs::path root_, origin_;
  repo::Git git_;
  base::Scope scope_;
  std::mutex mu_;
  std::string errLog_;
};

TEST_F(GitTest, FreshCloneAtTheTagWithItsMarker) {
  std::string c1 = makeOrigin();
  fs::create_directories(src());  // an empty folder is taken over
  // A staging folder left behind goes, but a link inside it is removed as a
  // link: what it points at stays.
  fs::create_directories(root_ / "keep");
  spit(root_ / "keep" / "mine.txt", "mine");
  fs::create_directories(root_ / "build" / "src.partial");
  fs::create_directory_symlink(root_ / "keep", root_ / "build" / "src.partial" / "link");
  auto r = git_.Ensure(scope_, url(), "v1", c1, std::nullopt, src());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Commit, c1);
  EXPECT_EQ(r->Before, "");
  EXPECT_EQ(slurp(src() / "a.txt"), "one\n");
  EXPECT_FALSE(fs::exists(root_ / "build" / "src.partial"));
  EXPECT_EQ(slurp(root_ / "keep" / "mine.txt"), "mine");
  auto m = repo::MarkIn(src());
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (repo::Mark{"repo", "v1", c1, ""}));
  EXPECT_EQ(git_.ReadMark(scope_, src()), m);
  auto perms = fs::status(src() / ".git" / "qln" / "wizard.json").permissions();
  EXPECT_EQ(perms & fs::perms::all, fs::perms(0644));
  EXPECT_EQ(sh(src(), "git rev-parse --is-shallow-repository"), "true");
}

TEST_F(GitTest, RefusesFoldersItDidNotMake) {
  std::string c1 = makeOrigin();
  // A folder holding a file but no ".git".
  fs::create_directories(src());
  spit(src() / "notes.txt", "mine");
  auto r = git_.Ensure(scope_, url(), "v1", c1, std::nullopt, src());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            src().string() + " exists and is not a clone: move it away or pick another build folder");
  EXPECT_EQ(slurp(src() / "notes.txt"), "mine");
  fs::remove_all(src());

  // A full (not shallow) clone without a marker is not the wizard's.
  fs::create_directories(src().parent_path());
  sh(src().parent_path(), "git clone -q '" + url() + "' src");
  r = git_.Ensure(scope_, url(), "v1", c1, std::nullopt, src());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            src().string() + " holds a clone the wizard did not make: move it away or pick another build folder");
  fs::remove_all(src());

  // A ".git" without a HEAD.
  fs::create_directories(src() / ".git");
  r = git_.Ensure(scope_, url(), "v1", c1, std::nullopt, src());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            src().string() + " holds a broken clone (no HEAD): move it away or pick another build folder");
}

TEST_F(GitTest, AdoptsAShallowCloneOfTheSameAddressWithATagAtHead) {
  std::string c1 = makeOrigin();
  fs::create_directories(src().parent_path());
  sh(src().parent_path(), "git clone -q --branch v1 --depth 1 '" + url() + "' src 2>/dev/null");
  auto r = git_.Ensure(scope_, url(), "v1", c1, std::nullopt, src());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Before, c1);
  EXPECT_EQ(repo::MarkIn(src()), (repo::Mark{"repo", "v1", c1, ""}));
}

TEST_F(GitTest, MovesAClonedFolderToANewTag) {
  std::string c1 = makeOrigin();
  ASSERT_TRUE(git_.Ensure(scope_, url(), "v1", c1, std::nullopt, src()));
  std::string c2 = commitInOrigin("a.txt", "two\n", "v2");
  spit(src() / "untracked.txt", "ignored");  // untracked files never count

  auto r = git_.Ensure(scope_, url(), "v2", c2, std::nullopt, src());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Commit, c2);
  EXPECT_EQ(r->Before, c1);
  EXPECT_EQ(slurp(src() / "a.txt"), "two\n");
  EXPECT_EQ(repo::MarkIn(src()), (repo::Mark{"repo", "v2", c2, ""}));

  // Already at the pinned commit: the origin is re-pointed and nothing is
  // fetched (the new address does not even exist).
  std::string elsewhere = "file://" + (root_ / "gone").string();
  r = git_.Ensure(scope_, elsewhere, "v2", c2, std::nullopt, src());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Before, c2);
  EXPECT_EQ(sh(src(), "git config --get remote.origin.url"), elsewhere);

  // A fetch that fails leaves the clone unchanged.
  r = git_.Ensure(scope_, elsewhere, "v3", c1, std::nullopt, src());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message().rfind("cannot fetch " + elsewhere + " v3 (the build folder is unchanged): git fetch -q --depth 1 origin tag v3: ", 0), 0u)
      << r.error().message();
  EXPECT_EQ(sh(src(), "git rev-parse HEAD"), c2);
}

TEST_F(GitTest, ATagThatMovedIsRefusedAndNothingChanges) {
  std::string c1 = makeOrigin();
  std::string other = commitInOrigin("a.txt", "two\n", "v2");
  const std::string pinned = "0123456789abcdef0123456789abcdef01234567";

  // On a fresh clone: the staging clone is removed.
  auto r = git_.Ensure(scope_, url(), "v2", pinned, std::nullopt, src());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "the tag v2 of " + url() + " is " + other.substr(0, 12) +
                                     ", but this wizard was built for 0123456789ab: the tag moved; download "
                                     "the wizard again from the release page");
  EXPECT_FALSE(fs::exists(src()));
  EXPECT_FALSE(fs::exists(root_ / "build" / "src.partial"));

  // On an update: the clone stays where it was.
  ASSERT_TRUE(git_.Ensure(scope_, url(), "v1", c1, std::nullopt, src()));
  r = git_.Ensure(scope_, url(), "v2", pinned, std::nullopt, src());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("is " + other.substr(0, 12) + ", but"), std::string::npos);
  EXPECT_EQ(sh(src(), "git rev-parse HEAD"), c1);
  EXPECT_EQ(repo::MarkIn(src())->Ref, "v1");
}

TEST_F(GitTest, LocalChangesAreRefusedAndKept) {
  std::string c1 = makeOrigin();
  ASSERT_TRUE(git_.Ensure(scope_, url(), "v1", c1, std::nullopt, src()));
  std::string c2 = commitInOrigin("a.txt", "two\n", "v2");
  const std::string refusal = src().string() +
                              " has local changes: commit or move them away, or pick another build folder "
                              "(the wizard never overwrites them)";
  // A real edit of a file whose name begins with a blank: git's "-z" lists
  // must be read as they are, or this edit would be taken for a line-ending
  // change and checked out over.
  for (const char* file : {" lead.txt", "a.txt"}) {
    spit(src() / file, "my edit\n");
    auto r = git_.Ensure(scope_, url(), "v2", c2, std::nullopt, src());
    ASSERT_FALSE(r) << file;
    EXPECT_EQ(r.error().message(), refusal);
    EXPECT_EQ(slurp(src() / file), "my edit\n") << file;
    sh(src(), "git checkout -q -- .");
  }
}

TEST_F(GitTest, FilesChangedOnlyInLineEndingsAreRestored) {
  std::string c1 = makeOrigin();
  ASSERT_TRUE(git_.Ensure(scope_, url(), "v1", c1, std::nullopt, src()));
  std::string c2 = commitInOrigin("b.txt", "b\n", "v2");
  // git itself says which changes are real; a wrapper stands in for a host
  // whose conversion makes git report a file as modified while "diff" finds
  // no change in it, and records the restoring checkout.
  fs::path wrapper = root_ / "git-wrap";
  spit(wrapper,
       "#!/bin/sh\n"
       "if [ \"$1\" = diff ]; then exit 0; fi\n"
       "if [ \"$1\" = checkout ] && [ \"$2\" = -- ]; then shift 2; printf '[%s]' \"$@\" > '" +
           (root_ / "restored").string() + "'; echo \"$GIT_LITERAL_PATHSPECS\" >> '" +
           (root_ / "restored").string() + "'; exec git checkout -- \"$@\"; fi\n"
       "exec git \"$@\"\n");
  fs::permissions(wrapper, fs::perms(0755));
  repo::Git wrapped = git_;
  wrapped.Bin = wrapper.string();
  spit(src() / " lead.txt", "x\r\n");
  auto r = wrapped.Ensure(scope_, url(), "v2", c2, std::nullopt, src());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(slurp(root_ / "restored"), "[ lead.txt]1\n");
  EXPECT_EQ(slurp(src() / " lead.txt"), "x\n");
  EXPECT_EQ(r->Commit, c2);
}

TEST_F(GitTest, RefusesTagsAndAddressesGitWouldTakeForOptions) {
  std::string c1 = makeOrigin();
  auto r = git_.Ensure(scope_, url(), "--upload-pack=touch pwned", c1, std::nullopt, src());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "the tag \"--upload-pack=touch pwned\" begins with \"-\": git would take it for an option");
  r = git_.Ensure(scope_, "--upload-pack=touch pwned", "v1", c1, std::nullopt, src());
  ASSERT_FALSE(r);
  EXPECT_FALSE(fs::exists(src()));
  EXPECT_EQ(git_.Ensure(scope_, url(), "", c1, std::nullopt, src()).error().message(), "no release tag to clone");
  auto f = git_.fetchLocal(scope_, origin_, "--help");
  ASSERT_FALSE(f);
}

TEST_F(GitTest, CredentialsInAnAddressNeverShow) {
  repo::Git g = git_;
  auto r = g.Ensure(scope_, "https://user:s3cret@127.0.0.1:1/o/r", "v1", "abc", std::nullopt, src());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message().find("s3cret"), std::string::npos) << r.error().message();
  EXPECT_NE(r.error().message().find("https://***@127.0.0.1:1/o/r"), std::string::npos) << r.error().message();
  EXPECT_EQ(errLog_.find("s3cret"), std::string::npos) << errLog_;
  r = g.Ensure(scope_, "-https://user:s3cret@127.0.0.1:1/o/r", "v1", "abc", std::nullopt, src());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "the repository address \"-https://***@127.0.0.1:1/o/r\" begins with \"-\": git would take it for an option");
}

TEST_F(GitTest, ABareProgramNameIsOnlyLookedUpNeverTakenFromTheCurrentFolder) {
  fs::path here = fs::current_path();
  spit(root_ / "git-here", "#!/bin/sh\ntouch '" + (root_ / "ran").string() + "'\n");
  fs::permissions(root_ / "git-here", fs::perms(0755));
  fs::current_path(root_);
  repo::Git g = git_;
  g.Bin = "git-here";
  auto r = g.run(scope_, root_, {"status"});
  fs::current_path(here);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "git status: \"git-here\": executable file not found in PATH");
  EXPECT_FALSE(fs::exists(root_ / "ran"));
}

TEST(LineEndingOnly, TakesWorkTreeOnlyModificationsThatDiffDoesNotName) {
  using namespace std::string_literals;
  const std::string h = " N... 100644 100644 100644 aaaa aaaa ";
  std::string status = "1 .M"s + h + "crlf.txt\0"s +   // restored
                       "1 .M"s + h + " blank lead\0"s + // restored, blank kept
                       "1 .M"s + h + "real.txt\0"s +    // really changed
                       "1 M."s + h + "staged.txt\0"s +  // changed in the index
                       "1 MM"s + h + "both.txt\0"s +
                       "2 R. N... 100644 100644 100644 aaaa aaaa R100 new.txt\0old.txt\0"s;
  std::string diff = "real.txt\0 blank\0"s;
  EXPECT_EQ(repo::lineEndingOnly(status, diff), (std::vector<std::string>{"crlf.txt", " blank lead"}));
  EXPECT_TRUE(repo::lineEndingOnly("", "").empty());
}

TEST_F(GitTest, BundleHeads) {
  makeOrigin();
  sh(origin_, "git bundle create -q ../one.bundle main 2>/dev/null && git branch other && "
              "git bundle create -q ../two.bundle main other 2>/dev/null");
  auto one = repo::ParseSource((root_ / "one.bundle").string());
  ASSERT_TRUE(one);
  auto ref = git_.LocalRef(scope_, *one);
  ASSERT_TRUE(ref) << ref.error().message();
  EXPECT_EQ(*ref, "refs/heads/main");
  EXPECT_FALSE(git_.Dirty(scope_, *one));

  repo::Local two{(root_ / "two.bundle").string(), "", true};
  ref = git_.LocalRef(scope_, two);
  ASSERT_FALSE(ref);
  EXPECT_EQ(ref.error().message(), "--source " + two.Path +
                                       ": the bundle has 2 heads (refs/heads/main, refs/heads/other): name "
                                       "one as PATH#REF");

  spit(root_ / "junk.bundle", "no bundle");
  ref = git_.LocalRef(scope_, repo::Local{(root_ / "junk.bundle").string(), "", true});
  ASSERT_FALSE(ref);
  EXPECT_EQ(ref.error().message().rfind("--source " + (root_ / "junk.bundle").string() + ": not a git bundle (git bundle list-heads ", 0), 0u)
      << ref.error().message();

  // A clone of a bundle at its one head.
  auto r = git_.Ensure(scope_, "", "", "", *one, src());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(repo::MarkIn(src()), (repo::Mark{"local", "refs/heads/main", r->Commit, "bundle"}));
}

TEST_F(GitTest, SnapshotOfADirtyCheckoutAtARef) {
  std::string c1 = makeOrigin();
  std::string c2 = commitInOrigin("a.txt", "two\n");
  sh(origin_, "git branch feature " + c1);
  spit(origin_ / "a.txt", "uncommitted\n");

  auto l = repo::ParseSource(origin_.string() + "#feature");
  ASSERT_TRUE(l);
  EXPECT_TRUE(git_.Dirty(scope_, *l));
  auto s = git_.Snapshot(scope_, *l, root_);
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(s->Commit, c1);
  EXPECT_EQ(s->Path.filename(), "src");
  EXPECT_EQ(s->Path.parent_path().parent_path(), root_);
  EXPECT_EQ(s->Path.parent_path().filename().string().rfind("qln-source-", 0), 0u);
  EXPECT_EQ(slurp(s->Path / "a.txt"), "one\n");

  // Without a ref the checkout's HEAD; a bad ref leaves nothing behind.
  repo::Local head{origin_.string(), "", false};
  s = git_.Snapshot(scope_, head, root_);
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(s->Commit, c2);
  sh(origin_, "git checkout -q -- a.txt");
  EXPECT_FALSE(git_.Dirty(scope_, head));

  fs::path empty = root_ / "snaps";
  fs::create_directories(empty);
  auto bad = git_.Snapshot(scope_, repo::Local{origin_.string(), "nosuchref", false}, empty);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message().rfind("the local source has no nosuchref: git fetch -q --no-tags origin nosuchref: ", 0), 0u)
      << bad.error().message();
  EXPECT_TRUE(fs::is_empty(empty));
}

TEST_F(GitTest, LocalSourceCloneFollowsTheCheckout) {
  std::string c1 = makeOrigin();
  repo::Local l{origin_.string(), "", false};
  auto r = git_.Ensure(scope_, "https://example.invalid/o/r", "v9", "pinned", l, src());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Commit, c1);
  EXPECT_EQ(repo::MarkIn(src()), (repo::Mark{"local", "HEAD", c1, "checkout"}));

  // The checkout moves on; the build folder's clone fetches HEAD again.
  std::string c2 = commitInOrigin("a.txt", "two\n");
  r = git_.Ensure(scope_, "", "", "", l, src());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Commit, c2);
  EXPECT_EQ(r->Before, c1);
  EXPECT_EQ(slurp(src() / "a.txt"), "two\n");

  // A ref that cannot be fetched by name but names a commit the clone has
  // (an abbreviated id) is accepted.
  repo::Local byId{origin_.string(), c1.substr(0, 10), false};
  r = git_.Ensure(scope_, "", "", "", byId, src());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->Commit, c1);
  EXPECT_EQ(repo::MarkIn(src())->Ref, c1.substr(0, 10));

  // A clone of the pinned release is moved back from a local source.
  r = git_.Ensure(scope_, url(), "v1", c1, std::nullopt, src());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(repo::MarkIn(src()), (repo::Mark{"repo", "v1", c1, ""}));
}

TEST(CloneArgs, Order) {
  EXPECT_EQ(repo::CloneArgs("v1", "https://h/x", "/b/src.partial"),
            (std::vector<std::string>{"clone", "--branch", "v1", "--depth", "1", "--", "https://h/x", "/b/src.partial"}));
}

}  // namespace
