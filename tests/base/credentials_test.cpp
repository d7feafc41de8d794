// Which settings hold a secret, and where their values lie.
#include <gtest/gtest.h>

#include "base/credentials.h"

namespace {

TEST(SecretValues, KeysThatNameASecret) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      // A secret word ending a part, however the parts are joined.
      {"PGPASSWORD=pw1 MYSQL_PWD=x", "PGPASSWORD=*** MYSQL_PWD=x"},
      {"AWS_SECRET_ACCESS_KEY=a/b+c", "AWS_SECRET_ACCESS_KEY=***"},
      {"//registry.npmjs.org/:_authToken=t1", "//registry.npmjs.org/:_authToken=***"},
      {"apiKey: k1, X-Api-Key: k2", "apiKey: ***, X-Api-Key: ***"},
      {"JSESSIONID=s1; sid=s2", "JSESSIONID=***; sid=***"},
      {"?sv=2022&sig=abc%2Fdef&se=1", "?sv=2022&sig=***&se=1"},
      {"password => 'p w', secret := v", "password => '***', secret := ***"},
      // A flag's next argument, unless it is another flag.
      {"mysql --password pw -h db", "mysql --password *** -h db"},
      {"openssl rsa -passin pass:pw", "openssl rsa -passin pass:***"},
      {"docker login --password-stdin --username bob", "docker login --password-stdin --username bob"},
      // A value that holds the next key: both are hidden.
      {"key= --password pw", "key= *** ***"},
      // A cookie header's values to the end of the line or the quote.
      {"-H 'Cookie: a=1; b=2' -v", "-H 'Cookie: ***' -v"},
      // Not a secret: short words inside words, plurals, verdicts, switches.
      {"monkey=1 author: Ann hotkey=F1 keys=3 tokens=5 passes=2", "monkey=1 author: Ann hotkey=F1 keys=3 tokens=5 passes=2"},
      {"PASS: test_auth", "PASS: test_auth"},
      {"-DUSE_AUTH=ON -DWITH_TOKEN_CACHE=0 token=", "-DUSE_AUTH=ON -DWITH_TOKEN_CACHE=0 token="},
      {"the token is bad", "the token is bad"},
      {"\"auth\": {\"user\": 1}", "\"auth\": {\"user\": 1}"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::hideSecretValues(c.in, "***"), c.want) << c.in;
}

TEST(SecretValues, RangesInsideQuotes) {
  const std::string text = R"({"token": "a\"b", 'secret': 'c'})";
  auto v = base::secretValues(text);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(text.substr(v[0].begin, v[0].end - v[0].begin), R"(a\"b)");
  EXPECT_EQ(text.substr(v[1].begin, v[1].end - v[1].begin), "c");
}

}  // namespace
