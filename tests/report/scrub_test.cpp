// Redaction of the help report.
#include <gtest/gtest.h>

#include "report/host.h"
#include "report/scrub.h"

namespace {

using report::hostFacts;
using report::newScrubber;
using report::userNames;

struct Case {
  std::string in, want;
};

void check(const report::scrubber& s, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(s.scrub(c.in), c.want) << c.in;
}

TEST(Scrub, WindowsHomeUsersNamesAndIds) {
  auto s = newScrubber("C:\\Users\\Ann Lee\\", {"Ann Lee", "al", "user"}, "ANN-PC", true,
                       {"C:\\Users\\ANNLEE~1"});
  check(s, {
               {"C:\\Users\\Ann Lee\\x", "~\\x"},
               {"C:/Users/Ann Lee/x", "~/x"},
               {R"({"dir": "C:\\Users\\Ann Lee\\x"})", R"({"dir": "~\\x"})"},
               {"/c/Users/Ann Lee/x", "~/x"},
               {"C:\\Users\\ANNLEE~1\\x", "~\\x"},
               {"c:\\users\\ann lee\\x", "~\\x"},
               {"at C:\\Users\\Ann Lee", "at ~"},
               {"C:\\Users\\Ann Leex\\y", "C:\\Users\\<user>\\y"},
               {"C:\\Users\\Bob\\x", "C:\\Users\\<user>\\x"},
               {"C:\\Users\\Bob Smith\\x", "C:\\Users\\<user>\\x"},
               {"D:\\\\Users\\\\Bob Smith\\\\x", "D:\\\\Users\\\\<user>\\\\x"},
               {"/home/bob/src and /Users/carol", "/home/<user>/src and /Users/<user>"},
               {"hello Ann Lee, said Lee to ann.", "hello <user>, said <user> to <user>."},
               {"Annette and Leeds stay", "Annette and Leeds stay"},
               {"al and user stay", "al and user stay"},
               {"built on ANN-PC today", "built on <computer> today"},
               {"mail ann.lee@example.org now", "mail <email> now"},
               {"commit 0123456789abcdef0123456789abcdef01234567", "commit <hash>"},
               {"short 0123456789abcdef0123456789abcde", "short 0123456789abcdef0123456789abcde"},
               {"a1b2c3d4e5f60718293a4b5c6d7e8f90 fedcba9876543210fedcba9876543210",
                "<hash> <hash>"},
               {"Ann,Ann,Ann", "<user>,<user>,<user>"},
           });
}

TEST(Scrub, SecretsInAddresses) {
  auto s = newScrubber("/home/ann", {}, "", true, {});
  check(s, {
               {"git clone https://ann:s3cret@git.example.com/r.git",
                "git clone https://<user>@git.example.com/r.git"},
               {"http://x-access-token:ghp_abc@github.com/o/r", "http://<user>@github.com/o/r"},
               {"http://127.0.0.1:8731/?t=9f8e7d6c5b4a&page=2", "http://127.0.0.1:8731/?t=<token>&page=2"},
               {"http://localhost:1/x?a=1&t=abc#top", "http://localhost:1/x?a=1&t=<token>#top"},
               {"https://h.example/cb?access_token=abc.def&x=1", "https://h.example/cb?access_token=<token>&x=1"},
               {"TOKEN=3f9a7c0e21b84d56 in the environment", "TOKEN=<token> in the environment"},
               {"mytoken=x and at=stays", "mytoken=<token> and at=stays"},
               {"https://example.com:8080/path?q=1", "https://example.com:8080/path?q=1"},
           });
}

TEST(Scrub, PosixHomeAndInvalidText) {
  auto s = newScrubber("/home/ann/", {"ann"}, "", false, {});
  check(s, {
               {"/home/ann/.cache", "~/.cache"},
               {"/home/ann", "~"},
               {"/home/anna/x", "/home/<user>/x"},
               {"/home/ann-old/x", "/home/<user>/x"},
               // Without case folding the home spelling must match exactly;
               // the folder is still hidden as another user's, the name as a name.
               {"/HOME/ANN/x", "/HOME/<user>/x"},
               {"bad \xff byte by ann", "bad \uFFFD byte by <user>"},
           });
}

TEST(Scrub, ShortHomesAndEmptyRules) {
  // A home of two bytes or less after trimming gives no spelling.
  auto s = newScrubber("C:\\", {}, "", true, {""});
  EXPECT_TRUE(s.homes.empty());
  EXPECT_TRUE(s.names.empty());
  EXPECT_EQ(s.scrub("C:\\x"), "C:\\x");
}

TEST(Scrub, NamesLongestFirst) {
  auto s = newScrubber("", {"Jo Ann Smithers", "Ann"}, "workstation", true, {});
  std::vector<std::string> got;
  for (const auto& n : s.names) got.push_back(n.name + "=" + n.with);
  EXPECT_EQ(got, (std::vector<std::string>{"Jo Ann Smithers=<user>", "workstation=<computer>", "Smithers=<user>",
                                           "Ann=<user>"}));
}

TEST(HostScrubber, HostBranches) {
  struct HostCase {
    std::string name;
    hostFacts host;
    std::string in, want;
  };
  const std::vector<HostCase> cases = {
      {"login after the last backslash, full name, host up to the dot",
       {"C:\\Users\\ann", userNames{"CORP\\dept\\annl", "Ann Lee"}, "annpc.corp.example", false, true},
       "annl Ann annpc corp C:\\Users\\ann\\x", "<user> <user> <computer> corp ~\\x"},
      {"the home folder's last element is a name",
       {"/home/zed", std::nullopt, "", false, false}, "zed here", "<user> here"},
      {"a two-letter host name stays", {"", std::nullopt, "pc.lan", false, false}, "pc", "pc"},
      {"the Steam Deck's own names stay",
       {"/home/deck", userNames{"deck", ""}, "steamdeck", true, false}, "deck on steamdeck, /home/deck/x",
       "deck on steamdeck, ~/x"},
      {"a renamed Steam Deck's names go",
       {"/home/deck", userNames{"deck", "Kim Park"}, "kims-deck", true, false}, "Kim on kims-deck",
       "<user> on <computer>"},
      {"the short form of the home folder",
       {"C:\\Users\\Ann Lee", userNames{"Ann Lee", ""}, "", false, true}, "C:\\Users\\ANNLEE~1\\x", "~\\x"},
  };
  auto shortPath = [](const std::string& p) { return p == "C:\\Users\\Ann Lee" ? std::string("C:\\Users\\ANNLEE~1") : std::string(); };
  for (const HostCase& c : cases) EXPECT_EQ(report::hostScrubber(c.host, shortPath).scrub(c.in), c.want) << c.name;
}

TEST(HostScrubber, ThisHostHidesItsOwnHome) {
  hostFacts h = report::thisHost();
  if (h.home.size() <= 2) GTEST_SKIP() << "no home folder here";
  auto s = report::hostScrubber();
  EXPECT_EQ(s.scrub(h.home + "/x"), "~/x");
}

}  // namespace
