// Child processes on POSIX, the host part (process_host.h). Linux: a
// vfork-like start and exec into a process group of its own, the child made
// a child subreaper before its exec, so that no descendant can leave its
// tree; the tree is ended by walking /proc, then the group by killpg. macOS:
// posix_spawn into a group of its own, killpg. The child is not reaped
// until its output is done and the answer is about to be given, so its id
// (and group id) cannot be reused while a kill may still come.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <map>
#include <set>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "base/files.h"
#include "base/process.h"
#include "base/process_host.h"
#include "base/text.h"

extern char** environ;

namespace base {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Our own descriptors never take the places 0 to 2, even when the wizard
// was started with one of them closed: the child's set-up moves them there.
int aboveStdio(int fd) {
  if (fd < 0 || fd > 2) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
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
    r = aboveStdio(fds[0]);
    w = aboveStdio(fds[1]);
    if (r < 0 || w < 0) return fail("pipe: " + errnoText(errno));
    return {};
  }
};

std::string signalName(int sig) {
  const char* s = ::strsignal(sig);
  return s ? toLowerASCII(s) : std::to_string(sig);
}

#ifdef __linux__

// One line of the process table.
struct ProcEntry {
  pid_t pid = 0;
  pid_t ppid = 0;
  char state = '?';
  unsigned long long start = 0;  // clock ticks after boot: with the id, it names one process
};

// /proc/<pid>/stat: "pid (name) state ppid ... starttime ...", the name
// being anything up to the last ')'.
bool readStat(pid_t pid, ProcEntry& e) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1024];
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return false;
  std::string_view text(buf, std::size_t(n));
  std::size_t close = text.rfind(')');
  if (close == std::string_view::npos || close + 2 >= text.size()) return false;
  std::vector<std::string> f = split(text.substr(close + 2), " ");
  if (f.size() < 20 || f[0].empty()) return false;
  e.pid = pid;
  e.state = f[0][0];
  e.ppid = pid_t(std::strtol(f[1].c_str(), nullptr, 10));
  e.start = std::strtoull(f[19].c_str(), nullptr, 10);
  return true;
}

std::vector<ProcEntry> processTable() {
  std::vector<ProcEntry> table;
  DIR* d = ::opendir("/proc");
  if (!d) return table;
  while (dirent* ent = ::readdir(d)) {
    char* end = nullptr;
    long pid = std::strtol(ent->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    ProcEntry e;
    if (readStat(pid_t(pid), e)) table.push_back(e);
  }
  ::closedir(d);
  return table;
}

bool ended(char state) { return state == 'Z' || state == 'X' || state == 'x'; }

// The living descendants of `root` in the table.
std::vector<ProcEntry> descendants(const std::vector<ProcEntry>& table, pid_t root) {
  std::multimap<pid_t, const ProcEntry*> children;
  for (const auto& e : table)
    if (!ended(e.state)) children.emplace(e.ppid, &e);
  std::vector<ProcEntry> out;
  std::vector<pid_t> todo{root};
  while (!todo.empty()) {
    pid_t p = todo.back();
    todo.pop_back();
    auto [b, e] = children.equal_range(p);
    for (auto it = b; it != e; ++it) {
      out.push_back(*it->second);
      todo.push_back(it->second->pid);
    }
  }
  return out;
}

// SIGKILL to the process `e` names, unless its id has come to name another
// process since the table was read (a pidfd holds the one it names).
void killIfSame(const ProcEntry& e) {
  ProcEntry now;
#ifdef SYS_pidfd_open
  int fd = int(::syscall(SYS_pidfd_open, e.pid, 0));
  if (fd >= 0) {
    if (readStat(e.pid, now) && now.start == e.start) (void)::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
    ::close(fd);
    return;
  }
  if (errno != ENOSYS) return;  // it has ended
#endif
  if (readStat(e.pid, now) && now.start == e.start) ::kill(e.pid, SIGKILL);
}

// Ends every descendant of `root`, a child of ours that is not reaped yet,
// whatever session or process group it moved to. The child is a child
// subreaper, so while it runs each of its descendants has it as an
// ancestor: one whose parent ends is handed to it, not to init. It is
// stopped first, so that it starts nothing new; each pass over the process
// table then kills the descendants not killed yet, until a pass that began
// after the child was seen stopped finds none. A process that has SIGKILL
// pending can fork no more, and a child it forked just before is seen by
// the next pass (handed to the stopped child).
void endDescendants(pid_t root) {
  ::kill(root, SIGSTOP);
  std::set<std::pair<pid_t, unsigned long long>> killed;
  bool held = false;  // the child was seen stopped before this pass began
  for (int pass = 0; pass < 200; ++pass) {
    std::vector<ProcEntry> table = processTable();
    char rootState = '?';
    for (const auto& e : table)
      if (e.pid == root) rootState = e.state;
    bool fresh = false;
    for (const auto& e : descendants(table, root)) {
      if (!killed.insert({e.pid, e.start}).second) continue;
      fresh = true;
      killIfSame(e);
    }
    if (!fresh && held) return;
    held = rootState == 'T' || rootState == 't' || rootState == '?' || ended(rootState);
    if (!fresh && !held) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the stop is on its way
  }
}

#endif  // __linux__

class PosixChild final : public detail::HostChild {
 public:
  PosixChild(pid_t pid, int stdinWrite, int out, int err, int wakeR, int wakeW)
      : pid_(pid), stdinWrite_(stdinWrite), wakeR_(wakeR), wakeW_(wakeW) {
    fds_[0] = out;
    fds_[1] = err;
  }
  ~PosixChild() override {
    closeFd(stdinWrite_);
    closeFd(fds_[0]);
    closeFd(fds_[1]);
    closeFd(wakeR_);
    closeFd(wakeW_);
  }

  std::int64_t pid() const override { return pid_; }
  bool hasPipe(detail::Stream s) const override { return fds_[index(s)] >= 0; }

  std::size_t read(detail::Stream s, std::span<char> buf) override {
    int fd = fds_[index(s)];
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {wakeR_, POLLIN, 0}};
      int n = ::poll(fds, 2, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        return 0;
      }
      if (fds[1].revents) return 0;  // the grace is over
      if (!fds[0].revents) continue;
      ssize_t got = ::read(fd, buf.data(), buf.size());
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return 0;
      }
      return std::size_t(got);
    }
  }
  void closePipe(detail::Stream s) override { closeFd(fds_[index(s)]); }
  void stopReaders() override {
    char c = 1;
    (void)!::write(wakeW_, &c, 1);
  }

  void awaitExit() override {
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
  }
  void exited() override { closeFd(stdinWrite_); }
  Status reap() override {
    int st = 0;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    if (WIFEXITED(st) && WEXITSTATUS(st) == 0) return {};
    if (WIFEXITED(st))
      return fail(Error::typed(ExitStatus{WEXITSTATUS(st), 0}, "exit status " + std::to_string(WEXITSTATUS(st))));
    if (WIFSIGNALED(st))
      return fail(Error::typed(ExitStatus{-1, WTERMSIG(st)}, "signal: " + signalName(WTERMSIG(st))));
    return fail("wait: unknown status");
  }

  bool gone() const override { return reaped_; }
  Status killTree() override {
    if (reaped_) return fail(errProcessDone);
#ifdef __linux__
    endDescendants(pid_);
#endif
    if (::killpg(pid_, SIGKILL) != 0) {
      if (errno == ESRCH) return fail(errProcessDone);
      return fail("kill: " + errnoText(errno));
    }
    return {};
  }
  bool slowKill() const override { return false; }

 private:
  static int index(detail::Stream s) { return s == detail::Stream::out ? 0 : 1; }

  pid_t pid_;
  int stdinWrite_;
  int fds_[2];
  int wakeR_, wakeW_;  // written to when the readers are to stop
  bool reaped_ = false;
};

#ifdef __linux__

// What the child reports through the report pipe when its set-up fails.
struct StartFailure {
  int stage;  // 0: exec, 1: chdir
  int err;
};

[[noreturn]] void startFailed(int report, int stage) {
  StartFailure f{stage, errno};
  (void)!::write(report, &f, sizeof f);
  ::_exit(127);
}

// The child between its start and exec: only async-signal-safe calls, on
// what the parent prepared, writing to nothing but its own stack (it
// shares the parent's memory). It never returns.
[[noreturn]] void execChild(const char* program, char* const* argv, char* const* envp, const char* dir,
                            const int (&stdio)[3], int report) {
  ::setpgid(0, 0);  // its own group, so killpg reaches what stays in it
  // Descendants whose parent ends are handed to the child, not to init, so
  // the tree under it holds every one of them, whatever session or group
  // they moved to. It holds across exec.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
  for (int i = 0; i < 3; ++i)
    if (::dup2(stdio[i], i) < 0) startFailed(report, 0);
  if (dir && ::chdir(dir) != 0) startFailed(report, 1);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(program, argv, envp);
  startFailed(report, 0);
}

// What the child is handed: all of it prepared by the parent.
struct childArgs {
  const char* program;
  char* const* argv;
  char* const* envp;
  const char* dir;
  const int (*stdio)[3];
  int report;
};

int childMain(void* p) {
  const auto* a = static_cast<const childArgs*>(p);
  execChild(a->program, a->argv, a->envp, a->dir, *a->stdio, a->report);
}

#endif  // __linux__

}  // namespace

Result<std::unique_ptr<detail::HostChild>> detail::spawn(const Command& cmd, const std::filesystem::path& path,
                                                         const Io& io) {
  std::string program = pathText(path);
  bool wantOut = io.out || io.lines;
  bool wantErr = !io.merge && io.err;
  Pipe in, out, err, wake;
  if (io.holdStdin)
    if (auto s = in.open(); !s) return fail(s.error());
  if (wantOut) {
    if (auto s = out.open(); !s) return fail(s.error());
#ifdef F_SETPIPE_SZ
    // A chatty child (a build prints tens of thousands of lines a second)
    // and the reader then take turns far less often than with the default
    // 64 KiB; where the system refuses, the default stays.
    if (io.lines) (void)::fcntl(out.r, F_SETPIPE_SZ, 1 << 20);
#endif
  }
  if (wantErr)
    if (auto s = err.open(); !s) return fail(s.error());
  if (auto s = wake.open(); !s) return fail(s.error());
  std::string dir = pathText(cmd.dir);
  if (!dir.empty()) {
    // Said here, or the start's error would read as if the program were missing.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return fail("chdir " + dir + ": " + errnoText(errno));
    if (!S_ISDIR(st.st_mode)) return fail("chdir " + dir + ": " + errnoText(ENOTDIR));
  }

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
#ifdef __linux__
  // Our own start and exec rather than posix_spawn: only so can the child
  // be made a child subreaper before its program runs.
  int nul = aboveStdio(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (nul < 0) return fail("open /dev/null: " + errnoText(errno));
  struct NulGuard {
    int fd;
    ~NulGuard() { ::close(fd); }
  } nulGuard{nul};
  const int stdio[3] = {io.holdStdin ? in.r : nul, wantOut ? out.w : nul,
                        io.merge ? (wantOut ? out.w : nul) : (wantErr ? err.w : nul)};
  Pipe report;
  if (auto s = report.open(); !s) return fail(s.error());

  // The child shares our memory until its exec, as posix_spawn's own child
  // does, on a stack of its own, while this thread waits for the exec. A
  // fork would copy the page tables, and until the exec every page the
  // window's thread writes to would fault and be copied: a page drawn
  // while a request starts would wait on that.
  constexpr size_t stackSize = 64 * 1024;
  void* stack = ::mmap(nullptr, stackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return fail("start " + program + ": " + errnoText(errno));
  childArgs args{program.c_str(), argv.data(), envArg, dir.empty() ? nullptr : dir.c_str(), &stdio, report.w};
  // No handler of ours may run in the child before it has put them back.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  pid = ::clone(childMain, static_cast<char*>(stack) + stackSize, CLONE_VM | CLONE_VFORK | SIGCHLD, &args);
  int forkErr = errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::munmap(stack, stackSize);
  if (pid < 0) return fail("start " + program + ": " + errnoText(forkErr));
  closeFd(report.w);
  StartFailure f{};
  ssize_t got;
  while ((got = ::read(report.r, &f, sizeof f)) < 0 && errno == EINTR) {
  }
  if (got > 0) {  // the exec did not happen: the child has ended
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (f.stage == 1) return fail("chdir " + dir + ": " + errnoText(f.err));
    return fail("start " + program + ": " + errnoText(f.err));
  }
#else
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  struct FaGuard {
    posix_spawn_file_actions_t* p;
    ~FaGuard() { posix_spawn_file_actions_destroy(p); }
  } faGuard{&fa};
  if (io.holdStdin)
    posix_spawn_file_actions_adddup2(&fa, in.r, 0);
  else
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (wantOut)
    posix_spawn_file_actions_adddup2(&fa, out.w, 1);
  else
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (io.merge) {
    if (wantOut)
      posix_spawn_file_actions_adddup2(&fa, out.w, 2);
    else
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  } else if (wantErr) {
    posix_spawn_file_actions_adddup2(&fa, err.w, 2);
  } else {
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());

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
  int rc = ::posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), envArg);
  if (rc != 0) return fail("start " + program + ": " + errnoText(rc));
#endif

  // The child's ends belong to the child now.
  closeFd(in.r);
  closeFd(out.w);
  closeFd(err.w);
  return std::make_unique<PosixChild>(pid, std::exchange(in.w, -1), std::exchange(out.r, -1),
                                      std::exchange(err.r, -1), std::exchange(wake.r, -1), std::exchange(wake.w, -1));
}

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
