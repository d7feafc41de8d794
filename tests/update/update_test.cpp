#include <gtest/gtest.h>

#include "update/update.h"

namespace {

TEST(APIURL, OnlyPlainRepositoryAddressesQualify) {
  const std::string latest = "https://api.github.com/repos/own-er/na.me_1/releases/latest";
  struct Case {
    const char* repo;
    std::string want;
  } cases[] = {
      {"https://github.com/own-er/na.me_1", latest},
      {"https://github.com/own-er/na.me_1.git", latest},
      {"https://github.com/own-er/na.me_1/", latest},
      {"https://github.com/own-er/na.me_1.git/", latest},
      {"https://github.com/o/r?tab=readme", ""},       // a query
      {"https://github.com/o/r#readme", ""},           // a fragment
      {"https://github.com/o/r/tree/main", ""},        // an extra path segment
      {"https://github.com/o/r//", ""},                // two final slashes
      {"https://github.com/o", ""},                    // no repository name
      {"https://github.com/o/.git", ""},               // a name that is only ".git"
      {"https://github.com/../r", ""},                 // a dot segment
      {"http://github.com/o/r", ""},                   // not https
      {"https://gitlab.com/o/r", ""},                  // another host
      {"https://github.com.evil.example/o/r", ""},     // a host that only starts alike
      {"https://user:pw@github.com/o/r", ""},          // credentials
      {"https://github.com/o/r%2F..", ""},             // percent-escapes
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(update::APIURL(c.repo), c.want) << c.repo;
}

TEST(Newer, ComparesDigitRunsAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool want;
  } cases[] = {
      {"v2026.11.10", "v2026.11.3", true},
      {"v2026.11.3", "v2026.11.10", false},
      {"1.2", "1.2.0", false},
      {"1.2.0", "1.2", false},
      {"1.2.1", "1.2", true},
      {"nightly", "1.0", false},
      {"1.0", "nightly", false},
      {"v1.0", "v1.0", false},
      {"v010", "v9", true},                                     // leading zeros do not count
      {"99999999999999999999999.1", "99999999999999999999998.9", true},  // past 64 bits
      {"release-2", "r1-final", true},
  };
  for (const auto& c : cases) EXPECT_EQ(update::Newer(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(ReleasePage, BuiltFromTheAddressWithTheTagEncoded) {
  EXPECT_EQ(update::releasePage("https://github.com/o/r.git/", "v1.2"),
            "https://github.com/o/r/releases/tag/v1.2");
  EXPECT_EQ(update::releasePage("https://github.com/o/r", "v1 beta/2?x#y"),
            "https://github.com/o/r/releases/tag/v1%20beta%2F2%3Fx%23y");
}

}  // namespace
