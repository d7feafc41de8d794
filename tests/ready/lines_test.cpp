// The line writer, the download notes and the per-folder run gate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ready/gate.h"
#include "ready/lines.h"

namespace {

TEST(LineWriter, CutsAtCROrLFAndKeepsTheRest) {
  struct writeCase {
    std::vector<std::string> writes;
    std::vector<std::string> lines;  // said by the writes
    std::string rest;                // said by the flush, if anything
  };
  const std::vector<writeCase> cases = {
      {{"a\r\nb"}, {"a"}, "b"},
      {{"\n\n"}, {}, ""},
      {{"one\rtwo\nthree\r\n"}, {"one", "two", "three"}, ""},
      {{"par", "tial\r", "\nnext", " line"}, {"partial"}, "next line"},
      {{"", "x"}, {}, "x"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    auto w = ready::LogWriter([&](const std::string& l) { got.push_back(l); });
    for (const auto& chunk : c.writes) EXPECT_EQ(w->Write(chunk), chunk.size());
    EXPECT_EQ(got, c.lines);
    w->Flush();
    std::vector<std::string> all = c.lines;
    if (!c.rest.empty()) all.push_back(c.rest);
    EXPECT_EQ(got, all);
    w->Flush();  // a second flush has nothing left to say
    EXPECT_EQ(got, all);
  }
}

TEST(LineWriter, TwoWritersNeverInterleaveTheirLines) {
  std::vector<std::string> got;
  std::atomic<int> inside{0};
  bool overlapped = false;
  auto w = ready::LogWriter([&](const std::string& l) {
    if (++inside > 1) overlapped = true;
    got.push_back(l);
    --inside;
  });
  base::ByteSink sink = w->sink();
  auto writer = [&](char c) {
    for (int i = 0; i < 2000; ++i) sink(std::string(5, c) + "\n");
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(got.size(), 4000u);
  for (const auto& l : got) EXPECT_TRUE(l == "aaaaa" || l == "bbbbb") << l;
}

TEST(DownloadNote, SaysAQuarterAtATime) {
  struct noteCase {
    std::vector<std::pair<int64_t, int64_t>> reports;
    std::vector<std::string> lines;
  };
  const std::vector<noteCase> cases = {
      {{{10, 0}, {20, -1}, {30, 0}}, {}},
      {{{4'000'000, 40'000'000}, {12'000'000, 40'000'000}, {24'000'000, 40'000'000}, {40'000'000, 40'000'000}},
       {"  uv: 30% of 40.0 MB", "  uv: 60% of 40.0 MB", "  uv: 100% of 40.0 MB"}},
      // Many chunks: at most one line a quarter, and the end once.
      {{{1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8}},
       {"  uv: 25% of 0.0 MB", "  uv: 50% of 0.0 MB", "  uv: 75% of 0.0 MB", "  uv: 100% of 0.0 MB"}},
      // Done below the first quarter says its percentage once complete.
      {{{10, 10}, {10, 10}}, {"  uv: 100% of 0.0 MB"}},
      {{{99, 100}, {100, 100}}, {"  uv: 99% of 0.0 MB", "  uv: 100% of 0.0 MB"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    fetch::Progress p = ready::downloadNote("uv", [&](const std::string& l) { got.push_back(l); });
    fetch::Progress copy = p;  // a copy counts on from the same place
    for (size_t i = 0; i < c.reports.size(); ++i) (i % 2 ? copy : p)(c.reports[i].first, c.reports[i].second);
    EXPECT_EQ(got, c.lines);
  }
}

TEST(RunGate, ANewRunOnAFolderWaitsForTheDroppedOne) {
  ready::runGate gate(hostinfo::PathRules::windows);
  auto first = std::make_unique<ready::runGate::pass>(gate.enter("C:\\Build"));
  EXPECT_TRUE(gate.busy("c:/build/"));

  // Another folder goes ahead at once.
  { ready::runGate::pass other = gate.enter("C:\\Build2"); }

  std::atomic<bool> entered{false};
  std::thread second([&] {
    ready::runGate::pass p = gate.enter("c:\\BUILD\\.");
    entered = true;
  });
  // The second run waits at the gate while the first holds the folder; it
  // is let in by the first one's end, whenever that comes.
  while (gate.waiting("C:\\Build") == 0) std::this_thread::yield();
  EXPECT_FALSE(entered);
  first.reset();
  second.join();
  EXPECT_TRUE(entered);
  EXPECT_FALSE(gate.busy("C:\\Build"));
}

}  // namespace
