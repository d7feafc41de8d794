/*
 * Checks SHA-256 hex digests against well-known values, for one-shot and piecewise hashing.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/sha256.h"

namespace {

TEST(Sha256, KnownDigestsInLowerCaseHexWholeOrInPieces) {
  EXPECT_EQ(base::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(base::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  std::string million(1000000, 'a');
  base::Sha256 h;
  // 4093 is no multiple of the 64-byte block, so pieces straddle block edges; the last one holds
  // 1308 bytes.
  for (size_t i = 0; i < million.size(); i += 4093) h.update(std::string_view(million).substr(i, 4093));
  EXPECT_EQ(h.hexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // Asking twice must give the same digest.
  EXPECT_EQ(h.hexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
