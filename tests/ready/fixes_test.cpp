// The fix actions: which command gets which button (and which gets none),
// the words each runs, where brew is found, the installer wait, and the
// pinned Homebrew installer with its wrapper.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../fixtures/http/loopback.h"
#include "../fixtures/tempdir.h"
#include "base/files.h"
#include "fetch/fetch.h"
#include "ready/fixes.h"

namespace fs = std::filesystem;
using ready::fixKind;

namespace {

// Checks the path from a suggested command to what its button does: planning the button, finding
// brew, waiting for an installer and writing the Homebrew scripts. The first three tests are
// tables whose inputs are plain values or small lambdas, so their results don't depend on what is
// installed on the machine. The last one runs the real download, hash check and file writing
// against a loopback server, then reads the results back. Each test builds its own data, so their
// order doesn't matter.
TEST(fixes, ButtonsAndWordsByCommand) {
  using words = std::vector<std::string>;
  struct row {
    const char* kind;
    const char* command;
    bool brew;
    fixKind want;
    const char* label;
    words args;
  };
  // In rows with a button, args holds the command without its runner word: "sudo apt install -y
  // nsis" becomes apt, install, -y, nsis. A homebrew plan has no args, since the words of the brew
  // command can't run yet. A text plan keeps the command unchanged as its label. Options decide
  // too: -y and --needed pass, while --nogpgcheck and -o turn the same kind of install into text,
  // and so does the shell character in "nsis;reboot".
  const row rows[] = {
      {"clt", "xcode-select --install", false, fixKind::tools, "Install Apple's Command Line Tools", {}},
      {"brew", "brew install sdl2 nsis", true, fixKind::brew, "Install: sdl2 nsis", {"install", "sdl2", "nsis"}},
      {"brew", "brew install sdl2 nsis", false, fixKind::homebrew, "Install Homebrew", {}},
      // Nothing to run, or not an install: no button, and nothing indexes past the words.
      {"brew", "", true, fixKind::text, "", {}},
      {"brew", "brew install", true, fixKind::text, "brew install", {}},
      {"brew", "brew", false, fixKind::text, "brew", {}},
      {"brew", "brew uninstall sdl2", true, fixKind::text, "brew uninstall sdl2", {}},
      // Run as root: only an install by a known package manager gets a button.
      {"sudo", "sudo apt install -y nsis", false, fixKind::sudo, "Run in a terminal: sudo apt install -y nsis",
       {"apt", "install", "-y", "nsis"}},
      {"sudo", "sudo apt-get install nsis", false, fixKind::sudo, "Run in a terminal: sudo apt-get install nsis",
       {"apt-get", "install", "nsis"}},
      {"sudo", "sudo dnf install mingw64-nsis g++", false, fixKind::sudo,
       "Run in a terminal: sudo dnf install mingw64-nsis g++", {"dnf", "install", "mingw64-nsis", "g++"}},
      {"sudo", "sudo pacman -S --needed nsis", false, fixKind::sudo, "Run in a terminal: sudo pacman -S --needed nsis",
       {"pacman", "-S", "--needed", "nsis"}},
      {"sudo", "sudo apt remove nsis", false, fixKind::text, "sudo apt remove nsis", {}},
      {"sudo", "sudo pacman -Syu", false, fixKind::text, "sudo pacman -Syu", {}},
      {"sudo", "sudo apt install", false, fixKind::text, "sudo apt install", {}},
      {"sudo", "sudo apt install -y", false, fixKind::text, "sudo apt install -y", {}},
      {"sudo", "sudo dnf install --nogpgcheck nsis", false, fixKind::text, "sudo dnf install --nogpgcheck nsis", {}},
      {"sudo", "sudo apt install -o APT::x=1 nsis", false, fixKind::text, "sudo apt install -o APT::x=1 nsis", {}},
      {"sudo", "sudo apt install nsis;reboot", false, fixKind::text, "sudo apt install nsis;reboot", {}},
      {"sudo", "apt install nsis", false, fixKind::text, "apt install nsis", {}},
      {"sudo", "sudo rm -rf /", false, fixKind::text, "sudo rm -rf /", {}},
      {"docker", "docker run nsis", true, fixKind::text, "docker run nsis", {}},
  };
  for (const row& r : rows) {
    // One brew command appears twice and differs only in the brew flag, so the trace names the
    // flag to tell the rows apart.
    SCOPED_TRACE(std::string(r.kind) + ": " + r.command + (r.brew ? " (brew installed)" : ""));
    ready::fixPlan p = ready::planFix({r.kind, r.command}, r.brew);
    EXPECT_EQ(p.kind, r.want);
    EXPECT_EQ(p.label, r.label);
    EXPECT_EQ(p.args, r.args);
  }
}

TEST(fixes, BrewIsLookedForInItsTwoPlacesInOrder) {
  struct row {
    std::set<std::string> present;
    std::string want;
  };
  // With both present the /opt/homebrew one wins, and with neither the answer is an empty path,
  // not an error. The order comes from BrewPath itself: the set is only asked whether it holds a
  // path.
  const row rows[] = {
      {{}, ""},
      {{"/usr/local/bin/brew"}, "/usr/local/bin/brew"},
      {{"/usr/local/bin/brew", "/opt/homebrew/bin/brew"}, "/opt/homebrew/bin/brew"},
  };
  for (const row& r : rows)
    EXPECT_EQ(ready::BrewPath([&](const fs::path& p) { return r.present.count(p.string()) > 0; }), r.want);

  std::vector<std::string> env = ready::brewEnv();
  // Stops the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(env.empty());
  EXPECT_EQ(env.back(), "HOMEBREW_NO_ANALYTICS=1");
}

// The loop looks before it waits, so a hit on look n costs n - 1 waits: found on look 3 means 2
// waits. Giving up takes 720 waits, which pass instantly here because the wait callback returns at
// once.
TEST(fixes, TheInstallerWaitLooksAgainUntilThereOrAnHour) {
  struct row {
    int presentAt;  // the look that finds it; 0: never
    bool stopAt3;   // the window goes during the third wait
    ready::pollEnd want;
    int waits;
  };
  const row rows[] = {
      {1, false, ready::pollEnd::present, 0},
      {3, false, ready::pollEnd::present, 2},
      {0, false, ready::pollEnd::gaveUp, 720},
      {0, true, ready::pollEnd::stopped, 3},
  };
  for (const row& r : rows) {
    int looks = 0, waits = 0;
    // The first callback answers whether the thing is there, the second whether to go on. Looks
    // count from 1, so presentAt 0 never matches; with stopAt3 the third wait returns false and
    // ends the loop as stopped.
    ready::pollEnd end = ready::pollFor([&] { return ++looks == r.presentAt; },
                                        [&] { return !(++waits == 3 && r.stopAt3); });
    EXPECT_EQ(end, r.want) << "present at " << r.presentAt;
    EXPECT_EQ(waits, r.waits) << "present at " << r.presentAt;
  }
}

TEST(fixes, HomebrewScriptIsThePinnedInstallerAndItsWrapper) {
  testfs::TempDir d("homebrew");
  const fs::path served = d.dir / "served";
  fs::create_directories(served);
  const std::string body = "#!/bin/bash\necho installing\n";
  { std::ofstream(served / "install.sh", std::ios::binary) << body; }
  testhttp::LoopbackServer server(served);
  auto sum = fetch::fileSHA256(served / "install.sh");
  ASSERT_TRUE(sum);

  fetch::Pins pins;
  // Hash and size are taken from the served file itself, so this pin matches exactly and the first
  // call has to succeed.
  pins.homebrew_install = {server.url("/files/install.sh"), *sum, static_cast<int64_t>(body.size())};
  const fs::path root = d.dir / "build";
  auto wrapper = ready::HomebrewScript(base::Scope(), pins, root);
  ASSERT_TRUE(wrapper) << wrapper.error().message();
  EXPECT_EQ(*wrapper, root / "tools" / "homebrew-install-run.sh");
  // The wrapper finds the installer through its own path, so it works from any current directory,
  // and the quotes keep folders with spaces working. The export comes before exec because the
  // installer inherits the environment and nothing after exec would run.
  EXPECT_EQ(*base::readFile(*wrapper),
            "#!/bin/bash\nexport HOMEBREW_NO_ANALYTICS=1\nexec /bin/bash \"$(dirname \"$0\")/homebrew-install.sh\"\n");
  EXPECT_EQ(*base::readFile(root / "tools" / "homebrew-install.sh"), body);
  for (const fs::path& p : {*wrapper, root / "tools" / "homebrew-install.sh"}) {
    struct stat s {};
    ASSERT_EQ(::stat(p.c_str(), &s), 0);
    // The mask drops the file type bits but keeps setuid, setgid and sticky, so a stray special
    // bit would fail the comparison too.
    EXPECT_EQ(s.st_mode & 07777, 0755u) << p;
  }

  // An installer that is not the pinned one is refused, and no wrapper is written.
  const fs::path other = d.dir / "other";
  // Only the hash changes; address and size still match, so the refusal can come from nothing
  // else. The new root matters as well: under the first one, the files of the successful call
  // would still be there.
  pins.homebrew_install.sha256 = std::string(64, '0');
  auto bad = ready::HomebrewScript(base::Scope(), pins, other);
  ASSERT_FALSE(bad);
  EXPECT_FALSE(fs::exists(other / "tools" / "homebrew-install-run.sh"));
  EXPECT_FALSE(fs::exists(other / "tools" / "homebrew-install.sh"));
}

}  // namespace
