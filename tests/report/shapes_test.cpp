// Secrets and ids told by their shape, and the decoded view they are also
// looked for in.
#include <gtest/gtest.h>

#include <re2/re2.h>

#include "report/decode.h"
#include "report/scrub.h"
#include "report/shapes.h"

namespace {

// Each row hides the value it was written for, alone and inside a line, and
// finds it with its own pattern alone.
TEST(SecretShapes, EachRowHidesItsExample) {
  const report::scrubber s = report::newScrubber("/home/ann", {"ann"}, "", true, {});
  for (const report::secretShape& row : report::secretShapes()) {
    RE2 re(row.pattern);
    ASSERT_TRUE(re.ok()) << row.what;
    EXPECT_EQ(re.NumberOfCapturingGroups(), 0) << row.what;
    EXPECT_TRUE(RE2::FullMatch(row.example, re)) << row.what;
    EXPECT_EQ(s.scrub(row.example), row.with) << row.what;
    const std::string line = "[12:04] got " + std::string(row.example) + ", going on";
    // A body line stands alone on its line: inside one it is a word.
    if (row.valueIn) continue;
    EXPECT_EQ(s.scrub(line), "[12:04] got " + std::string(row.with) + ", going on") << row.what;
  }
}

TEST(SecretShapes, BasicAuthValue) {
  EXPECT_TRUE(report::basicAuthValue("Ym9iOnB3"));              // bob:pw
  EXPECT_TRUE(report::basicAuthValue("Ym9iOkh1bnRlcjI="));      // bob:Hunter2
  EXPECT_FALSE(report::basicAuthValue("Ym9icHc="));             // bobpw: no colon
  EXPECT_FALSE(report::basicAuthValue("OnB3"));                 // too short
  EXPECT_FALSE(report::basicAuthValue("Makefile"));             // not printable text
  EXPECT_FALSE(report::basicAuthValue("Ym9iOiBwdw=="));         // "bob: pw" holds a blank
  EXPECT_FALSE(report::basicAuthValue("Ym9iOnB3x"));            // not a whole base64 text
}

// The decoded view holds only the lines with an escape, each byte mapped to
// the escape it came from.
TEST(DecodedView, MapsEachByteToWhatItWasWrittenAs) {
  report::decodedView d = report::decodeEscapes("plain\nC%3A%5CUsers%5CZo%C3%AB+Lee\nb'\\xc3\\xa9\\\\x'");
  ASSERT_EQ(d.text, "C:\\Users\\Zo\u00eb Lee\nb'\u00e9\\x'");
  EXPECT_EQ(d.from[1], 7u);   // ":" is "%3A" at 7..10
  EXPECT_EQ(d.to[1], 10u);
  EXPECT_EQ(d.from[11], 23u);  // both bytes of "ë" are "%C3%AB" at 23..29
  EXPECT_EQ(d.to[12], 29u);
  EXPECT_EQ(d.from[13], 29u);  // "+" is a blank where the line is percent-encoded
  EXPECT_TRUE(report::decodeEscapes("a C:\\Users\\new\\tools line\nno escape").empty());
}

TEST(DecodedView, Spellings) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {R"({"p": "C:\\Users\\J\u00fcrgen \ud83d\ude00"})", "{\"p\": \"C:\\Users\\J\u00fcrgen \U0001F600\"}"},
      {R"(\U0001f600 and \/x)", "\U0001F600 and /x"},
      {"%255C twice and \\\\\\\\ twice", "\\ twice and \\ twice"},  // the second reading of the line
      {"latin %FC", "latin \u00fc"},
      {"g++ -O2 %41", "g   -O2 A"},
  };
  for (const Case& c : cases) {
    report::decodedView d = report::decodeEscapes(c.in);
    std::string last = d.text.substr(d.text.rfind('\n') == std::string::npos ? 0 : d.text.rfind('\n') + 1);
    EXPECT_EQ(last, c.want) << c.in;
    EXPECT_EQ(d.from.size(), d.text.size());
    EXPECT_EQ(d.to.size(), d.text.size());
  }
}

}  // namespace
