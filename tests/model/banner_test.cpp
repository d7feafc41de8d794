// The local-source banner.
#include "model/banner.h"

#include <gtest/gtest.h>

namespace {

// Pins the banner's wording: a commit is cut to seven characters, a shorter one stays whole, and
// the path appears only with the dirty flag.
TEST(SourceBanner, CommitCutAndDirtyNote) {
  EXPECT_EQ(model::SourceBanner("0123456789abcdef0123456789abcdef01234567", false, "/p"),
            "Local source: 0123456, not a release; nothing is published");
  EXPECT_EQ(model::SourceBanner("abcde", true, "/home/me/port"),
            "Local source: abcde, not a release; nothing is published; uncommitted changes in /home/me/port are "
            "not built");
}

}  // namespace
