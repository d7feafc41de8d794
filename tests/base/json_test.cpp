#include <gtest/gtest.h>

#include <sstream>

#include "base/json.h"

namespace {

using base::json::Value;

TEST(Json, LenientKeysNullAndMismatches) {
  auto doc = base::json::parse(R"({"Name":"x","name":"exact","FLAG":true,"n":null,"count":"3","extra":1})");
  ASSERT_TRUE(doc);
  std::string name;
  bool flag = false;
  int n = 7, count = 0;
  EXPECT_TRUE(base::json::get(*doc, "name", name));
  EXPECT_EQ(name, "exact");  // the exact key wins over a case-folded one
  EXPECT_TRUE(base::json::get(*doc, "flag", flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(base::json::get(*doc, "n", n));  // null is absent
  EXPECT_EQ(n, 7);
  auto bad = base::json::get(*doc, "count", count);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "count: want integer, got string");
}

TEST(Json, ParseFirstIgnoresTheRestAndWriteIndentsWithNewline) {
  auto v = base::json::parseFirst(R"({"a":1} trailing {junk)");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["a"], 1);
  EXPECT_FALSE(base::json::parse(R"({"a":1} x)"));
  EXPECT_EQ(base::json::write(Value{{"a", 1}}), "{\n  \"a\": 1\n}\n");
  EXPECT_EQ(base::json::write(Value("\xff")), "\"\xEF\xBF\xBD\"\n");
}

}  // namespace
