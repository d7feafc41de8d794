// The log file: the line format, whole lines from several threads, a folder
// removed while the program runs, bytes that are not text, and a full disk.
// Also built for Windows.
#include "base/applog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#endif

#include "../fixtures/tempdir.h"

namespace {

using base::appLog;
using base::logLine;
namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(appLog, LineFormat) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 1;
  EXPECT_EQ(logLine(t, "checks: uv: ok"), "2026-03-07 09:05:01 checks: uv: ok\n");
  EXPECT_EQ(logLine(t, "build: failed\n  line one"), "2026-03-07 09:05:01 build: failed\n  line one\n");
}

TEST(appLog, WholeLinesFromManyThreadsAndAFolderMadeAgain) {
  testfs::TempDir tmp("wizard-applog");
  fs::path dir = tmp.dir / fs::path(u8"v\u00e9locitune-wizard");
  appLog log(dir);
  fs::create_directories(dir);
  std::ofstream(log.file(), std::ios::binary) << "kept\n";  // entries go after what is there
  const std::string a(3000, 'a'), b(3000, 'b');
  std::thread t1([&] {
    for (int i = 0; i < 200; ++i) log.write(a);
  });
  std::thread t2([&] {
    for (int i = 0; i < 200; ++i) log.write(b);
  });
  t1.join();
  t2.join();
  std::istringstream in(readText(log.file()));
  std::string kept;
  ASSERT_TRUE(std::getline(in, kept));
  EXPECT_EQ(kept, "kept");
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    ASSERT_EQ(line.size(), 20 + 3000u);
    std::string msg = line.substr(20);
    EXPECT_TRUE(msg == a || msg == b) << "interleaved line " << lines;
    EXPECT_EQ(line[4], '-');
    EXPECT_EQ(line[13], ':');
  }
  EXPECT_EQ(lines, 400);

  fs::remove_all(dir);
  log.write("settings: again");
  EXPECT_NE(readText(log.file()).find(" settings: again\n"), std::string::npos);
}

TEST(appLog, BinaryOutputIsWrittenAsText) {
  testfs::TempDir tmp("wizard-applog");
  appLog log(tmp.dir);
  log.write("build: \x89PNG\xff\xfe caf\xc3\xa9 \xe2\x82");
  const std::string text = readText(log.file());
  EXPECT_NE(text.find(" build: \uFFFDPNG\uFFFD\uFFFD caf\u00e9 \uFFFD\uFFFD\n"), std::string::npos) << text;
}

#ifndef _WIN32
// A full disk, played by a limit on the size of the files a process writes:
// a write across the limit lands only up to it, as on a disk with room for
// a part of it, and the next write fails.
TEST(appLog, AnEntryLandsWholeOrNotAtAllOnAFullDisk) {
  testfs::TempDir tmp("wizard-applog");
  appLog log(tmp.dir);
  log.write("first");
  const std::size_t entry = 20 + std::string("third").size() + 1;  // stamp, message, line end
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The limit is the child's own; SIGXFSZ would end it at the first cut.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    if (getrlimit(RLIMIT_FSIZE, &was) != 0) _exit(2);
    auto room = [&](std::size_t bytes) {
      rlimit r = was;
      r.rlim_cur = static_cast<rlim_t>(fs::file_size(log.file()) + bytes);
      if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
    };
    room(100);
    log.write(std::string(4000, 'x'));  // a hundred bytes of it would fit
    room(entry);
    log.write("third");  // fits exactly
    if (setrlimit(RLIMIT_FSIZE, &was) != 0) _exit(4);
    log.write("fourth");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const std::string text = readText(log.file());
  std::vector<std::string> messages;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) messages.push_back(line.size() >= 20 ? line.substr(20) : line);
  EXPECT_EQ(messages, (std::vector<std::string>{"first", "third", "fourth"})) << text;
  EXPECT_TRUE(text.ends_with("\n"));
}

// A write that stops part way, played by a pipe in the log's place: a
// signal that comes while the pipe is full ends the write with what went
// through. The rest of the entry is never sent after it, where on a file
// shared with another wizard it would land behind that one's entry.
TEST(appLog, AShortWriteIsNotFollowedByTheRestOfItsEntry) {
  testfs::TempDir tmp("wizard-applog");
  appLog log(tmp.dir);
  ASSERT_EQ(mkfifo(log.file().c_str(), 0600), 0);
  struct sigaction nudge {}, was {};
  nudge.sa_handler = [](int) {};  // no SA_RESTART: the write returns
  ASSERT_EQ(sigaction(SIGUSR1, &nudge, &was), 0);

  const std::string message(1 << 20, 'x');  // far more than a pipe holds
  std::atomic<bool> returned{false};
  std::thread writer([&] {
    log.write(message);
    returned = true;
  });
  const int fd = ::open(log.file().c_str(), O_RDONLY | O_CLOEXEC);  // meets the writer's open
  ASSERT_GE(fd, 0);
  const int room = ::fcntl(fd, F_GETPIPE_SZ);
  ASSERT_GT(room, 0);
  // Once the pipe is full the writer waits inside its write.
  for (int queued = 0; ::ioctl(fd, FIONREAD, &queued) == 0 && queued < room;)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(pthread_kill(writer.native_handle(), SIGUSR1), 0);
  // Read only once the writer is done: reading sooner makes room that the
  // interrupted write fills before it sees the signal. A writer that goes
  // on with the rest waits on the full pipe until the reading below.
  for (int i = 0; i < 200 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string got;
  char buf[1 << 16];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, std::size_t(n));
  ::close(fd);
  writer.join();
  sigaction(SIGUSR1, &was, nullptr);

  EXPECT_EQ(got.size(), std::size_t(room)) << "what the one write put through, and nothing after it";
  EXPECT_EQ(got.substr(20, 8), "xxxxxxxx");
}
#endif

}  // namespace
