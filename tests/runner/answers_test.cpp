// The command line's JSON answers: readers, error texts, and the requests
// run for real through the fake uv and the fake command line.
#include <gtest/gtest.h>

#include "fixture.h"
#include "gamecfg/gamecfg.h"
#include "runner/answers.h"
#include "runner/runner.h"

namespace {

using namespace runner;

std::string errorOf(const auto& r) { return r ? std::string("<no error>") : r.error().message(); }

TEST(Answers, ReadingRules) {
  // Text before the first "{" is dropped; whatever follows the value is ignored.
  auto d = ParseDoctor("uv: resolving...\n{\"blockers\": {\"windows\": []}} trailing {junk\n");
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_TRUE(d->Target("windows").first);
  // Keys in another case are read like their lower-case forms.
  auto up = ParseDoctor(R"({"Blockers": {"windows": ["no compiler"]}, "HOST": {"OS": "linux"}, "Resources": {"Cores": 4}})");
  ASSERT_TRUE(up) << up.error().message();
  EXPECT_EQ(up->Host.OS, "linux");
  EXPECT_EQ(up->Resources->Cores, 4);
  EXPECT_EQ(up->Target("windows"), std::make_pair(false, std::vector<std::string>{"no compiler"}));
}

TEST(Answers, ErrorTexts) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {errorOf(ParseDoctor(R"({"lines": []})")),
       "doctor --json has no blockers: the game pins a CLI older than this wizard"},
      {errorOf(ParseDoctor(R"({"blockers": null})")),
       "doctor --json has no blockers: the game pins a CLI older than this wizard"},
      {errorOf(ParseDoctor(R"({"blockers": {"windows": "none"}})")),
       "doctor --json: blockers.windows: want array, got string"},
      {errorOf(ParseDoctor(R"({"blockers": {}, "resources": {"jobs": 1.5}})")),
       "doctor --json: resources: jobs: want integer, got 1.5"},
      {errorOf(ParseDoctor("[1, 2]")), "doctor --json: want object, got array"},
      {errorOf(ParsePlan(R"({"schema": 2})")), "package --plan --json: schema 2, not 1"},
      {errorOf(ParsePlan(R"({"target": "windows"})")), "package --plan --json: schema 0, not 1"},
      {errorOf(ParsePlan(R"({"schema": 1, "stages": [{"estimate_s": "soon"}]})")),
       "package --plan --json: stages[0]: estimate_s: want number, got string"},
      {errorOf(ParseFont(R"({"found": true})")), "wizard font --json: the game names no font"},
      {errorOf(ParseClean(R"({"total": 10, "deleted": false})")), "clean --json: nothing was deleted"},
      {errorOf(ParseClean(R"({"total": "10", "deleted": true})")), "clean --json: total: want integer, got string"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  // A reading error wraps the JSON reader's own message.
  auto bad = ParseFont("not json");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().message().starts_with("wizard font --json: ")) << bad.error().message();
  EXPECT_NE(bad.error().cause(), nullptr);
}

TEST(Answers, EmptyBlockersMeansNoTarget) {
  auto d = ParseDoctor(R"({"blockers": {}})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Target("windows"), std::make_pair(false, std::vector<std::string>{"not a target of this game"}));
}

TEST(Answers, XbeRisk) {
  struct Case {
    std::string verdict, why, ref;
    bool other;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"known", "", "NTSC-U 1.0", true, ""},
      {"header", "", "NTSC-U 1.0", true, ""},
      {"code", "", "NTSC-U 1.0", true, "release"},
      {"code", "truncated", "NTSC-U 1.0", true, "code"},
      {"code", "", "", true, "code"},
      {"unknown", "", "", false, "unknown"},
      {"odd", "", "", false, ""},
  };
  for (const auto& c : cases) {
    Plan p;
    p.Xbe = PlanXbe{.Verdict = c.verdict, .Why = c.why, .ReferenceRelease = c.ref, .OtherRelease = c.other};
    EXPECT_EQ(XbeRisk(&p), c.want) << c.verdict << " " << c.why;
  }
  EXPECT_EQ(XbeRisk(nullptr), "");
  Plan none;
  EXPECT_EQ(XbeRisk(&none), "");
}

TEST(Answers, Actions) {
  auto got = Actions({
      "compiler: missing",
      "  run: xcode-select --install",
      "  again: xcode-select --install, then retry",
      "  tools: brew install llvm ninja  ",
      "  or: brew install llvm ninja",       // same command: nothing new
      "  linux: sudo apt install clang-18 ninja-build.",
      "  sudo zypper install x",             // not a known manager
      "brew: not found",
  });
  EXPECT_EQ(got, (std::vector<Action>{{"clt", "xcode-select --install"},
                                      {"brew", "brew install llvm ninja"},
                                      {"sudo", "sudo apt install clang-18 ninja-build."}}));
}

// Every record and key of the fixture's answers, read through the fake tools.
TEST(AnswersRun, DoctorPlanFontCleanFromTheFakeCommandLine) {
  auto r = runnertest::fakeRunner("ok");
  base::Scope scope;
  std::string sink;
  auto d = r.Doctor(scope, [&](std::string_view b) { sink += b; });
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ(d->Host.OS, "linux");
  EXPECT_EQ(d->Host.Arch, "x86_64");
  EXPECT_EQ(d->Host.Python, "3.12.8");
  EXPECT_EQ(d->Lines.size(), 3u);
  EXPECT_EQ(d->Targets.size(), 3u);
  EXPECT_EQ(d->Blocked.at("macos"), "needs a Mac");
  EXPECT_EQ(d->Target("macos"), std::make_pair(false, std::vector<std::string>{"needs a Mac"}));
  EXPECT_EQ(d->Target("steamos").first, true);
  EXPECT_EQ(d->Next, "package windows");
  ASSERT_TRUE(d->Resources);
  const Resources& res = *d->Resources;
  EXPECT_EQ(res.Cores, 8);
  EXPECT_EQ(res.MemTotal, 17179869184);
  EXPECT_EQ(res.MemAvailable, 8589934592);
  EXPECT_EQ(res.DiskFree, 228062117888);
  EXPECT_EQ(res.DiskNeed, 12884901888);
  EXPECT_EQ(res.Jobs, 6);
  EXPECT_EQ(res.GenJobs, 2);
  EXPECT_EQ(res.GenJobBytes, 2147483648);
  EXPECT_EQ(res.GenJobSource, "memory");
  EXPECT_TRUE(res.Warnings.empty());

  auto p = r.Plan(scope, nullptr, {"package", "windows", "--dump", "/g.iso", "--plan", "--json"});
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->Schema, 1);
  EXPECT_EQ(p->Target, "windows");
  EXPECT_EQ(p->Version, "2026.11.3");
  ASSERT_EQ(p->Stages.size(), 5u);
  EXPECT_EQ(p->Stages[0].Stage, "import");
  EXPECT_EQ(p->Stages[0].Action, "run");
  EXPECT_EQ(p->Stages[0].Why, std::vector<std::string>{"no imported game yet"});
  EXPECT_EQ(p->Stages[0].EstimateS, 40.5);
  EXPECT_FALSE(p->Stages[1].EstimateS);  // null: absent, not zero
  EXPECT_EQ(p->EstimateS, 1300.5);
  EXPECT_EQ(p->Unknown, std::vector<std::string>{"setup"});
  EXPECT_EQ(p->FullSize, 2147483648);
  ASSERT_TRUE(p->Output);
  EXPECT_EQ(p->Output->Kind, "full");
  EXPECT_EQ(p->Output->WhyCodes, std::vector<std::string>{"no_base"});
  EXPECT_FALSE(p->Output->Base);
  EXPECT_TRUE(p->Import.Needed);
  ASSERT_EQ(p->ConfigOverrides.size(), 1u);
  EXPECT_EQ(p->ConfigOverrides[0].Key, "render.scale");
  EXPECT_EQ(p->ConfigOverrides[0].Value, "2");
  ASSERT_TRUE(p->Xbe);
  EXPECT_EQ(p->Xbe->Verdict, "known");
  EXPECT_EQ(p->Xbe->Sections, (std::vector<std::string>{".text", ".data"}));
  EXPECT_EQ(p->Xbe->ReferenceRelease, "NTSC-U 1.0");
  EXPECT_EQ(XbeRisk(&*p), "");
  ASSERT_EQ(p->Disk.size(), 2u);
  EXPECT_EQ(p->Disk[0].Free, 228062117888);
  EXPECT_EQ(p->Disk[0].Stages.at("build"), 8589934592);
  EXPECT_FALSE(p->Disk[1].Free);
  EXPECT_EQ(p->Disk[1].Need, 2147483648);
  ASSERT_TRUE(p->Textures);
  EXPECT_EQ(p->Textures->Basis, "measured on this computer");
  EXPECT_EQ(p->Textures->Presets.at("balanced").MB, 850.5);
  EXPECT_EQ(p->Textures->Presets.at("balanced").EstimateS, 600);
  EXPECT_FALSE(p->Textures->Presets.at("max").EstimateS);
  EXPECT_EQ(p->Textures->Presets.at("max").Unmeasured, std::vector<std::string>{"ui"});
  ASSERT_TRUE(p->Textures->Config);
  EXPECT_EQ(p->Textures->Config->Path, "config/enhance-textures.toml");

  auto b = r.Plan(scope, nullptr, {"package", "windows", "--full", "--plan", "--json"});
  ASSERT_TRUE(b) << b.error().message();
  ASSERT_EQ(b->Bases.size(), 2u);
  const PlanBase& base0 = b->Bases[0];
  EXPECT_EQ(base0.Version, "2026.10.1");
  EXPECT_EQ(base0.Made, "2026-10-20T10:00:00Z");
  EXPECT_EQ(base0.Sha256, "c0ffee");
  EXPECT_EQ(base0.ID, "b1");
  EXPECT_EQ(base0.Size, 1900000000);
  EXPECT_EQ(base0.PatchSize, 120000000);
  EXPECT_TRUE(base0.Usable);
  ASSERT_TRUE(base0.Tweaks.HudPack);
  EXPECT_EQ(base0.Tweaks.HudPack->Scale, 2);
  EXPECT_EQ(base0.Tweaks.HudPack->Entries, 31);
  EXPECT_FALSE(base0.Tweaks.TexturePack);
  ASSERT_TRUE(base0.GameFiles);
  EXPECT_EQ(base0.GameFiles->Changed, 3);
  EXPECT_EQ(base0.GameFiles->New, 1);
  EXPECT_TRUE(base0.Seed);
  EXPECT_EQ(base0.Origin, "wizard");
  EXPECT_EQ(base0.Path, "/out/glidex-2026.10.1-windows");
  EXPECT_FALSE(b->Bases[1].Usable);
  EXPECT_EQ(b->Bases[1].WhyCodes, std::vector<std::string>{"toolkit"});
  EXPECT_FALSE(b->Bases[1].GameFiles);

  auto f = r.Font(scope, nullptr);
  ASSERT_TRUE(f) << f.error().message();
  EXPECT_EQ(f->Font, "Eurostile");
  EXPECT_TRUE(f->Found);
  EXPECT_EQ(f->Path, "/usr/share/fonts/eurostile.ttf");

  auto c = r.Clean(scope, nullptr);
  ASSERT_TRUE(c) << c.error().message();
  EXPECT_EQ(*c, 5368709120);
}

TEST(AnswersRun, FailingAnswers) {
  auto r = runnertest::fakeRunner("fail");
  base::Scope scope;
  // A doctor that warns, prints its document and exits 1 still answers.
  std::string sink;
  auto d = r.Doctor(scope, [&](std::string_view b) { sink += b; });
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ(d->Problems, std::vector<std::string>{"no compiler found"});
  EXPECT_EQ(Actions(d->Lines), (std::vector<Action>{{"brew", "brew install llvm ninja"},
                                                    {"clt", "xcode-select --install"}}));
  EXPECT_EQ(sink, "qln: doctor found 1 problem\n");  // standard error reached the sink

  EXPECT_EQ(errorOf(r.Plan(scope, nullptr, {"package", "windows", "--plan", "--json"})),
            "package --plan --json: schema 2, not 1");
  EXPECT_EQ(errorOf(r.Font(scope, nullptr)), "wizard font --json: the game names no font");
  EXPECT_EQ(errorOf(r.Clean(scope, nullptr)), "clean --json: nothing was deleted");

  // An older command line: refused, and the message says why.
  EXPECT_EQ(errorOf(runnertest::fakeRunner("old").Doctor(scope, nullptr)),
            "doctor --json has no blockers: the game pins a CLI older than this wizard");
}

TEST(AnswersRun, DoctorThatFailsToStartOrIsCanceledHasNoAnswer) {
  auto r = runnertest::fakeRunner("ok");
  r.UV = runnertest::kFixtures + "/no-such-uv";
  auto d = r.Doctor(base::Scope(), nullptr);
  ASSERT_FALSE(d);
  EXPECT_EQ(base::as<base::ExitStatus>(d.error()), nullptr);

  // A doctor that would answer, but exits non-zero after its scope ended.
  auto canceled = runnertest::fakeRunner("fail");
  base::Scope scope;
  scope.cancel();
  auto c = canceled.Doctor(scope, nullptr);
  ASSERT_FALSE(c);
  EXPECT_TRUE(base::is(c.error(), base::errCanceled)) << c.error().message();
}

}  // namespace

namespace {

TEST(AnswersRun, DevConfig) {
  base::Scope scope;
  auto cfg = runnertest::fakeRunner("ok").DevConfig(scope, nullptr);
  ASSERT_TRUE(cfg) << cfg.error().message();
  EXPECT_EQ(cfg->game.slug, "glidex");

  auto bad = runnertest::fakeRunner("fail").DevConfig(scope, nullptr);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().message().starts_with("wizard config --json: ")) << bad.error().message();

  // The document's own bytes reach the config reader, text around it dropped.
  auto raw = runner::FirstDocument("note: x\n{\"a\": \"}\\\"{\", \"b\": [1, {}]} tail }");
  ASSERT_TRUE(raw) << raw.error().message();
  EXPECT_EQ(*raw, "{\"a\": \"}\\\"{\", \"b\": [1, {}]}");
}

}  // namespace
