// Child processes, run for real: output capture and merging, environment,
// exit codes, held standard input, tree kill, scopes, the drain bound.
// POSIX only; the Windows variant is tests/windows/process_windows_test.cpp.
#ifndef _WIN32
#include "base/process.h"

#include "../fixtures/shell.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "../fixtures/proc/lines.h"
#include "base/text.h"

using namespace std::chrono_literals;
using testproc::Lines;

namespace {

const std::string fixtures = std::string(WIZARD_FIXTURES) + "/proc/";

base::Command sh(const std::string& script) {
  base::Command c;
  c.program = "/bin/sh";
  c.args = {"-c", script};
  return c;
}

base::Command fixture(const std::string& name) {
  base::Command c;
  c.program = fixtures + name;
  return c;
}

using testsh::alive;

bool goneWithin(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (!alive(pid)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return !alive(pid);
}

pid_t idAfter(const std::vector<std::string>& lines, const std::string& word) {
  for (const auto& l : lines)
    if (base::startsWith(l, word + " ")) return pid_t(std::stoi(l.substr(word.size() + 1)));
  return -1;
}

// The session a process belongs to, from /proc (-1 when it cannot be read).
pid_t sessionOf(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), {});
  auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  auto fields = base::split(stat.substr(close + 2), " ");  // state ppid pgrp session ...
  return fields.size() > 3 ? pid_t(std::stoi(fields[3])) : -1;
}

TEST(Process, CaptureOutputsAndExitCodes) {
  base::Scope scope;
  std::string sunk;
  auto r = base::runCapture(sh("printf 'out\\n'; printf 'err1\\nerr2' >&2; exit 3"), scope,
                            [&](std::string_view b) { sunk.append(b); });
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err1\nerr2");
  EXPECT_EQ(sunk, "err1\nerr2");
  ASSERT_FALSE(r.status);
  EXPECT_EQ(r.status.error().message(), "exit status 3");
  auto* x = base::as<base::ExitStatus>(r.status.error());
  ASSERT_TRUE(x);
  EXPECT_EQ(x->code, 3);

  EXPECT_TRUE(base::runCapture(sh("exit 0"), scope).status);
  auto sig = base::runCapture(sh("kill -TERM $$"), scope);
  ASSERT_FALSE(sig.status);
  EXPECT_EQ(sig.status.error().message(), "signal: terminated");
  EXPECT_EQ(base::as<base::ExitStatus>(sig.status.error())->signal, SIGTERM);

  auto missing = base::runCapture(fixture("no-such-program"), scope);
  ASSERT_FALSE(missing.status);
  EXPECT_NE(missing.status.error().message().find("no-such-program"), std::string::npos);
}

TEST(Process, WorkingFolderAndEnvironmentLastEntryWins) {
  base::Command c;
  c.program = "/usr/bin/env";
  c.dir = "/tmp";
  c.env = std::vector<std::string>{"A=1", "B=2", "A=3", "a=4", "EMPTY="};
  auto r = base::runCapture(c, base::Scope());
  ASSERT_TRUE(r.status) << r.status.error().message();
  // Exactly the given list, nothing inherited; names are case-sensitive here.
  EXPECT_EQ(r.out, "B=2\nA=3\na=4\nEMPTY=\n");

  auto pwd = sh("pwd");
  pwd.dir = "/tmp";
  EXPECT_EQ(base::runCapture(pwd, base::Scope()).out, "/tmp\n");
  pwd.dir = "/no/such/folder";
  auto st = base::runCapture(pwd, base::Scope()).status;
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), "chdir /no/such/folder: No such file or directory");
}

TEST(Process, DedupEnvKeepsLastEntryAtItsPlace) {
  std::vector<std::string> env{"Path=C:\\a", "X=1", "PATH=C:\\b", "=C:=C:\\", "NOVALUE"};
  EXPECT_EQ(base::dedupEnv(env, true), (std::vector<std::string>{"X=1", "PATH=C:\\b", "=C:=C:\\", "NOVALUE"}));
  EXPECT_EQ(base::dedupEnv(env, false), env);
}

TEST(Process, MergedLinesKeepTheirOrderAndEndBeforeWait) {
  Lines lines;
  base::Io io;
  io.merge = true;
  io.lines = lines.sink();
  auto p = base::Process::start(fixture("interleave.sh"), io, base::Scope());
  ASSERT_TRUE(p) << p.error().message();
  ASSERT_TRUE(p->wait());
  EXPECT_EQ(lines.copy(), (std::vector<std::string>{"out 1", "err 1", "out 2", "err 2", "out 3", "err 3", "out 4",
                                                   "err 4", "out 5", "err 5"}));
}

TEST(Process, OverlongLineEndsDeliveryButNotTheRun) {
  Lines lines;
  base::Io io;
  io.merge = true;
  io.lines = lines.sink();
  auto p = base::Process::start(
      sh("echo before; head -c 2097152 /dev/zero | tr '\\000' x; echo; echo after; exit 4"), io, base::Scope());
  ASSERT_TRUE(p);
  auto st = p->wait();
  ASSERT_FALSE(st);
  EXPECT_EQ(base::as<base::ExitStatus>(st.error())->code, 4);
  EXPECT_EQ(lines.copy(), std::vector<std::string>{"before"});
}

TEST(Process, WaitFromManyThreadsGivesOneAnswer) {
  auto p = base::Process::start(sh("sleep 0.2; exit 7"), {}, base::Scope());
  ASSERT_TRUE(p);
  std::vector<std::string> answers(4);
  std::vector<std::thread> ts;
  for (auto& a : answers)
    ts.emplace_back([&a, q = *p] {
      auto st = q.wait();
      a = st ? "ok" : st.error().message();
    });
  for (auto& t : ts) t.join();
  for (const auto& a : answers) EXPECT_EQ(a, "exit status 7");
  EXPECT_TRUE(p->finished());
  EXPECT_EQ(p->wait().error().message(), "exit status 7");
}

TEST(Process, HeldStdinStaysOpenUntilKilled) {
  // Without holding, standard input is empty and cat ends at once.
  auto r = base::runCapture(sh("cat; echo eof"), base::Scope());
  EXPECT_EQ(r.out, "eof\n");

  Lines lines;
  base::Io io;
  io.holdStdin = true;
  io.merge = true;
  io.lines = lines.sink();
  auto p = base::Process::start(sh("echo ready; cat; echo eof"), io, base::Scope());
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->waitFor(500ms));  // still waiting for its input to end
  ASSERT_TRUE(p->kill());
  auto st = p->wait();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), "signal: killed");
  EXPECT_EQ(lines.copy(), std::vector<std::string>{"ready"});
}

TEST(Process, KillEndsTheTreeAndNeverSignalsAfterTheEnd) {
  Lines lines;
  base::Io io;
  io.merge = true;
  io.lines = lines.sink();
  auto p = base::Process::start(fixture("tree.sh"), io, base::Scope());
  ASSERT_TRUE(p);
  for (int i = 0; i < 300 && idAfter(lines.copy(), "child") < 0; ++i) std::this_thread::sleep_for(10ms);
  pid_t grandchild = idAfter(lines.copy(), "grandchild");
  ASSERT_GT(grandchild, 0);
  EXPECT_EQ(idAfter(lines.copy(), "child"), p->pid());
  ASSERT_TRUE(p->kill());
  EXPECT_FALSE(p->wait());
  EXPECT_TRUE(goneWithin(grandchild, 2s));
  EXPECT_FALSE(alive(pid_t(p->pid())));
  // Once ended, its id is not ours any more: nothing is signalled.
  auto again = p->kill();
  ASSERT_FALSE(again);
  EXPECT_TRUE(base::is(again.error(), base::errProcessDone));
}

TEST(Process, DeadlineBoundsARunToCompletionAndEndsTheTree) {
  base::Scope root;
  auto start = std::chrono::steady_clock::now();
  // Long enough for a loaded machine's shell to print both ids first.
  auto r = base::runCapture(fixture("tree.sh"), root.withTimeout(1500ms));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, 5s);
  ASSERT_FALSE(r.status);
  EXPECT_TRUE(base::is(r.status.error(), base::errDeadlineExceeded));
  pid_t grandchild = idAfter(base::split(r.out, "\n"), "grandchild");
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(goneWithin(grandchild, 2s));

  // Cancel of a streamed run's scope ends it too; an ended scope never starts one.
  base::Scope s = root.child();
  auto p = base::Process::start(sh("sleep 30"), {}, s);
  ASSERT_TRUE(p);
  s.cancel();
  auto st = p->wait();
  ASSERT_FALSE(st);
  EXPECT_TRUE(base::is(st.error(), base::errCanceled));
  auto never = base::Process::start(sh("true"), {}, s);
  ASSERT_FALSE(never);
  EXPECT_TRUE(base::is(never.error(), base::errCanceled));
}

// Descendants that left the run's process group (one started a session of
// its own, another did too after its parent ended at once) end with the
// run all the same: when it is killed, cancelled or past its deadline.
TEST(Process, EndingARunEndsDescendantsThatLeftItsGroup) {
  for (std::string how : {"kill", "cancel", "deadline"}) {
    SCOPED_TRACE(how);
    base::Scope root;
    base::Scope scope = how == "deadline" ? root.withTimeout(1s) : root.child();
    Lines lines;
    base::Io io;
    io.merge = true;
    io.lines = lines.sink();
    auto p = base::Process::start(fixture("escape.sh"), io, scope);
    ASSERT_TRUE(p) << p.error().message();
    auto all = [&] {
      auto l = lines.copy();
      return idAfter(l, "child") > 0 && idAfter(l, "session") > 0 && idAfter(l, "orphan") > 0;
    };
    for (int i = 0; i < 500 && !all(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(all()) << base::join(lines.copy(), " | ");
    const pid_t escaped[] = {idAfter(lines.copy(), "session"), idAfter(lines.copy(), "orphan")};
    for (pid_t e : escaped) EXPECT_EQ(sessionOf(e), e) << "the fixture's descendant did not leave";

    if (how == "kill") {
      EXPECT_TRUE(p->kill());
    } else if (how == "cancel") {
      scope.cancel();
    }
    auto st = p->wait();
    ASSERT_FALSE(st);
    const base::Error& want = how == "deadline" ? base::errDeadlineExceeded : base::errCanceled;
    if (how != "kill") {
      EXPECT_TRUE(base::is(st.error(), want)) << st.error().message();
    }
    EXPECT_FALSE(p->outputCut()) << "the escaped descendants held the output until the grace ran out";
    for (pid_t e : escaped) {
      EXPECT_TRUE(goneWithin(e, 2s)) << e;
      if (alive(e)) ::kill(e, SIGKILL);  // ours: leave nothing behind when the test fails
    }
  }
}

TEST(Process, GrandchildHoldingThePipeDoesNotHangWait) {
  Lines lines;
  base::Io io;
  io.merge = true;
  io.lines = lines.sink();
  io.drainGrace = 300ms;
  auto start = std::chrono::steady_clock::now();
  auto p = base::Process::start(fixture("linger.sh"), io, base::Scope());
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->wait());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(p->outputCut());
  pid_t grandchild = idAfter(lines.copy(), "grandchild");
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(alive(grandchild));  // cut off, not killed
  ::kill(grandchild, SIGKILL);

  // A child whose output ends with it is not cut.
  auto q = base::Process::start(sh("echo hi"), io, base::Scope());
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->wait());
  EXPECT_FALSE(q->outputCut());
}

TEST(Process, LookPathTakesOnlyAbsoluteEntries) {
  auto sh = base::lookPath("sh", "relative:/nonexistent:/bin:/usr/bin");
  ASSERT_TRUE(sh);
  EXPECT_EQ(sh->string(), "/bin/sh");
  // A program in the current folder is not found through an empty or "." entry.
  char here[4096];
  ASSERT_TRUE(::getcwd(here, sizeof here));
  ASSERT_EQ(::chdir(fixtures.c_str()), 0);
  EXPECT_FALSE(base::lookPath("tree.sh", ":.:/nonexistent"));
  ASSERT_EQ(::chdir(here), 0);
  auto none = base::lookPath("no-such-program-here", "/bin");
  ASSERT_FALSE(none);
  EXPECT_TRUE(base::is(none.error(), base::errNotFound));
  EXPECT_EQ(none.error().message(), "\"no-such-program-here\": executable file not found in PATH");
  EXPECT_TRUE(base::lookPath("/bin/sh", ""));
  EXPECT_FALSE(base::lookPath(fixtures + "../proc", ""));  // a folder is not a program
}

}  // namespace

#endif  // _WIN32
