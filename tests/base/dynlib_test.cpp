// Libraries opened on first use: a missing library or function is an error
// that names it, a present one gives working functions.
#include "base/dynlib.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(dynLib, OpensTheFirstNameThatLoadsAndNamesWhatIsMissing) {
  base::dynLib none{"libwizard-no-such-library.so.7"};
  EXPECT_FALSE(none.loaded());
  EXPECT_NE(none.why().find("libwizard-no-such-library.so.7"), std::string::npos) << none.why();
  std::size_t (*len)(const char*) = nullptr;
  EXPECT_FALSE(none.get(len, "strlen"));
  EXPECT_EQ(len, nullptr);

  // The first name is missing, the second opens.
  base::dynLib c{"libwizard-no-such-library.so.7", "libc.so.6"};
  ASSERT_TRUE(c.loaded()) << c.why();
  ASSERT_TRUE(c.get(len, "strlen"));
  EXPECT_EQ(len("four"), 4u);
  int (*missing)() = nullptr;
  EXPECT_FALSE(c.get(missing, "wizard_no_such_function"));
  EXPECT_NE(c.why().find("wizard_no_such_function"), std::string::npos) << c.why();
}
