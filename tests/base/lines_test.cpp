// The line scan and splitter: endings, writes split anywhere, the 1 MiB limit.
#include "base/lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> splitAll(const std::vector<std::string>& chunks, std::size_t max = base::LineSplitter::defaultMaxLine,
                                  bool* overflowed = nullptr) {
  std::vector<std::string> got;
  base::LineSplitter s([&](std::string_view l) { got.emplace_back(l); }, max);
  for (const auto& c : chunks) s.write(c);
  s.finish();
  if (overflowed) *overflowed = s.overflowed();
  return got;
}

TEST(Lines, EndingsTable) {
  struct Case {
    std::string in;
    std::vector<std::string> want;
  } cases[] = {
      {"a\r\nb\rc\n", {"a", "b", "c"}},
      {"x", {"x"}},
      {"x\r", {"x"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\r\r\n\n", {"", "", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {"", {}},
      {"progress 1\rprogress 2\rdone\n", {"progress 1", "progress 2", "done"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitAll({c.in}), c.want) << "input of " << c.in.size() << " bytes";
    // The same text written in two pieces at every point gives the same lines.
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut)
      EXPECT_EQ(splitAll({c.in.substr(0, cut), c.in.substr(cut)}), c.want) << "cut at " << cut;
    // And byte by byte.
    std::vector<std::string> bytes;
    for (char ch : c.in) bytes.emplace_back(1, ch);
    EXPECT_EQ(splitAll(bytes), c.want);
  }
}

TEST(Lines, ScanSteps) {
  auto s = base::scanLines("a\r\nb", false);
  EXPECT_EQ(s.advance, 3u);
  EXPECT_EQ(s.line, "a");
  s = base::scanLines("a\r", false);  // the next byte decides
  EXPECT_FALSE(s.line);
  s = base::scanLines("a\r", true);
  EXPECT_EQ(s.advance, 2u);
  EXPECT_EQ(s.line, "a");
  s = base::scanLines("", true);
  EXPECT_FALSE(s.line);
}

TEST(Lines, OneMebibyteEitherSide) {
  const std::size_t mib = std::size_t(1) << 20;
  bool over = false;
  // Exactly 1 MiB, in 64 KiB writes, is still a line; what follows comes too.
  std::string at(mib, 'a');
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < at.size(); i += 65536) chunks.push_back(at.substr(i, 65536));
  chunks.push_back("\r");
  chunks.push_back("\nnext\n");
  auto got = splitAll(chunks, base::LineSplitter::defaultMaxLine, &over);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size(), mib);
  EXPECT_EQ(got[1], "next");
  EXPECT_FALSE(over);
  // Exactly 1 MiB as the last line without an ending.
  got = splitAll({"first\n", at}, base::LineSplitter::defaultMaxLine, &over);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(over);

  // One byte more ends the delivery: neither it nor any later line arrives.
  got = splitAll({"first\n", at + "b", "\nlater\n"}, base::LineSplitter::defaultMaxLine, &over);
  EXPECT_EQ(got, std::vector<std::string>{"first"});
  EXPECT_TRUE(over);
  // Also when the overlong line grows over many writes with no ending yet.
  got = splitAll({"first\n", at, "b", "c\nlater\n"}, base::LineSplitter::defaultMaxLine, &over);
  EXPECT_EQ(got, std::vector<std::string>{"first"});
  EXPECT_TRUE(over);

  // A long line that arrives a byte at a time (a child writing unbuffered),
  // then one byte past the limit the same way.
  got.clear();
  {
    base::LineSplitter s([&](std::string_view l) { got.emplace_back(l); });
    for (char c : at + "\r\nnext\r") s.write(std::string_view(&c, 1));
    s.finish();
    EXPECT_FALSE(s.overflowed());
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size(), mib);
  EXPECT_EQ(got[1], "next");
  got.clear();
  {
    base::LineSplitter s([&](std::string_view l) { got.emplace_back(l); });
    for (char c : "x\n" + at + "b\nlater\n") s.write(std::string_view(&c, 1));
    s.finish();
    EXPECT_TRUE(s.overflowed());
  }
  EXPECT_EQ(got, std::vector<std::string>{"x"});
}

TEST(Lines, SmallLimitCountsTextNotEnding) {
  bool over = false;
  EXPECT_EQ(splitAll({"abc\r\n", "abc\r"}, 3, &over), (std::vector<std::string>{"abc", "abc"}));
  EXPECT_FALSE(over);
  EXPECT_EQ(splitAll({"abcd\n"}, 3, &over), std::vector<std::string>{});
  EXPECT_TRUE(over);
}

// The splitter against a byte-by-byte reading of the same rules, on text
// dense with every kind of ending, cut into writes of random sizes (small
// and around the limit), so that every way a line or a "\r\n" can straddle
// two writes comes up.
TEST(Lines, RandomWritesMatchAByteByByteReading) {
  auto reference = [](const std::string& in, std::size_t max, bool& over) {
    std::vector<std::string> out;
    std::string cur;
    over = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
      char c = in[i];
      if (c != '\r' && c != '\n') {
        cur += c;
        continue;
      }
      if (cur.size() > max) {
        over = true;  // it and everything after it are dropped
        return out;
      }
      out.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
    }
    if (cur.size() > max)
      over = true;
    else if (!cur.empty())
      out.push_back(cur);
    return out;
  };
  std::mt19937 rng(7);
  const char alphabet[] = {'a', 'b', '\r', '\n', 'c', '\n', 'd'};
  for (int round = 0; round < 400; ++round) {
    std::size_t max = round % 3 == 0 ? 4 : round % 3 == 1 ? 40 : base::LineSplitter::defaultMaxLine;
    std::string in;
    std::size_t len = rng() % 300;
    for (std::size_t i = 0; i < len; ++i) {
      // Now and then a run of text long enough to pass a small limit.
      if (rng() % 40 == 0) in.append(rng() % 60, 'x');
      in += alphabet[rng() % sizeof alphabet];
    }
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < in.size();) {
      std::size_t n = 1 + rng() % (rng() % 2 ? 3 : 70);
      chunks.push_back(in.substr(at, n));
      at += n;
    }
    bool wantOver = false, gotOver = false;
    auto want = reference(in, max, wantOver);
    EXPECT_EQ(splitAll(chunks, max, &gotOver), want) << "round " << round;
    EXPECT_EQ(gotOver, wantOver) << "round " << round;
  }
}

}  // namespace
