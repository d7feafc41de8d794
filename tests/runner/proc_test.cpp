// Streamed runs of the fake command line: lines, waiting, ending the whole
// process tree, held standard input, overlong lines and lingering children.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "fixture.h"
#include "runner/runner.h"

namespace {

using namespace runner;
using namespace std::chrono_literals;

struct Lines {
  std::mutex mu;
  std::vector<std::string> got;
  LineFunc func() {
    return [this](std::string_view l) {
      std::lock_guard lock(mu);
      got.emplace_back(l);
    };
  }
  bool has(const std::string& l) {
    std::lock_guard lock(mu);
    return std::find(got.begin(), got.end(), l) != got.end();
  }
  bool waitFor(const std::string& l, std::chrono::milliseconds limit = 10s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!has(l)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
};

TEST(Proc, LinesInOrderThenTheResultForEveryWaiter) {
  auto dump = runnertest::tempDir("procenv") / "env.json";
  auto r = runnertest::fakeRunner("ok", {"QLN_ENV_DUMP=" + dump.string(), "CI=0"});
  auto envBefore = r.Env;
  Lines lines;
  auto p = r.Start(base::Scope(), {"CI=1"}, lines.func(), {"import", "/games/v.iso"});
  ASSERT_TRUE(p) << p.error().message();
  base::Status a, b;
  std::thread other([&] { a = p->Wait(); });
  b = p->Wait();
  other.join();
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_TRUE(p->Wait());  // again, at once
  EXPECT_EQ(lines.got, (std::vector<std::string>{"importing the game files", "  reading image ...",
                                                 "  reading image ... 0:01", "  extracting: 50% (1/2)",
                                                 "  extracting: 100% (2/2)", "  extracting ... 0:02 | xiso [2/2]"}));
  EXPECT_EQ(r.Env, envBefore);  // the extra entry went to the child only
  auto env = base::readFile(dump);
  ASSERT_TRUE(env);
  EXPECT_NE(env->find(R"("CI": "1")"), std::string::npos);  // the later entry wins
  // Ended already: nothing is signalled, whatever now holds that id.
  for (auto k : {p->Kill(), p->Cancel()}) {
    ASSERT_FALSE(k);
    EXPECT_TRUE(base::is(k.error(), base::errProcessDone));
  }
  EXPECT_TRUE(p->Wait());  // and the result stays as it was
}

TEST(Proc, FailedStartDeliversNothing) {
  auto r = runnertest::fakeRunner("ok");
  r.UV = runnertest::kFixtures + "/no-such-uv";
  std::atomic<int> calls = 0;
  auto p = r.Start(base::Scope(), {}, [&](std::string_view) { ++calls; }, {"import", "x"});
  EXPECT_FALSE(p);
  EXPECT_EQ(calls, 0);
}

// Kill, Cancel and the scope each end uv, the command line and its child.
TEST(Proc, EndingTheTree) {
  enum How { kill, cancel, scope };
  for (How how : {kill, cancel, scope}) {
    auto pidfile = runnertest::tempDir("tree" + std::to_string(how)) / "pids";
    auto r = runnertest::fakeRunner("slow", {"QLN_PIDFILE=" + pidfile.string()});
    base::Scope s = base::Scope().child();
    Lines lines;
    auto p = r.Start(s, {}, lines.func(), {"package", "windows", "--plain"});
    ASSERT_TRUE(p) << p.error().message();
    auto grandchild = runnertest::waitForPids(pidfile, "grandchild");
    ASSERT_EQ(grandchild.size(), 1u);
    ASSERT_TRUE(lines.waitFor("  toolchain ..."));
    auto qln = runnertest::pidsOf(pidfile, "qln");
    ASSERT_EQ(qln.size(), 1u);
    EXPECT_TRUE(runnertest::alive(grandchild[0]));

    auto started = std::chrono::steady_clock::now();
    if (how == kill) {
      EXPECT_TRUE(p->Kill());
    }
    if (how == cancel) {
      EXPECT_TRUE(p->Cancel());
    }
    if (how == scope) s.cancel();
    auto st = p->Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    ASSERT_FALSE(st);
    if (how == scope) {
      EXPECT_TRUE(base::is(st.error(), base::errCanceled)) << st.error().message();
    } else {
      auto* exit = base::as<base::ExitStatus>(st.error());
      ASSERT_NE(exit, nullptr) << st.error().message();
      EXPECT_EQ(exit->signal, SIGKILL);
    }
    EXPECT_FALSE(lines.has("never printed"));
    EXPECT_TRUE(runnertest::goneWithin(qln[0], 3s)) << how;
    EXPECT_TRUE(runnertest::goneWithin(grandchild[0], 3s)) << how;
  }
}

TEST(Proc, HeldStandardInputKeepsTheCommandRunning) {
  auto r = runnertest::fakeRunner("ok");
  Lines held;
  auto p = r.StartHeld(base::Scope(), {}, held.func(), {"enhance", "preview", "--no-browser", "--exit-on-stdin-eof"});
  ASSERT_TRUE(p) << p.error().message();
  ASSERT_TRUE(held.waitFor("preview: http://127.0.0.1:8765/?t=tok3n"));
  std::this_thread::sleep_for(700ms);
  EXPECT_FALSE(held.has("texture page closed"));  // its input is still open
  EXPECT_TRUE(p->Kill());
  EXPECT_FALSE(p->Wait());

  // Without holding, the input is at its end at once and the page closes.
  Lines free;
  auto q = r.Start(base::Scope(), {}, free.func(), {"enhance", "preview", "--no-browser", "--exit-on-stdin-eof"});
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->Wait());
  EXPECT_TRUE(free.has("texture page closed"));
}

TEST(Proc, OverlongLineEndsDeliveryButNotTheRun) {
  auto r = runnertest::fakeRunner("long");
  Lines lines;
  auto p = r.Start(base::Scope(), {}, lines.func(), {"package", "windows", "--plain"});
  ASSERT_TRUE(p);
  auto st = p->Wait();
  ASSERT_FALSE(st);
  ASSERT_NE(base::as<base::ExitStatus>(st.error()), nullptr);
  EXPECT_EQ(base::as<base::ExitStatus>(st.error())->code, 3);
  EXPECT_EQ(lines.got, std::vector<std::string>{"before"});
}

// uv has exited but a child it left keeps the output open: Wait still
// returns after a short grace and says the output was cut.
TEST(Proc, LingeringChildDoesNotHangWait) {
  auto pidfile = runnertest::tempDir("orphan") / "pids";
  auto r = runnertest::fakeRunner("orphan", {"QLN_PIDFILE=" + pidfile.string()});
  Lines lines;
  auto started = std::chrono::steady_clock::now();
  auto p = r.Start(base::Scope(), {}, lines.func(), {"package", "windows", "--plain"});
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->Wait());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_TRUE(p->OutputCut());
  EXPECT_TRUE(lines.has("bundle: /out/early.exe"));
  for (long pid : runnertest::pidsOf(pidfile, "grandchild")) ::kill(pid_t(pid), SIGKILL);
}

}  // namespace
