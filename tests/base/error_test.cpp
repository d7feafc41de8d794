/*
 * Checks that errors keep their identity and typed value while wrapping lengthens their message,
 * and that quoting escapes control bytes, invalid UTF-8 and U+2028 but leaves an accented letter
 * as it is.
 */
#include <gtest/gtest.h>

#include "base/error.h"
#include "base/text.h"

namespace {

struct SpaceLike {
  long free = 0;
};

TEST(Error, WrapKeepsIdentityAndTypedValuesAlongTheChain) {
  static const base::Error sentinel("canceled");
  // The sentinel goes in as the cause: is() still finds it through both wraps, though its text
  // "canceled" is not part of the outer message.
  base::Error typed = base::Error::typed(SpaceLike{42}, "too little space", sentinel);
  base::Error outer = base::wrap("build", base::wrap("git clone", typed));
  EXPECT_EQ(outer.message(), "build: git clone: too little space");
  EXPECT_TRUE(base::is(outer, sentinel));
  EXPECT_TRUE(base::is(outer, typed));
  EXPECT_FALSE(base::is(outer, base::Error("canceled")));  // same text, other identity
  ASSERT_NE(base::as<SpaceLike>(outer), nullptr);
  EXPECT_EQ(base::as<SpaceLike>(outer)->free, 42);
  EXPECT_EQ(base::as<int>(outer), nullptr);
  base::Error copy = sentinel;
  EXPECT_TRUE(base::is(copy, sentinel));
}

TEST(Quote, EscapesLikeMessagesShowOutsideText) {
  struct Case { std::string in, want; };
  // The length 5 keeps the zero byte and the x after it; without it the string would end at "nul".
  const Case cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\there\nline\r", R"("tab\there\nline\r")"},
      {std::string("nul\0x", 5), R"("nul\x00x")"},
      {"\x7f", R"("\x7f")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"bad\xff", R"("bad\xff")"},
      {"\xe2\x80\xa8", R"("\u2028")"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::quote(c.in), c.want) << c.in;
}

}  // namespace
