// The dry printout as golden text for the built-in config on the Windows
// host, and the lines that change with the command line and the host.
#include "app/dry.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

// Golden lines take the expected build folder from this constant, while the printout gets it from
// hostinfo::defaultRoot(), so a change in the default folder rule fails the comparison. Its front
// part has to match the LOCALAPPDATA value that windows() supplies.
const char* kRoot = "C:\\Users\\me\\AppData\\Local\\glidex-ferrin";

// A Windows computer with no saved settings, no uv on the search path and
// the output folder beside the program.
app::DryHost windows() {
  // Starts from what app::dryHost() gives and overwrites the members below, so that the saved
  // settings, folders and search path of the computer running the test stay out of the compared
  // text.
  app::DryHost h = app::dryHost();
  h.host = hostinfo::windowsHost;
  h.settings = [](std::string_view) { return hostinfo::Settings{}; };
  // This runs the real hostinfo::defaultRoot() with a pretend environment: LOCALAPPDATA has a
  // value and every other name answers an empty string.
  h.defaultRoot = [](std::string_view slug) {
    return hostinfo::defaultRoot(
        slug, "windows",
        [](std::string_view name) { return name == "LOCALAPPDATA" ? std::string("C:\\Users\\me\\AppData\\Local") : ""; },
        "C:\\Users\\me", "C:\\Users\\me\\AppData\\Local\\Temp");
  };
  // The second member is the note. With none, the output line ends after the folder; with one, the
  // line adds it in parentheses, as LinesThatFollowTheInputs checks.
  h.resolveOut = [](const std::string&, const std::string&) {
    return hostinfo::OutDir{"C:\\Games\\Wizard\\dist", ""};
  };
  h.uvOnPath = [] { return std::optional<std::string>(); };
  return h;
}

// Embedded() answers a result that holds an optional, hence two checks and two dereferences. The
// config is returned by value, so a test can edit its copy without touching the next one.
gamecfg::Config builtIn() {
  auto e = gamecfg::Embedded();
  EXPECT_TRUE(e && e->has_value());
  return **e;
}

// The pins are loaded anew on each call, so a test that needs altered pins has to call app::dry()
// itself. A null `src` means that no local source is in play.
std::string print(const gamecfg::Config& cfg, const app::flags& f, const app::DryHost& h,
                  const app::local* src = nullptr) {
  auto pins = fetch::LoadPins(fetch::pinsJSON());
  EXPECT_TRUE(pins);
  std::ostringstream out;
  app::dry(out, cfg, *pins, src, f, h);
  return out.str();
}

// getline() drops the line ends, and the final one adds no empty entry, so size() is the number of
// printed lines. For a plain release, index 4 is the git line, 5 the clone, 7 the run command and
// 8 the seed.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Addresses, digests and the commit are read from the pins and the config, so new values there
// need no edit here. The tool versions and the release tag are spelled out and must be changed by
// hand along with them.
TEST(Dry, GoldenWindows) {
  auto pins = fetch::LoadPins(fetch::pinsJSON());
  ASSERT_TRUE(pins);
  const auto& uv = pins->uv.assets.at("windows-amd64");
  const auto& git = pins->mingit.assets.at("windows-amd64");
  gamecfg::Config cfg = builtIn();
  EXPECT_EQ(print(cfg, {}, windows()),
            "Velocitune build wizard v2026.11.3 (release v2026.11.3 " + cfg.release.commit + ", windows-amd64)\n"
            "build folder: " + kRoot + "\n"
            "output folder: C:\\Games\\Wizard\\dist\n"
            "uv: 0.13.1 " + uv.url + " sha256 " + uv.sha256 + " -> " + kRoot + "\\tools\\uv\n"
            "git: on PATH, else MinGit 2.56.0.windows.2 " + git.url + " sha256 " + git.sha256 + "\n"
            "clone: git clone --branch v2026.11.3 --depth 1 -- https://github.com/ferrin-ports/glidex-ferrin " +
                kRoot + "\\src\n"
            "targets: windows, steamos, macos (default windows)\n"
            "run: ./glidex package windows --dump DUMP --out C:\\Games\\Wizard\\dist --full --plain\n"
            "seed: none (every option at its default)\n");
}

TEST(Dry, LinesThatFollowTheInputs) {
  gamecfg::Config cfg = builtIn();
  app::DryHost h = windows();

  // Saved settings name the folders; a note explains a fallback output folder.
  app::DryHost saved = h;
  // The answers below show which argument went where: D:\build comes back inside the output
  // folder, so the saved root reached resolveOut, and E:\out comes back inside the note, so the
  // saved output folder did too.
  saved.settings = [](std::string_view) { return hostinfo::Settings{.root = "D:\\build", .out = "E:\\out"}; };
  saved.resolveOut = [](const std::string& out, const std::string& root) {
    return hostinfo::OutDir{root + "\\dist", "the saved output folder " + out + " is not there"};
  };
  saved.uvOnPath = [] { return std::optional<std::string>("C:\\bin\\uv.exe"); };
  auto l = lines(print(cfg, {}, saved));
  EXPECT_EQ(l[1], "build folder: D:\\build");
  EXPECT_EQ(l[2], "output folder: D:\\build\\dist (the saved output folder E:\\out is not there)");
  EXPECT_EQ(l[3], "uv: C:\\bin\\uv.exe (on PATH)");

  // --root wins over the saved folder.
  l = lines(print(cfg, {.root = "F:\\r"}, saved));
  EXPECT_EQ(l[1], "build folder: F:\\r");

  // --patch-from builds an update from the base, with the game files.
  l = lines(print(cfg, {.patchFrom = "C:\\old\\build"}, h));
  // The base takes the place that --full has in the golden text, between --out and --plain.
  EXPECT_EQ(l[7], "run: ./glidex package windows --dump DUMP --out C:\\Games\\Wizard\\dist --patch-from C:\\old\\build --plain");

  // --game names the checkout instead of a clone, even of a release.
  l = lines(print(cfg, {.game = "C:\\dev\\game"}, h));
  EXPECT_EQ(l[5], "game: C:\\dev\\game (developer mode)");
  gamecfg::Config dev = cfg;
  dev.release.tag.clear();
  l = lines(print(dev, {}, h));
  EXPECT_EQ(l[5], "clone: none (a developer build with no release tag: run it with --game DIR)");
  // The tag is still empty here, so this also fixes the precedence: a private game gets its own
  // reason even when the missing tag would be reason enough.
  dev.private_ = true;
  l = lines(print(dev, {}, h));
  EXPECT_EQ(l[5], "clone: none (a private game: run it with --game DIR)");
}

// A developer config may lack the tag or the commit: the first line names
// what there is, without empty words.
TEST(Dry, FirstLineNamesWhatTheReleaseHas) {
  struct Case { const char* tag; const char* commit; const char* want; };
  const Case cases[] = {
      {"v1", "abc1234", "(release v1 abc1234, windows-amd64)"},
      {"v1", "", "(release v1, windows-amd64)"},
      {"", "abc1234", "(release abc1234, windows-amd64)"},
      {"", "", "(no release, windows-amd64)"},
  };
  for (const auto& c : cases) {
    gamecfg::Config cfg = builtIn();
    // `dev` is set in all four cases, including the one with tag and commit, so the wording
    // depends on those two fields. The version at the front stays v2026.11.3 even when the
    // config's tag is v1.
    cfg.release.dev = true;
    cfg.release.tag = c.tag;
    cfg.release.commit = c.commit;
    EXPECT_EQ(lines(print(cfg, {}, windows()))[0], std::string("Velocitune build wizard v2026.11.3 ") + c.want);
  }
}

// MinGit is only ever fetched on Windows, so its line names that asset on
// every host; only pins without it leave the address and digest empty.
TEST(Dry, GitLineNamesTheWindowsAssetOnEveryHost) {
  gamecfg::Config cfg = builtIn();
  auto pins = fetch::LoadPins(fetch::pinsJSON());
  ASSERT_TRUE(pins);
  const auto& git = pins->mingit.assets.at("windows-amd64");
  const std::string want = "git: on PATH, else MinGit 2.56.0.windows.2 " + git.url + " sha256 " + git.sha256;
  for (const hostinfo::Host& host :
       {hostinfo::windowsHost, hostinfo::thisHost, hostinfo::linuxHost, hostinfo::macArmHost, hostinfo::macIntelHost}) {
    // The host alone changes; the folder and search path members stay those of windows(), so a
    // difference in the line can come from nothing else.
    app::DryHost h = windows();
    h.host = host;
    EXPECT_EQ(lines(print(cfg, {}, h))[4], want) << host.pinsKey;
  }

  fetch::Pins bare = *pins;
  bare.mingit.assets.clear();
  std::ostringstream out;
  // Calls app::dry() directly because print() would load the full pins again. The two blanks
  // before "sha256" in the expected line are the ones around the empty address.
  app::dry(out, cfg, bare, nullptr, {}, windows());
  EXPECT_EQ(lines(out.str())[4], "git: on PATH, else MinGit 2.56.0.windows.2  sha256 ");
}

TEST(Dry, LocalSourceAndGameWithExtras) {
  gamecfg::Config cfg = builtIn();
  cfg.targets = {"steamos", "macos"};
  // The last list of an entry is matched against the host, not the targets: "mac only" is left out
  // on this Windows host although macos is a target, "fonts" is printed although windows is not
  // one, and the empty list lets "all" through.
  cfg.fetch = {{"fonts", "https://x/f.zip", std::string(64, 'a'), 10, "assets/fonts", {}, {"windows"}},
               {"mac only", "https://x/m.zip", std::string(64, 'b'), 10, "assets/m", {}, {"macos"}},
               {"all", "https://x/a.zip", std::string(64, 'c'), 0, "assets/a", false, {}}};
  gamecfg::Option hud;
  hud.key = "hud";
  hud.kind = "bool";
  hud.default_ = true;
  hud.flag = "--hud-pack";
  cfg.options.push_back(hud);
  app::local src;
  src.src.Path = "C:\\dev\\port";
  src.src.Ref = "feature";
  src.commit = "0123456789abcdef0123456789abcdef01234567";
  src.dirty = true;
  auto l = lines(print(cfg, {}, windows(), &src));
  // The checks below index up to 13, so a wrong count has to stop the test here.
  ASSERT_EQ(l.size(), 14u);
  // The commit is cut to seven characters in this sentence, while the clone line gives all forty.
  EXPECT_EQ(l[5], "Local source: 0123456, not a release; nothing is published; uncommitted changes in C:\\dev\\port are "
                  "not built");
  EXPECT_EQ(l[6], "clone: git clone --no-checkout -- " + src.src.URL() + " " + kRoot +
                      "\\src, then feature at 0123456789abcdef0123456789abcdef01234567");
  EXPECT_EQ(l[7], "fetch: fonts https://x/f.zip sha256 " + std::string(64, 'a') + " -> assets/fonts");
  EXPECT_EQ(l[8], "fetch: all https://x/a.zip sha256 " + std::string(64, 'c') + " -> assets/a");
  // The first entry of `targets` is the default, and the package command below builds that one.
  EXPECT_EQ(l[9], "targets: steamos, macos (default steamos)");
  EXPECT_EQ(l[10], "run: ./glidex import DUMP");
  EXPECT_EQ(l[11], "run: ./glidex enhance hud");
  EXPECT_EQ(l[12], "run: ./glidex package steamos --dump DUMP --hud-pack --out C:\\Games\\Wizard\\dist --full --plain");
  EXPECT_EQ(l[13], "seed: none (every option at its default)");
}

}  // namespace
