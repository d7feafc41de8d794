// Secrets and ids told by their shape, and the decoded view they are also
// looked for in.
#include <gtest/gtest.h>

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Each text's deepest reading is a line of its view; the texts without an
// escape give no view at all.
TEST(DecodedView, Spellings) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {R"({"p": "C:\\Users\\J\u00fcrgen \ud83d\ude00"})", "{\"p\": \"C:\\Users\\J\u00fcrgen \U0001F600\"}"},
      {R"(\U0001f600 and \/x)", "\U0001F600 and /x"},
      {"%255Cx twice and \\\\\\\\x twice", "\\x twice and \\x twice"},
      {"%2525252F four times", "/ four times"},
      {"latin %FC", "latin \u00fc"},
      {"g++ -O2 %41", "g   -O2 A"},
      {"&lt;b&gt;Zo&euml; &#235; &#xEB; &#X1F600; &amp;lt;", "<b>Zo\u00eb \u00eb \u00eb \U0001F600 <"},
      {R"("/Users/Zo\303\253 \346\227\245/x")", "\"/Users/Zo\u00eb \u65e5/x\""},
      {R"(cd '/home/o'\''brien' '/home/o'"'"'hara')", "cd '/home/o'brien' '/home/o'hara'"},
      {R"(ls /home/bob\ smith)", "ls /home/bob smith"},
  };
  for (const Case& c : cases) {
    report::decodedView d = report::decodeEscapes(c.in);
    std::vector<std::string> lines;
    for (std::size_t b = 0, e = 0; b <= d.text.size(); b = e + 1) {
      e = std::min(d.text.find('\n', b), d.text.size());
      lines.push_back(d.text.substr(b, e - b));
    }
    EXPECT_EQ(lines.back(), c.want) << c.in;
    EXPECT_EQ(d.from.size(), d.text.size());
    EXPECT_EQ(d.to.size(), d.text.size());
  }
  // No escape: a shell's "&&", names that are no reference, numbers that
  // are no letter, a folder named for a year, quotes and apostrophes.
  for (std::string_view in : {"make && make install", "&unknown; &#0; &#; &#x110000; & b;", "\\200 \\303 alone",
                              "D:\\jobs\\2024\\x", "it's 'quoted' and \"'\" too", "100% done"})
    EXPECT_TRUE(report::decodeEscapes(in).empty()) << in;
}

}  // namespace
