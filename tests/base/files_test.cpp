// The atomic write, also as racing writers and a reader see it. Also built
// for Windows.
#include "base/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Dir {
  fs::path dir;
  Dir() {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("wizard-files-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  ~Dir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(base::pathText(e.path().filename()));
  std::sort(out.begin(), out.end());
  return out;
}

std::string read(const fs::path& p) { return base::readFile(p).value_or("<unreadable>"); }

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
  Dir d;
  auto target = d.dir / "settings.json";
  ASSERT_TRUE(base::writeFileAtomic(target, "one"));
  ASSERT_TRUE(base::writeFileAtomic(target, "two"));
  EXPECT_EQ(read(target), "two");
  EXPECT_EQ(names(d.dir), std::vector<std::string>{"settings.json"});
#ifndef _WIN32
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0644));
  ASSERT_TRUE(base::writeFileAtomic(target, "three", fs::perms(0600)));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));
#endif
  EXPECT_FALSE(base::writeFileAtomic(d.dir / "missing" / "x", "y"));
  // A stale temporary file of an earlier writer that died is neither reused
  // nor in the way.
  std::ofstream(d.dir / "settings.json.tmp") << "stale";
  ASSERT_TRUE(base::writeFileAtomic(target, "four"));
  EXPECT_EQ(read(target), "four");
  EXPECT_EQ(read(d.dir / "settings.json.tmp"), "stale");
}

// Several writers replace one file at once while a reader keeps reading it:
// every read sees one writer's text whole, and no temporary file is left.
TEST(Files, RacingAtomicWritersNeverLeaveATornFile) {
  Dir d;
  const fs::path target = d.dir / "settings.json";
  const int writers = 4, rounds = 60;
  std::vector<std::string> texts;
  for (int w = 0; w < writers; ++w) texts.push_back(std::string(std::size_t(200000 + w * 1000), char('a' + w)));
  ASSERT_TRUE(base::writeFileAtomic(target, texts[0]));

  std::atomic<bool> done{false};
  std::atomic<int> failed{0};
  std::vector<std::string> torn;
  std::thread reader([&] {
    while (!done) {
      auto got = base::readFile(target);
      if (!got) continue;  // on Windows a rename may hold it for a moment
      if (std::find(texts.begin(), texts.end(), *got) == texts.end() && torn.size() < 3)
        torn.push_back(got->substr(0, 40) + "... (" + std::to_string(got->size()) + " bytes)");
    }
  });
  std::vector<std::thread> ws;
  for (int w = 0; w < writers; ++w)
    ws.emplace_back([&, w] {
      for (int i = 0; i < rounds; ++i)
        if (!base::writeFileAtomic(target, texts[std::size_t(w)])) ++failed;
    });
  for (auto& t : ws) t.join();
  done = true;
  reader.join();

  EXPECT_EQ(torn, std::vector<std::string>{});
  auto last = base::readFile(target);
  ASSERT_TRUE(last);
  EXPECT_NE(std::find(texts.begin(), texts.end(), *last), texts.end());
  EXPECT_EQ(names(d.dir), std::vector<std::string>{"settings.json"});
#ifndef _WIN32
  // Windows refuses a rename over a file that a reader holds open; that is
  // an error to report, never a torn file. Elsewhere every write succeeds.
  EXPECT_EQ(failed, 0);
#endif
}

}  // namespace
