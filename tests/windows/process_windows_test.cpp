// The Windows child processes, run for real (under wine on the build host):
// start, merged output, environment, exit codes, held input, tree kill.
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "../fixtures/proc/lines.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"

using namespace std::chrono_literals;
using testproc::Lines;

namespace {

std::filesystem::path helper() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(self).parent_path() / L"prochelper.exe";
}

base::Command run(std::vector<std::string> args) {
  base::Command c;
  c.program = helper();
  c.args = std::move(args);
  c.creationFlags = base::createNoWindow;
  return c;
}

DWORD idAfter(const std::vector<std::string>& lines, const std::string& word) {
  for (const auto& l : lines)
    if (base::startsWith(l, word + " ")) return DWORD(std::stoul(l.substr(word.size() + 1)));
  return 0;
}

bool running(DWORD pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return false;
  bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return alive;
}

bool goneWithin(DWORD pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (!running(pid)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return !running(pid);
}

TEST(WindowsProcess, ArgumentsSurviveQuoting) {
  auto r = base::runCapture(run({"args", "plain", "with blank", "", "quote\"in", "trail\\", "C:\\a b\\", "x\\\"y"}),
                            base::Scope());
  ASSERT_TRUE(r.status) << r.status.error().message() << r.err;
  EXPECT_EQ(r.out, "[plain]\r\n[with blank]\r\n[]\r\n[quote\"in]\r\n[trail\\]\r\n[C:\\a b\\]\r\n[x\\\"y]\r\n");
}

TEST(WindowsProcess, ExitCodesAndStartErrors) {
  auto r = base::runCapture(run({"exit", "3"}), base::Scope());
  ASSERT_FALSE(r.status);
  EXPECT_EQ(r.status.error().message(), "exit status 3");
  EXPECT_EQ(base::as<base::ExitStatus>(r.status.error())->code, 3);
  EXPECT_TRUE(base::runCapture(run({"exit", "0"}), base::Scope()).status);
  base::Command missing;
  missing.program = helper().parent_path() / L"no-such-program.exe";
  EXPECT_FALSE(base::Process::start(missing, {}, base::Scope()));
}

TEST(WindowsProcess, EnvironmentIsExactlyTheListLastEntryWinsWithoutCase) {
  auto c = run({"env", "WIZ_A", "WIZ_B", "WIZ_UNSET"});
  c.env = std::vector<std::string>{"WIZ_A=1", "wiz_b=2", "Wiz_A=3", "WIZ_B=4"};
  auto r = base::runCapture(c, base::Scope());
  ASSERT_TRUE(r.status) << r.status.error().message();
  EXPECT_EQ(r.out, "WIZ_A=3\r\nWIZ_B=4\r\nWIZ_UNSET unset\r\n");
}

TEST(WindowsProcess, MergedLinesKeepTheirOrder) {
  Lines lines;
  base::Io io;
  io.merge = true;
  io.lines = lines.sink();
  auto p = base::Process::start(run({"interleave"}), io, base::Scope());
  ASSERT_TRUE(p) << p.error().message();
  ASSERT_TRUE(p->wait());
  EXPECT_EQ(lines.copy(), (std::vector<std::string>{"out 1", "err 1", "out 2", "err 2", "out 3", "err 3", "out 4",
                                                   "err 4", "out 5", "err 5"}));
}

TEST(WindowsProcess, HeldStdinStaysOpenUntilKilled) {
  auto quick = base::runCapture(run({"stdin"}), base::Scope());
  EXPECT_EQ(quick.out, "ready\r\neof\r\n");

  Lines lines;
  base::Io io;
  io.holdStdin = true;
  io.merge = true;
  io.lines = lines.sink();
  auto c = run({"stdin"});
  c.creationFlags |= base::createNewProcessGroup;
  auto p = base::Process::start(c, io, base::Scope());
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->waitFor(700ms));
  auto k = p->kill();
  EXPECT_TRUE(k) << k.error().message();
  ASSERT_TRUE(p->waitFor(10s));
  EXPECT_FALSE(p->wait());
  EXPECT_EQ(lines.copy(), std::vector<std::string>{"ready"});
}

TEST(WindowsProcess, KillWithTaskkillEndsTheTree) {
  Lines lines;
  base::Io io;
  io.merge = true;
  io.lines = lines.sink();
  auto p = base::Process::start(run({"tree"}), io, base::Scope());
  ASSERT_TRUE(p);
  for (int i = 0; i < 300 && idAfter(lines.copy(), "child") == 0; ++i) std::this_thread::sleep_for(20ms);
  DWORD grandchild = idAfter(lines.copy(), "grandchild");
  ASSERT_NE(grandchild, 0u);
  auto k = p->kill();
  EXPECT_TRUE(k) << k.error().message();
  ASSERT_TRUE(p->waitFor(10s));
  EXPECT_FALSE(p->wait());
  EXPECT_TRUE(goneWithin(grandchild, 5s));
  auto again = p->kill();
  ASSERT_FALSE(again);
  EXPECT_TRUE(base::is(again.error(), base::errProcessDone));
}

TEST(WindowsProcess, DeadlineBoundsARunToCompletion) {
  auto start = std::chrono::steady_clock::now();
  auto r = base::runCapture(run({"tree"}), base::Scope().withTimeout(500ms));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ASSERT_FALSE(r.status);
  EXPECT_TRUE(base::is(r.status.error(), base::errDeadlineExceeded));
  DWORD grandchild = idAfter(base::split(r.out, "\r\n"), "grandchild");
  ASSERT_NE(grandchild, 0u);
  EXPECT_TRUE(goneWithin(grandchild, 5s));

  // The tree is ended off the thread that ends the scope (the window's, or
  // the one timer of every deadline): cancel() does not wait for taskkill,
  // and a deadline due meanwhile still ends on time.
  Lines lines;
  base::Io io;
  io.merge = true;
  io.lines = lines.sink();
  base::Scope s;
  auto p = base::Process::start(run({"tree"}), io, s);
  ASSERT_TRUE(p);
  for (int i = 0; i < 300 && idAfter(lines.copy(), "child") == 0; ++i) std::this_thread::sleep_for(20ms);
  start = std::chrono::steady_clock::now();
  s.cancel();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
  ASSERT_TRUE(p->waitFor(10s));
  EXPECT_TRUE(base::is(p->wait().error(), base::errCanceled));
  EXPECT_TRUE(goneWithin(idAfter(lines.copy(), "grandchild"), 5s));

  // Two deadlines a moment apart: ending the first run's tree does not hold
  // up the second deadline (under wine taskkill alone takes longer).
  base::Scope first = base::Scope().withTimeout(1s);
  auto q = base::Process::start(run({"sleep", "300"}), {}, first);
  ASSERT_TRUE(q);
  base::Scope later = base::Scope().withDeadline(*first.deadline() + 100ms);
  ASSERT_TRUE(later.waitFor(10s));
  EXPECT_LT(std::chrono::steady_clock::now() - *later.deadline(), 300ms);
  ASSERT_TRUE(q->waitFor(10s));
  EXPECT_TRUE(base::is(q->wait().error(), base::errDeadlineExceeded));
}

TEST(WindowsProcess, LingeringGrandchildIsCutOffAfterTheGrace) {
  Lines lines;
  base::Io io;
  io.merge = true;
  io.lines = lines.sink();
  io.drainGrace = 300ms;
  auto p = base::Process::start(run({"linger"}), io, base::Scope());
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->waitFor(10s));
  EXPECT_TRUE(p->outputCut());
  DWORD grandchild = idAfter(lines.copy(), "grandchild");
  if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, grandchild)) {
    TerminateProcess(h, 1);
    CloseHandle(h);
  }
}

TEST(WindowsProcess, EnvValueIsUTF8EvenOutsideTheCodePage) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"WIZARD_TEST_HOME", L"C:\\Users\\J\u00f6rg\u4e2d"));
  EXPECT_EQ(base::envValue("WIZARD_TEST_HOME"), "C:\\Users\\J\xc3\xb6rg\xe4\xb8\xad");
  EXPECT_EQ(base::envValue("WIZARD_TEST_UNSET_VARIABLE"), "");
  SetEnvironmentVariableW(L"WIZARD_TEST_HOME", nullptr);
}

TEST(WindowsProcess, LookPathTakesOnlyExeFromAbsoluteEntries) {
  std::string dir = base::pathText(helper().parent_path());
  auto found = base::lookPath("prochelper", "relative;" + dir);
  ASSERT_TRUE(found) << found.error().message();
  EXPECT_EQ(*found, helper());
  EXPECT_TRUE(base::lookPath("PROCHELPER.EXE", "\"" + dir + "\""));
  // Never from the current folder, and never a .cmd shim.
  SetCurrentDirectoryW(helper().parent_path().c_str());
  EXPECT_FALSE(base::lookPath("prochelper", ".;"));
  std::filesystem::path shim = helper().parent_path() / L"shim.cmd";
  FILE* f = _wfopen(shim.c_str(), L"w");
  ASSERT_TRUE(f);
  std::fputs("@echo off\r\n", f);
  std::fclose(f);
  EXPECT_FALSE(base::lookPath("shim.cmd", dir));
  EXPECT_FALSE(base::lookPath("shim", dir));
  EXPECT_TRUE(base::lookPath("cmd"));  // the system folder is on the search path
}

}  // namespace

namespace {

// What the system's taskkill itself can do here. Wine's (8.0) knows no /T, so
// kill() walks the tree itself when taskkill fails; /F /PID must still work.
TEST(WindowsProcess, SystemTaskkillEndsOneProcess) {
  auto p = base::Process::start(run({"sleep", "300"}), {}, base::Scope());
  ASSERT_TRUE(p);
  wchar_t sys[MAX_PATH];
  UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  base::Command tk;
  tk.program = std::filesystem::path(std::wstring(sys, n)) / L"taskkill.exe";
  tk.args = {"/F", "/PID", std::to_string(p->pid())};
  tk.creationFlags = base::createNoWindow;
  auto r = base::runCapture(tk, base::Scope());
  EXPECT_TRUE(r.status) << r.out << r.err;
  EXPECT_TRUE(p->waitFor(10s));
  if (!p->finished()) (void)p->kill();
}

}  // namespace
