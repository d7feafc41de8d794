// Child processes on POSIX: posix_spawn into a process group of its own,
// pipes read on reader threads, killpg for the whole tree. The child is not
// reaped until its output is done and the answer is about to be given, so
// its id (and group id) cannot be reused while a kill may still come.
#include "base/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "base/lines.h"
#include "base/files.h"
#include "base/text.h"

extern char** environ;

namespace base {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Pipe {
  int r = -1, w = -1;
  ~Pipe() {
    closeFd(r);
    closeFd(w);
  }
  Status open() {
    int fds[2];
#ifdef __APPLE__
    // No pipe2 here; POSIX_SPAWN_CLOEXEC_DEFAULT keeps these from other children.
    if (::pipe(fds) != 0) return fail("pipe: " + errnoText(errno));
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#else
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail("pipe: " + errnoText(errno));
#endif
    r = fds[0];
    w = fds[1];
    return {};
  }
};

std::string signalName(int sig) {
  const char* s = ::strsignal(sig);
  return s ? toLowerASCII(s) : std::to_string(sig);
}

}  // namespace

struct Process::State {
  pid_t pid = -1;
  Io io;
  std::chrono::milliseconds grace{0};

  std::mutex mu;
  std::condition_variable cv;
  bool reaped = false;    // after this, the id is no longer ours
  bool finished = false;  // `result` holds the answer
  Status result;
  std::optional<Error> scopeCause;  // set when the scope ended the tree
  Scope::Registration reg;

  int stdinWrite = -1;
  int wakeR = -1, wakeW = -1;  // tells the readers to stop after the grace
  int readersLeft = 0;         // readers that have not seen the end of data
  std::atomic<bool> cut{false};

  ~State() {
    closeFd(stdinWrite);
    closeFd(wakeR);
    closeFd(wakeW);
  }

  // Reads one pipe to its end (or until told to stop), feeding the sinks.
  void read(int fd, const ByteSink& bytes, const ByteSink& lines) {
    std::optional<LineSplitter> splitter;
    if (lines) splitter.emplace([&lines](std::string_view l) { lines(l); });
    // Lines are split straight out of each read, so a larger read costs
    // nothing more and wakes this thread less often.
    std::string buf(lines ? std::size_t(1) << 18 : 65536, '\0');
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {wakeR, POLLIN, 0}};
      int n = ::poll(fds, 2, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[1].revents) break;  // the grace is over
      if (!fds[0].revents) continue;
      ssize_t got = ::read(fd, buf.data(), buf.size());
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        break;
      }
      if (got == 0) break;
      std::string_view chunk(buf.data(), std::size_t(got));
      if (bytes) bytes(chunk);
      if (splitter) splitter->write(chunk);
    }
    if (splitter) splitter->finish();
    ::close(fd);
    {
      std::lock_guard lock(mu);
      --readersLeft;
    }
    cv.notify_all();
  }

  // Ends the whole group. Callers hold `mu`.
  Status killLocked() {
    if (reaped) return fail(errProcessDone);
    if (::killpg(pid, SIGKILL) != 0) {
      if (errno == ESRCH) return fail(errProcessDone);
      return fail("kill: " + errnoText(errno));
    }
    return {};
  }

  void wait(std::vector<std::thread> readers) {
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    closeFd(stdinWrite);
    {
      std::unique_lock lock(mu);
      if (!cv.wait_for(lock, grace, [&] { return readersLeft == 0; })) {
        cut = true;
        char c = 1;
        (void)!::write(wakeW, &c, 1);
      }
    }
    for (auto& t : readers) t.join();

    int st = 0;
    std::unique_lock lock(mu);
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
    Status r;
    if (WIFEXITED(st) && WEXITSTATUS(st) == 0) {
      r = {};
    } else if (scopeCause) {
      r = fail(*scopeCause);
    } else if (WIFEXITED(st)) {
      r = fail(Error::typed(ExitStatus{WEXITSTATUS(st), 0}, "exit status " + std::to_string(WEXITSTATUS(st))));
    } else if (WIFSIGNALED(st)) {
      r = fail(Error::typed(ExitStatus{-1, WTERMSIG(st)}, "signal: " + signalName(WTERMSIG(st))));
    } else {
      r = fail("wait: unknown status");
    }
    result = std::move(r);
    finished = true;
    Scope::Registration reg2 = std::move(reg);
    lock.unlock();
    cv.notify_all();
    reg2.reset();
  }
};

Result<Process> Process::start(const Command& cmd, Io io, const Scope& scope) {
  if (auto c = scope.cause()) return fail(*c);
  std::string program = pathText(cmd.program);
  if (program.empty()) return fail("start: no program");
  if (cmd.program.is_relative()) {  // from our folder, not the child's
    std::error_code ec;
    program = pathText(std::filesystem::absolute(cmd.program, ec));
  }

  Pipe in, out, err, wake;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  struct FaGuard {
    posix_spawn_file_actions_t* p;
    ~FaGuard() { posix_spawn_file_actions_destroy(p); }
  } faGuard{&fa};

  if (io.holdStdin) {
    if (auto s = in.open(); !s) return fail(s.error());
    posix_spawn_file_actions_adddup2(&fa, in.r, 0);
  } else {
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  }
  bool wantOut = io.out || io.lines;
  bool wantErr = !io.merge && io.err;
  if (wantOut) {
    if (auto s = out.open(); !s) return fail(s.error());
#ifdef F_SETPIPE_SZ
    // A chatty child (a build prints tens of thousands of lines a second)
    // and the reader then take turns far less often than with the default
    // 64 KiB; where the system refuses, the default stays.
    if (io.lines) (void)::fcntl(out.r, F_SETPIPE_SZ, 1 << 20);
#endif
    posix_spawn_file_actions_adddup2(&fa, out.w, 1);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  }
  if (io.merge) {
    if (wantOut)
      posix_spawn_file_actions_adddup2(&fa, out.w, 2);
    else
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  } else if (wantErr) {
    if (auto s = err.open(); !s) return fail(s.error());
    posix_spawn_file_actions_adddup2(&fa, err.w, 2);
  } else {
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  if (auto s = wake.open(); !s) return fail(s.error());
  std::string dir = pathText(cmd.dir);
  if (!dir.empty()) {
    // Said here, or the spawn's error would read as if the program were missing.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return fail("chdir " + dir + ": " + errnoText(errno));
    if (!S_ISDIR(st.st_mode)) return fail("chdir " + dir + ": " + errnoText(ENOTDIR));
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  }

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  struct AttrGuard {
    posix_spawnattr_t* p;
    ~AttrGuard() { posix_spawnattr_destroy(p); }
  } attrGuard{&attr};
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);  // its own group, so killpg reaches the tree
  short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef __APPLE__
  flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
  posix_spawnattr_setflags(&attr, flags);

  std::vector<std::string> argStore;
  argStore.reserve(cmd.args.size() + 1);
  argStore.push_back(program);
  for (const auto& a : cmd.args) argStore.push_back(a);
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  std::vector<char*> envp;
  char** envArg = environ;
  if (cmd.env) {
    envStore = dedupEnv(*cmd.env, false);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    envArg = envp.data();
  }

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), envArg);
  if (rc != 0) return fail("start " + program + ": " + errnoText(rc));

  // The child's ends belong to the child now.
  closeFd(in.r);
  closeFd(out.w);
  closeFd(err.w);

  auto s = std::make_shared<State>();
  s->pid = pid;
  s->io = std::move(io);
  s->grace = s->io.drainGrace;
  s->stdinWrite = std::exchange(in.w, -1);
  s->wakeR = std::exchange(wake.r, -1);
  s->wakeW = std::exchange(wake.w, -1);

  std::vector<std::thread> readers;
  if (wantOut) {
    int fd = std::exchange(out.r, -1);
    ++s->readersLeft;
    readers.emplace_back([st = s.get(), fd] { st->read(fd, st->io.out, st->io.lines); });
  }
  if (wantErr) {
    int fd = std::exchange(err.r, -1);
    ++s->readersLeft;
    readers.emplace_back([st = s.get(), fd] { st->read(fd, st->io.err, {}); });
  }

  {
    // Registered before the waiter runs, so that the waiter's reset() finds it.
    std::weak_ptr<State> weak = s;
    Scope sc = scope;
    auto reg = scope.onDone([weak, sc] {
      if (auto st = weak.lock()) {
        std::lock_guard lock(st->mu);
        if (st->reaped) return;
        st->scopeCause = sc.cause();
        (void)st->killLocked();
      }
    });
    std::lock_guard lock(s->mu);
    s->reg = std::move(reg);
  }
  // The waiter keeps the state alive until the answer is in; the readers are
  // joined by it, so they may use the raw pointer.
  std::thread([s, readers = std::move(readers)]() mutable { s->wait(std::move(readers)); }).detach();
  return Process(std::move(s));
}

std::int64_t Process::pid() const { return state_->pid; }

Status Process::wait() const {
  std::unique_lock lock(state_->mu);
  state_->cv.wait(lock, [&] { return state_->finished; });
  return state_->result;
}

bool Process::waitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mu);
  return state_->cv.wait_for(lock, timeout, [&] { return state_->finished; });
}

bool Process::finished() const {
  std::lock_guard lock(state_->mu);
  return state_->finished;
}

Status Process::kill() const {
  std::lock_guard lock(state_->mu);
  return state_->killLocked();
}

bool Process::outputCut() const { return state_->cut; }

Result<std::filesystem::path> lookPath(std::string_view name, std::string_view searchPath) {
  auto usable = [](const std::string& p) -> int {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EACCES;
    if (::access(p.c_str(), X_OK) != 0) return errno;
    return 0;
  };
  std::string n(name);
  if (n.empty()) return fail(Error(quote(n) + ": " + errNotFound.message(), errNotFound));
  if (n.find('/') != std::string::npos) {
    if (int e = usable(n)) return fail(quote(n) + ": " + errnoText(e));
    return std::filesystem::path(n);
  }
  for (const auto& dir : split(searchPath, ":")) {
    if (dir.empty() || dir[0] != '/') continue;  // never the current folder
    std::string p = dir + "/" + n;
    if (usable(p) == 0) return std::filesystem::path(p);
  }
  return fail(Error(quote(n) + ": " + errNotFound.message(), errNotFound));
}

Result<std::filesystem::path> lookPath(std::string_view name) {
  const char* p = ::getenv("PATH");
  return lookPath(name, p ? p : "");
}

std::vector<std::string> processEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

std::string envValue(std::string_view name) {
  const char* v = ::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

}  // namespace base
