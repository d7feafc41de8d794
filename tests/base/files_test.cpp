// The atomic write, also as racing writers and a reader see it, and reads
// with a limit. Also built for Windows.
#include "base/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// Makes a file or folder look as if it were last written an hour ago.
void age(const fs::path& p) {
#ifdef _WIN32
  // The C runtime's time setter opens no folders; a folder needs its own
  // handle for the change.
  if (fs::is_directory(p)) {
    HANDLE h = CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart -= 36000000000ULL;  // an hour in 100 ns steps
    FILETIME then{t.LowPart, t.HighPart};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &then));
    CloseHandle(h);
    return;
  }
#endif
  fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// Holds a file open the way a writer that is still filling it does.
struct Held {
#ifdef _WIN32
  HANDLE h;
  explicit Held(const fs::path& p)
      : h(CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Held() { CloseHandle(h); }
#else
  int fd;
  explicit Held(const fs::path& p) : fd(::open(p.c_str(), O_WRONLY | O_CLOEXEC)) { ::flock(fd, LOCK_EX); }
  ~Held() { ::close(fd); }
#endif
};

TEST(Files, ReadWithALimitRefusesWhatIsBigger) {
  Dir d;
  const fs::path at = d.dir / "at", past = d.dir / "past";
  std::ofstream(at, std::ios::binary) << std::string(100, 'a');
  std::ofstream(past, std::ios::binary) << std::string(101, 'a');
  EXPECT_EQ(base::readFile(at, 100).value_or(""), std::string(100, 'a'));
  auto r = base::readFile(past, 100);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "read " + base::pathText(past) + ": more than 100 bytes");
#ifndef _WIN32
  // A pipe's size says nothing of what comes through it: the bytes read
  // are counted instead.
  const fs::path fifo = d.dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << std::string(101, 'a'); });
  r = base::readFile(fifo, 100);
  writer.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "read " + base::pathText(fifo) + ": more than 100 bytes");
#endif
}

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

// A write sweeps away the temporary files of earlier writes of the same
// target whose writers died, and nothing else: not a fresh one, not one a
// live writer holds, not another file's, not a name it would never make.
TEST(Files, AtomicWriteSweepsLeftoversOfDeadWriters) {
  Dir d;
  const fs::path target = d.dir / "settings.json";
  struct Case {
    const char* name;
    bool old;
    bool kept;
  };
  const Case cases[] = {
      {"settings.json.0123456789abcdef.tmp", true, false},
      {"settings.json.fedcba9876543210.tmp", true, false},
      {"settings.json.00000000000000aa.tmp", false, true},  // fresh: may be a writer that just began
      {"settings.json.0123456789abcde.tmp", true, true},
      {"settings.json.0123456789abcdeg.tmp", true, true},
      {"settings.json.tmp", true, true},
      {"other.json.0123456789abcdef.tmp", true, true},
      {"xsettings.json.0123456789abcdef.tmp", true, true},
  };
  for (const Case& c : cases) {
    std::ofstream(d.dir / c.name) << "left";
    if (c.old) age(d.dir / c.name);
  }
  const fs::path live = d.dir / "settings.json.1111111111111111.tmp";
  std::ofstream(live) << "half";
  age(live);
  const fs::path folder = d.dir / "settings.json.2222222222222222.tmp";
  fs::create_directory(folder);
  age(folder);

  {
    Held writer(live);
    ASSERT_TRUE(base::writeFileAtomic(target, "new"));
  }
  EXPECT_EQ(read(target), "new");
  std::vector<std::string> want{"settings.json", base::pathText(live.filename()), base::pathText(folder.filename())};
  for (const Case& c : cases)
    if (c.kept) want.push_back(c.name);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names(d.dir), want);

  // Once its writer has gone, the next write takes that one too.
  ASSERT_TRUE(base::writeFileAtomic(target, "newer"));
  want.erase(std::find(want.begin(), want.end(), base::pathText(live.filename())));
  EXPECT_EQ(names(d.dir), want);
}

#ifndef _WIN32
// Writers killed in the middle of large writes leave their temporary files
// behind; once those are old, the next write removes every one, since a
// killed writer holds nothing any more.
TEST(Files, AtomicWriteSweepsWhatKilledWritersLeft) {
  Dir d;
  const fs::path target = d.dir / "big.bin";
  const std::string big(std::size_t(8) << 20, 'x');
  auto leftovers = [&] {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(d.dir))
      if (e.path().extension() == ".tmp") out.push_back(e.path());
    return out;
  };
  for (int kill = 0; kill < 40 && leftovers().size() < 3; ++kill) {
    // Counted before the writer starts: it has one file of its own at most.
    const std::size_t before = leftovers().size();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (;;) (void)base::writeFileAtomic(target, big);
    }
    // Killed once its own temporary file is there, so most kills land
    // in the middle of a write.
    int status = 0;
    bool ended = false;
    while (leftovers().size() <= before && !(ended = ::waitpid(pid, &status, WNOHANG) == pid))
      std::this_thread::yield();
    ASSERT_FALSE(ended) << "the writer ended by itself";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  const auto left = leftovers();
  ASSERT_FALSE(left.empty());
  for (const auto& p : left) age(p);

  ASSERT_TRUE(base::writeFileAtomic(target, "small"));
  EXPECT_EQ(names(d.dir), std::vector<std::string>{"big.bin"});
  EXPECT_EQ(read(target), "small");
}

// A writer stopped in the middle of its write keeps its temporary file
// through another writer's sweep, however old the file looks, and once
// resumed it finishes its own write.
TEST(Files, AtomicWriteSweepSparesAStoppedWriter) {
  Dir d;
  const fs::path target = d.dir / "big.bin";
  const std::string big(std::size_t(8) << 20, 'x');
  // The stopped writer's file: there and with bytes in it, so past its
  // creation, and not yet renamed.
  auto filling = [&]() -> std::optional<fs::path> {
    for (const auto& e : fs::directory_iterator(d.dir)) {
      std::error_code ec;
      if (e.path().extension() == ".tmp" && fs::file_size(e.path(), ec) > 0 && !ec) return e.path();
    }
    return std::nullopt;
  };
  for (int attempt = 0; attempt < 50; ++attempt) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(base::writeFileAtomic(target, big) ? 0 : 1);
    int status = 0;
    bool ended = false;
    while (!filling() && !(ended = ::waitpid(pid, &status, WNOHANG) == pid)) std::this_thread::yield();
    if (ended) continue;
    ::kill(pid, SIGSTOP);
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    if (WIFSTOPPED(status)) {
      if (std::optional<fs::path> tmp = filling()) {
        age(*tmp);
        EXPECT_TRUE(base::writeFileAtomic(target, "small"));
        EXPECT_TRUE(fs::exists(*tmp));
        ::kill(pid, SIGCONT);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(read(target).size(), big.size());
        EXPECT_EQ(names(d.dir), std::vector<std::string>{"big.bin"});
        return;
      }
      ::kill(pid, SIGCONT);
    }
    ::waitpid(pid, &status, 0);
  }
  FAIL() << "no writer was caught in the middle of its write";
}
#endif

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
