// The seed file: its path, its whole-file write, the gate its writers pass
// and the plan task that writes it before asking.
#include <sys/stat.h>

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "base/files.h"
#include "fixture.h"
#include "ready/seed.h"
#include "../fixtures/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The path is empty as long as there is nothing to seed, so a caller can pass it on without a test
// of its own. Only an option that belongs in config.toml, such as scale, brings it out.
TEST(Seed, PathOnlyWithASeed) {
  auto s = readytest::fresh();
  EXPECT_EQ(ready::seedArg("/b", s), "") << "every option at its default";
  ASSERT_TRUE(s.Set("hud", "true"));
  EXPECT_EQ(ready::seedArg("/b", s), "") << "a flag option writes no seed";
  ASSERT_TRUE(s.Set("scale", "2"));
  EXPECT_EQ(ready::seedArg("/b", s), "/b/wizard-seed.toml");
}

TEST(Seed, WriteReplacesTheWholeFile) {
  testfs::TempDir t("seed");
  const fs::path f = t.dir / "wizard-seed.toml";
  // 4000 characters first, then 19: writing over the old file without cutting it would leave a
  // tail of x behind.
  ASSERT_TRUE(ready::writeSeed(f, std::string(4000, 'x')));
  ASSERT_TRUE(ready::writeSeed(f, "[render]\nscale = 2\n"));
  auto text = base::readFile(f);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "[render]\nscale = 2\n") << "a shorter text leaves nothing of the longer one";
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions: the owner may write, everyone may
  // read.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(std::distance(fs::directory_iterator(t.dir), fs::directory_iterator()), 1) << "no temporary file left";

  // A seed that could not be made writes nothing and says why.
  auto bad = ready::writeSeed(ready::seedJob{f.string(), std::unexpected(base::Error("seed: no TOML literal"))});
  // The job carries the error in place of its text. It is handed back unchanged, and the earlier
  // file must stay as it was.
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "seed: no TOML literal");
  EXPECT_EQ(*base::readFile(f), "[render]\nscale = 2\n");
  EXPECT_TRUE(ready::writeSeed(ready::seedJob{"", std::string("ignored")})) << "no path, nothing to write";
}

// Numbers are handed out in the order the tasks are made, but the tasks may reach the gate in
// another order.
TEST(Seed, GateRunsOneAtATimeAndNeverAnOlderAfterANewer) {
  ready::seedGate gate;
  const uint64_t t1 = gate.take(), t2 = gate.take(), t3 = gate.take();
  EXPECT_LT(t1, t2);

  std::vector<uint64_t> ran;
  EXPECT_TRUE(gate.run(t2, [&] { ran.push_back(t2); }));
  // Once t2 has run, the smaller t1 is turned away without its function being called, as the list
  // of runs below confirms.
  EXPECT_FALSE(gate.run(t1, [&] { ran.push_back(t1); })) << "an older task after a newer one";
  EXPECT_TRUE(gate.run(t3, [&] { ran.push_back(t3); }));
  EXPECT_EQ(ran, (std::vector<uint64_t>{t2, t3}));

  // A task that arrives while another runs waits for it to end.
  const uint64_t a = gate.take(), b = gate.take();
  // The first promise tells that task a is inside the gate, the second keeps it there until the
  // test lets go.
  std::promise<void> entered, release;
  std::atomic<bool> aDone{false}, bSawADone{false};
  std::thread ta([&] {
    gate.run(a, [&] {
      entered.set_value();
      release.get_future().wait();
      aDone = true;
    });
  });
  // Without this wait b could get in first; a would then be refused as the older one and never
  // signal.
  entered.get_future().wait();
  std::thread tb([&] { gate.run(b, [&] { bSawADone = aDone.load(); }); });
  release.set_value();
  ta.join();
  tb.join();
  EXPECT_TRUE(bSawADone);
}

// Notes each question together with what the seed file held at that moment, which proves the order
// of writing and asking. failAt counts from 0, and -1 matches no call.
struct fakeAsk {
  fs::path seed;
  int failAt = -1;
  std::vector<std::vector<std::string>> asked;
  std::vector<std::string> seedSeen;
  ready::planAskFn fn() {
    return [this](const runner::Runner&, const std::vector<std::string>& args) -> base::Result<runner::Plan> {
      asked.push_back(args);
      auto text = base::readFile(seed);
      seedSeen.push_back(text ? *text : "<none>");
      if (int(asked.size()) - 1 == failAt) return base::fail("plan: exit status 2");
      runner::Plan p;
      // The target is the second argument, so each list needs at least two entries.
      p.Target = args.at(1);
      return p;
    };
  }
};

TEST(Seed, PlanTaskWritesTheSeedThenAsksInOrder) {
  testfs::TempDir t("seed");
  const std::string seed = (t.dir / "wizard-seed.toml").string();
  const std::vector<model::Args> lists{{"package", "windows"}, {"package", "steamos"}, {"package", "macos"}};
  ready::seedGate gate;

  fakeAsk ok{seed};
  auto a = ready::askPlans(gate, gate.take(), {seed, std::string("scale = 2\n")}, {}, lists, ok.fn());
  EXPECT_FALSE(a.err);
  ASSERT_EQ(a.plans.size(), 3u);
  EXPECT_EQ(a.plans[2]->Target, "macos");
  EXPECT_EQ(ok.seedSeen, (std::vector<std::string>(3, "scale = 2\n"))) << "the seed is in place before the first ask";

  fakeAsk failing{seed, 1};
  // The second question fails. There is still one place per list: the first is filled, the failed
  // one and those after it are empty.
  a = ready::askPlans(gate, gate.take(), {seed, std::string("scale = 3\n")}, {}, lists, failing.fn());
  ASSERT_TRUE(a.err);
  EXPECT_EQ(a.err->message(), "plan: exit status 2");
  EXPECT_EQ(failing.asked.size(), 2u) << "nothing is asked after the first failure";
  EXPECT_TRUE(a.plans[0]);
  EXPECT_FALSE(a.plans[1]);
  EXPECT_FALSE(a.plans[2]);

  fakeAsk unwritten{seed};
  // The folder "gone" does not exist, so the write fails before any question.
  a = ready::askPlans(gate, gate.take(), {(t.dir / "gone" / "wizard-seed.toml").string(), std::string("x")}, {},
                      lists, unwritten.fn());
  ASSERT_TRUE(a.err);
  EXPECT_TRUE(unwritten.asked.empty()) << "a seed that cannot be written asks nothing";
  EXPECT_EQ(a.plans.size(), 3u);

  // A task overtaken by a newer one neither writes nor asks.
  const uint64_t older = gate.take();
  // The older number was taken first but is used last, after the newer task has finished.
  fakeAsk newer{seed}, stale{seed};
  (void)ready::askPlans(gate, gate.take(), {seed, std::string("scale = 4\n")}, {}, lists, newer.fn());
  a = ready::askPlans(gate, older, {seed, std::string("scale = 1\n")}, {}, lists, stale.fn());
  ASSERT_TRUE(a.err);
  // The error is a known value, so a caller can tell an overtaken task from a real failure. The
  // file keeps the newer text, scale = 4.
  EXPECT_TRUE(base::is(*a.err, ready::errSuperseded));
  EXPECT_TRUE(stale.asked.empty());
  EXPECT_EQ(*base::readFile(seed), "scale = 4\n");
}

}  // namespace
