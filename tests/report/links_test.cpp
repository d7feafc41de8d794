// Issue pages, their new-issue addresses and saving the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../fixtures/tempdir.h"
#include "base/files.h"
#include "report/links.h"

namespace {

namespace fs = std::filesystem;

TEST(IssuesBase, Table) {
  struct Case {
    std::string in, base, name;
  };
  // Only https on github.com with exactly an owner and a repository is accepted. Blanks around the
  // address, a trailing slash, ".git" and capitals in scheme or host are tidied away. Extra
  // slashes are dropped before the owner, but an empty part between owner and repository is
  // refused. A query, fragment, user name, port or further path part makes the address unusable,
  // and base and name then stay empty.
  const std::vector<Case> cases = {
      {"https://github.com/quillon-dev/quillon", "https://github.com/quillon-dev/quillon", "quillon"},
      {"  https://github.com/o/r.git  ", "https://github.com/o/r", "r"},
      {"https://github.com/o/r/", "https://github.com/o/r", "r"},
      {"https://GITHUB.COM/o/r", "https://github.com/o/r", "r"},
      {"HTTPS://github.com//o/r.git/", "https://github.com/o/r", "r"},
      {"https://github.com/o/r?tab=issues", "", ""},
      {"https://github.com/o/r#readme", "", ""},
      {"https://ann@github.com/o/r", "", ""},
      {"https://github.com:443/o/r", "", ""},
      {"https://github.com/o/r/issues", "", ""},
      {"https://github.com/o", "", ""},
      {"https://github.com/.o/r", "", ""},
      {"https://github.com/o//r", "", ""},
      {"https://github.com/o/r x", "", ""},
      {"http://github.com/o/r", "", ""},
      {"https://gitlab.com/o/r", "", ""},
      {"github.com/o/r", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    auto got = report::issuesBase(c.in);
    EXPECT_EQ(got.usable, !c.base.empty()) << c.in;
    EXPECT_EQ(got.base, c.base) << c.in;
    EXPECT_EQ(got.name, c.name) << c.in;
  }
}

TEST(IssueURL, QueryEncodingAndTheLimit) {
  auto a = report::issueURL("https://github.com/o/r", "Q: stopped at build", "a b&c=d/é~", 2000);
  EXPECT_TRUE(a.full);
  // The query uses form encoding: a blank becomes "+", and é becomes its two UTF-8 bytes, %C3%A9.
  // Body comes before title, and the comparison depends on that order.
  EXPECT_EQ(a.url, "https://github.com/o/r/issues/new?body=a+b%26c%3Dd%2F%C3%A9~&title=Q%3A+stopped+at+build");

  // Exactly at the limit the body stays; one byte more and it is the note.
  const std::string base = "https://github.com/o/r";
  // The length of the address with an empty body. An "x" is not escaped and adds exactly one byte,
  // so 2000 - fixed of them reach the limit precisely.
  const std::size_t fixed = report::issueURL(base, "t", "", 2000).url.size();
  const std::string body(2000 - fixed, 'x');
  auto at = report::issueURL(base, "t", body, 2000);
  EXPECT_EQ(at.url.size(), 2000u);
  EXPECT_TRUE(at.full);
  auto over = report::issueURL(base, "t", body + "x", 2000);
  EXPECT_FALSE(over.full);
  EXPECT_EQ(over.url, base + "/issues/new?body=The+report+is+on+the+clipboard%3A+paste+it+here.&title=t");
}

gamecfg::Config config(std::string repo, std::string cli, bool isPrivate = false) {
  gamecfg::Config c;
  c.release.repo = std::move(repo);
  c.cli.url = std::move(cli);
  c.private_ = isPrivate;
  return c;
}

TEST(HelpLinks, Table) {
  const std::string game = "https://github.com/quillon-dev/quillon";
  const std::string cli = "https://github.com/quillon-dev/quillon-cli";
  struct Case {
    std::string name;
    gamecfg::Config cfg;
    bool trouble;
    // Each link is flattened into one string, so a single comparison covers its order, title,
    // subtitle and address.
    std::vector<std::string> want;  // title | sub | base
  };
  // Trouble with the game suggests the first link, other trouble the second. When only one link is
  // left it is suggested whatever the trouble is. Both addresses are compared in their tidied
  // form, so "quillon.git/" and "quillon" count as one repository.
  const std::vector<Case> cases = {
      {"two links, the game's trouble", config(game, cli), true,
       {"Compiling or playing the game|quillon, on GitHub · suggested|" + game,
        "Downloads, translating or this wizard|quillon-cli, on GitHub|" + cli}},
      {"two links, the wizard's trouble", config(game, cli), false,
       {"Compiling or playing the game|quillon, on GitHub|" + game,
        "Downloads, translating or this wizard|quillon-cli, on GitHub · suggested|" + cli}},
      {"one repository for both: one link, suggested", config(game, game + ".git/"), false,
       {"Compiling or playing the game|quillon, on GitHub · suggested|" + game}},
      {"only the command line's", config("https://example.com/q", cli), true,
       {"Downloads, translating or this wizard|quillon-cli, on GitHub · suggested|" + cli}},
      {"a private game offers no page at all", config(game, cli, true), true, {}},
      {"no usable address", config("", "git@github.com:o/r"), false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const auto& l : report::helpLinks(c.cfg, c.trouble)) {
      got.push_back(l.title + "|" + l.sub + "|" + l.base);
      // The flag and the words in the subtitle have to agree, since the expected strings hold only
      // the words.
      EXPECT_EQ(l.suggested, l.sub.ends_with(" · suggested")) << c.name;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(LinkAddresses, AllFitOrEveryOneCarriesTheNote) {
  // The second repository name is 14 characters longer than "game" (18 against 4), so a body that
  // brings the first address to 2000 bytes brings the second to 2014.
  auto links = report::helpLinks(config("https://github.com/o/game", "https://github.com/o/a-much-longer-name"), true);
  ASSERT_EQ(links.size(), 2u);
  const std::size_t shortFixed = report::issueURL(links[0].base, "t", "", 2000).url.size();
  // Fits the first link's address but not the second's.
  const std::string body(2000 - shortFixed, 'x');

  auto small = report::linkAddresses(links, "t", "short");
  EXPECT_FALSE(small.copyFirst);
  EXPECT_EQ(small.warning, "");
  EXPECT_EQ(small.urls[0], "https://github.com/o/game/issues/new?body=short&title=t");

  auto big = report::linkAddresses(links, "t", body);
  // One address over the limit switches both to the note. The report then has to be on the
  // clipboard before either page opens, because the note asks the player to paste it.
  EXPECT_TRUE(big.copyFirst);
  EXPECT_FALSE(big.warning.empty());
  EXPECT_FALSE(big.copied.empty());
  ASSERT_EQ(big.urls.size(), 2u);
  // The first address is checked too, although the whole body would have fitted there.
  for (const std::string& u : big.urls) EXPECT_NE(u.find("body=The+report+is+on+the+clipboard"), std::string::npos) << u;
  EXPECT_NE(small.hint, big.hint);
  // Neither hint passes the log off as the report: it says what the log holds.
  for (const std::string& h : {small.hint, big.hint}) {
    EXPECT_EQ(h.find("the report or the log"), std::string::npos) << h;
    EXPECT_NE(h.find("The wizard's log holds your home folder and names"), std::string::npos) << h;
  }
}

TEST(SaveReport, WritesTheTextOrSaysWhy) {
  testfs::TempDir tmp("report-save");
  const fs::path dir = tmp.dir;
  const std::string path = (dir / "q-help-report.txt").string();
  {
    // The unnamed stream closes at the end of this statement, so the old text is on disk before
    // saveReport runs. It is longer than the new report, so any part left behind would show in the
    // comparison below.
    std::ofstream(path) << "an older, longer report that is replaced whole";
  }
  auto ok = report::saveReport(path, "### report\nline");
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.say, "Saved to " + path + ".");
  EXPECT_EQ(ok.log, "");
  EXPECT_EQ(*base::readFile(path), "### report\nline");
  // The owner may read and write, everyone else may only read. The mask leaves just the nine
  // permission bits to compare.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0644));

  // The parent folder does not exist. The player gets a plain sentence, while the cause goes into
  // the text for the log.
  auto bad = report::saveReport((dir / "missing" / "r.txt").string(), "x");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.say, "The report could not be saved there. Pick another folder.");
  EXPECT_TRUE(bad.log.starts_with("save the help report: ")) << bad.log;
  // A failed save must not create the missing folder on the way.
  EXPECT_FALSE(fs::exists(dir / "missing"));

  EXPECT_EQ(report::saveName("quillon"), "quillon-help-report.txt");
}

}  // namespace
