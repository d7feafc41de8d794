// The canonical forms that let a name be found however it was stored.
#include <gtest/gtest.h>

#include "report/normal.h"

namespace {

TEST(CanonicalForms, Table) {
  struct Case {
    const char* why;
    std::string composed, decomposed;
  };
  const Case cases[] = {
      {"one mark", "Zo\u00eb", "Zoe\u0308"},
      {"two marks in the order of their classes", "Vi\u1ec7t", "Vie\u0323\u0302t"},
      {"a letter of another script", "\u0391\u03b8\u03ae\u03bd\u03b1", "\u0391\u03b8\u03b7\u0301\u03bd\u03b1"},
      {"a Hangul syllable with and without a final consonant", "\ud55c\uac00", "\u1112\u1161\u11ab\u1100\u1161"},
      {"plain text", "Ann Lee", "Ann Lee"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(report::nfd(c.composed), c.decomposed) << c.why;
    EXPECT_EQ(report::nfc(c.decomposed), c.composed) << c.why;
    EXPECT_EQ(report::nfc(c.composed), c.composed) << c.why;
    EXPECT_EQ(report::nfd(c.decomposed), c.decomposed) << c.why;
  }

  // Marks given out of order are put in order, then composed with the base.
  EXPECT_EQ(report::nfc("e\u0302\u0323"), "\u1ec7");
  // The Angstrom sign is the letter Å in both forms; a letter that Unicode
  // keeps out of composition stays decomposed.
  EXPECT_EQ(report::nfc("\u212b"), "\u00c5");
  EXPECT_EQ(report::nfc("\u0958"), "\u0915\u093c");
  // A mark that starts the text has nothing to compose with.
  EXPECT_EQ(report::nfc("\u0308e"), "\u0308e");
}

}  // namespace
