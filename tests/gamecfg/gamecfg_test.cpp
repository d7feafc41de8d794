// The game config: decoding, every validation rule and its order, the
// option queries and the built-in config.
#include "gamecfg/gamecfg.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// A sound config; each case below breaks it in one place.
json base() {
  // With neither "private" nor "dev" set, a config has to name repo, tag and commit, so all three
  // are filled in. Options, fetch and credits are left out, so a case that adds one of them sees
  // only the problems of what it added.
  return json::parse(R"({
    "schema": 1,
    "game": {"name": "G", "slug": "g"},
    "release": {"repo": "https://example.org/g.git", "tag": "v1", "commit": "abc"},
    "targets": ["windows"]
  })");
}

// Dumps the edited document and hands the text to Parse, so every case goes through decoding as
// well as validation. A config that passes gives "", and any other gives the whole message, header
// and line breaks included, for an exact comparison.
std::string problems(const json& doc) {
  auto c = gamecfg::Parse(doc.dump());
  return c ? "" : c.error().message();
}

// The cases below count on base() having no problem of its own. When this one fails, the others
// fail for the same reason, so look here first.
TEST(Validate, SoundConfigPasses) { EXPECT_EQ(problems(base()), ""); }

// Validation goes on past the first problem and gathers the rest under one header. The order is
// that of the rules, not of the text: nlohmann::json sorts object keys when it dumps, so "game"
// stands before "schema" in the parsed document, yet the schema line comes first.
TEST(Validate, AllProblemsInOrderInOneError) {
  json d = base();
  d["schema"] = 2;
  d["game"]["slug"] = "";
  d["targets"] = json::array();
  EXPECT_EQ(problems(d),
            "wizard config:\n"
            "  schema is 2, this wizard reads 1\n"
            "  game.slug \"\" is not a slug\n"
            "  targets is empty");
}

TEST(Validate, TopLevelRules) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    std::string want;  // empty: passes
  } cases[] = {
      {"bad slug", [](json& d) { d["game"]["slug"] = "Big"; }, "game.slug \"Big\" is not a slug"},
      {"no name", [](json& d) { d["game"]["name"] = ""; }, "game.name is empty"},
      {"no repo", [](json& d) { d["release"]["repo"] = ""; },
       "release.repo is empty (only a private game may omit it)"},
      {"private without repo", [](json& d) { d["release"]["repo"] = ""; d["private"] = true; }, ""},
      {"private with http", [](json& d) { d["release"]["repo"] = "http://x"; d["private"] = true; },
       "release.repo \"http://x\" is not an https URL"},
      {"upper-case scheme", [](json& d) { d["release"]["repo"] = "HTTPS://x"; },
       "release.repo \"HTTPS://x\" is not an https URL"},
      {"credentials never shown", [](json& d) { d["release"]["repo"] = "http://me:s3cret@x/y"; },
       "release.repo \"http://***@x/y\" is not an https URL"},
      {"no tag", [](json& d) { d["release"].erase("tag"); },
       "release has no tag and commit (only a developer config may omit them)"},
      {"dev without tag and commit",
       [](json& d) { d["release"] = {{"repo", "https://x/y"}, {"dev", true}}; }, ""},
      {"unknown target", [](json& d) { d["targets"] = {"windows", "linux"}; },
       "target \"linux\" is not one of windows, steamos, macos"},
  };
  for (const auto& c : cases) {
    // A fresh document for each case, since edit changes it in place and one broken field would
    // otherwise carry over to the next case.
    json d = base();
    c.edit(d);
    // A passing case must compare with "" and not with a bare header, because problems() gives no
    // header when there is nothing to report.
    EXPECT_EQ(problems(d), c.want.empty() ? "" : "wizard config:\n  " + c.want) << c.name;
  }
}

// All problems of one entry are reported, each on its own line. The index is the place in the
// array, so the sound entry 0 is silent and the broken one is still called fetch[1]. The brackets
// hold the entry's name, empty here because the name is what is missing.
TEST(Validate, FetchEntries) {
  json d = base();
  // The second entry mixes a good host with a bad one, and only "beos" may be named. "linux" is
  // right here, while the same word is refused in "targets", where the names are windows, steamos
  // and macos.
  d["fetch"] = json::parse(R"([
    {"name": "ok", "url": "https://x/a.zip", "sha256": "0000000000000000000000000000000000000000000000000000000000000000", "dest": "a/b"},
    {"url": "http://me:s3cret@x", "sha256": "AB", "dest": "../a", "hosts": ["linux", "beos"]}
  ])");
  EXPECT_EQ(problems(d),
            "wizard config:\n"
            "  fetch[1] (): no name\n"
            "  fetch[1] (): url \"http://***@x\" is not https\n"
            "  fetch[1] (): no sha256\n"
            "  fetch[1] (): dest \"../a\" is not a path inside the clone\n"
            "  fetch[1] (): host \"beos\" is not one of windows, macos, linux");
}

// One message covers both the name and the address, so the index and the bracketed name have to
// tell which credit is meant. The name is printed as written, hence the two blanks in "(  )".
// Entry 1 fails for a name of blanks only, entry 2 for an address without a host, entry 3 for the
// blank inside its address.
TEST(Validate, Credits) {
  json d = base();
  d["credits"] = json::parse(R"([{"name": "a", "url": "https://x/a"}, {"name": "  ", "url": "https://x"},
                                  {"name": "c", "url": "https://"}, {"name": "d", "url": "https://x/a b"}])");
  EXPECT_EQ(problems(d),
            "wizard config:\n"
            "  credits[1] (  ): a credit has a name and an https address\n"
            "  credits[2] (c): a credit has a name and an https address\n"
            "  credits[3] (d): a credit has a name and an https address");
}

// A config option needs a TOML literal for each value it can take, a flag option needs none. So
// the bool with only "true" is told that "false" is missing, while a range from 1 to 4 with step 3
// passes with just "1" and "4". A label may likewise only name a value that the step reaches.
TEST(Validate, OptionRules) {
  struct Case {
    const char* name;
    const char* option;
    std::vector<std::string> want;  // problems after the "option[0] (key): " prefix
  } cases[] = {
      {"bool flag", R"({"key":"k","kind":"bool","default":false,"flag":"--hud"})", {}},
      {"bool config needs both literals", R"({"key":"k","kind":"bool","default":false,"config":"a.b","toml":{"true":"true"}})",
       {"no TOML literal for \"false\""}},
      {"bad key", R"({"key":"K","kind":"bool","default":false,"flag":"--x"})", {"key is not a unique lower-case name"}},
      {"neither config nor flag", R"({"key":"k","kind":"bool","default":true})", {"needs exactly one of config and flag"}},
      {"both config and flag", R"({"key":"k","kind":"bool","default":true,"flag":"--x","config":"a","toml":{"true":"1","false":"0"}})",
       {"needs exactly one of config and flag"}},
      {"flag on a range", R"({"key":"k","kind":"range","min":1,"max":2,"default":1,"flag":"--x"})",
       {"a flag option is a bool or a choice with a --name flag"}},
      {"bad flag", R"({"key":"k","kind":"bool","default":true,"flag":"-x"})",
       {"a flag option is a bool or a choice with a --name flag"}},
      {"range fields on a bool", R"({"key":"k","kind":"bool","default":true,"flag":"--x","step":1})",
       {"min, max, step and labels are only for a range"}},
      {"hint link", R"({"key":"k","kind":"bool","default":true,"flag":"--x","hint_link":{"text":" ","url":"https://x"}})",
       {"a hint link has words and an https address"}},
      {"bool default", R"({"key":"k","kind":"bool","default":"true","flag":"--x"})", {"a bool's default is true or false"}},
      {"choice", R"({"key":"k","kind":"choice","values":["a","b"],"default":"b","flag":"--x"})", {}},
      {"choice default missing", R"({"key":"k","kind":"choice","values":["a","b"],"default":"c","flag":"--x"})",
       {"a choice has two or more values and its default among them"}},
      {"choice with one value", R"({"key":"k","kind":"choice","values":["a"],"default":"a","flag":"--x"})",
       {"a choice has two or more values and its default among them"}},
      {"range 1-4", R"({"key":"k","kind":"range","min":1,"max":4,"default":1,"config":"c","toml":{"1":"1","2":"2","3":"3","4":"4"}})", {}},
      {"range fraction default", R"({"key":"k","kind":"range","min":1,"max":4,"default":2.5,"config":"c","toml":{"1":"1","2":"2","3":"3","4":"4"}})",
       {"a range's default is a whole number from min to max, on a step"}},
      {"range string default", R"({"key":"k","kind":"range","min":1,"max":4,"default":"2","config":"c","toml":{"1":"1","2":"2","3":"3","4":"4"}})",
       {"a range's default is a whole number from min to max, on a step"}},
      {"range no max", R"({"key":"k","kind":"range","min":1,"default":1,"config":"c"})", {"a range needs min below max"}},
      {"range step 2 of 3", R"({"key":"k","kind":"range","min":1,"max":4,"step":2,"default":1,"config":"c","toml":{"1":"1","3":"3"}})",
       {"a range's step divides max - min"}},
      {"range negative step", R"({"key":"k","kind":"range","min":1,"max":4,"step":-1,"default":1,"config":"c"})",
       {"a range's step divides max - min"}},
      {"range step 3", R"({"key":"k","kind":"range","min":1,"max":4,"step":3,"default":4,"config":"c","toml":{"1":"1","4":"4"}})", {}},
      {"range too long", R"({"key":"k","kind":"range","min":0,"max":10001,"default":0,"config":"c"})",
       {"a range of more than 10000 values"}},
      {"range label off the step", R"({"key":"k","kind":"range","min":1,"max":4,"step":3,"default":1,"config":"c","toml":{"1":"1","4":"4"},"labels":{"2":"two","4":"four"}})",
       {"label \"2\" is not a value of the range"}},
      {"unknown kind", R"({"key":"k","kind":"text","config":"c"})", {"kind \"text\" is not bool, choice or range"}},
  };
  // The step must divide max - min: from 1 to 4 that is 3, so step 2 fails and step 3 passes. A
  // range with bad bounds or a bad step gets that one problem only; the cases without a max, with
  // step -1 and with 10001 as max have no literals at all, yet no missing literal is listed on
  // top.
  for (const auto& c : cases) {
    json d = base();
    d["options"] = json::array({json::parse(c.option)});
    std::string want;
    if (!c.want.empty()) {
      want = "wizard config:";
      // The key is read back from the document so that the prefix fits the case: "bad key" is
      // reported as option[0] (K), the others with k.
      std::string key = d["options"][0]["key"];
      for (const auto& w : c.want) want += "\n  option[0] (" + key + "): " + w;
    }
    EXPECT_EQ(problems(d), want) << c.name;
  }
}

// The first holder of a key is left alone and the later one is blamed, with the same message a
// badly formed key gets. Both options also share the flag --x, which brings no problem of its own.
TEST(Validate, DuplicateKeyReportedOnSecondOnly) {
  json d = base();
  json o = json::parse(R"({"key":"k","kind":"bool","default":false,"flag":"--x"})");
  d["options"] = json::array({o, o});
  EXPECT_EQ(problems(d), "wizard config:\n  option[1] (k): key is not a unique lower-case name");
}

// Choices gives the values as text and in a fixed order: false before true for a bool, and from
// min to max by the step for a range.
TEST(Option, Choices) {
  // Puts one option into the sound config and returns it decoded. It uses EXPECT because a gtest
  // ASSERT returns without a value, which this lambda cannot do; on failure a blank Option is
  // returned instead. The streamed error text is only evaluated when the check fails, so error()
  // is not called on a config that parsed.
  auto opt = [](const char* doc) {
    json d = base();
    d["options"] = json::array({json::parse(doc)});
    auto c = gamecfg::Parse(d.dump());
    EXPECT_TRUE(c) << c.error().message();
    return c ? c->options[0] : gamecfg::Option{};
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(opt(R"({"key":"k","kind":"bool","default":false,"flag":"--x"})").Choices(), (V{"false", "true"}));
  EXPECT_EQ(opt(R"({"key":"k","kind":"range","min":1,"max":4,"default":1,"config":"c","toml":{"1":"1","2":"2","3":"3","4":"4"}})").Choices(),
            (V{"1", "2", "3", "4"}));
  EXPECT_EQ(opt(R"({"key":"k","kind":"range","min":1,"max":4,"step":3,"default":1,"config":"c","toml":{"1":"1","4":"4"}})").Choices(),
            (V{"1", "4"}));
  // Built by hand, because Parse refuses such ranges and Choices has to hold the limit by itself.
  // From 0 to 10000 there are 10000 steps but 10001 values, and all are listed; one step more
  // gives an empty list, not a shortened one.
  gamecfg::Option r;
  r.kind = "range";
  r.min = 0;
  r.max = 10000;
  r.step = 1;
  EXPECT_EQ(r.Choices().size(), 10001u);
  r.max = 10001;
  EXPECT_TRUE(r.Choices().empty());
  // With min above max the list is empty as well, so a caller may ask for the choices of an option
  // that was never validated.
  r.min = 5;
  r.max = 4;
  EXPECT_TRUE(r.Choices().empty());
}

// The accepting side of the limit whose refusing side is the "range too long" case above: a max of
// 10000 passes and 10001 does not.
TEST(Validate, RangeOfExactly10000StepsPasses) {
  json d = base();
  json o = json::parse(R"({"key":"k","kind":"range","min":0,"max":10000,"step":1,"default":0,"config":"c"})");
  // Both ends are values of the range, so the loop includes 10000. Stopping one earlier would
  // leave a value without its literal and the config would fail for that instead.
  for (int i = 0; i <= 10000; ++i) o["toml"][std::to_string(i)] = std::to_string(i);
  d["options"] = json::array({o});
  EXPECT_EQ(problems(d), "");
}

// A whole number gives its digits even when it is stored as a fraction, so 2.0 becomes "2". For
// 2.5, null, an array or an object the result is "", which stands for no usable default.
TEST(Option, DefaultValue) {
  struct Case {
    json value;
    const char* want;
  } cases[] = {{true, "true"}, {false, "false"}, {3, "3"}, {-2, "-2"}, {2.0, "2"}, {2.5, ""},
               {"fast", "fast"}, {nullptr, ""}, {json::array({1}), ""}, {json::object(), ""}};
  for (const auto& c : cases) {
    gamecfg::Option o;
    // Set directly on the option, not through Parse, since validation would refuse several of
    // these values before DefaultValue saw them.
    o.default_ = c.value;
    EXPECT_EQ(o.DefaultValue(), c.want) << c.value.dump();
  }
  gamecfg::Option o;
  // An option without a step counts by 1, which is why the ranges above can leave the field out.
  EXPECT_EQ(o.RangeStep(), 1);
  o.step = 5;
  EXPECT_EQ(o.RangeStep(), 5);
}

// Keys match in any case, unknown keys such as "extra" are skipped, and a null leaves the field at
// its default, so "private": null reads as false.
TEST(Decode, LenientKeysAndTypeMismatches) {
  auto c = gamecfg::Parse(R"({"SCHEMA": 1, "Game": {"Name": "G", "slug": "g"}, "extra": [1],
    "release": {"repo": "https://x/y", "tag": "t", "commit": "c"}, "targets": ["macos"], "private": null})");
  ASSERT_TRUE(c) << c.error().message();
  EXPECT_EQ(c->game.name, "G");
  EXPECT_TRUE(c->ReadsConfig());
  EXPECT_FALSE(c->private_);

  // A wrong type ends the decoding before any rule runs: {"schema": "1"} also lacks game, release
  // and targets, yet only the type is reported. This message stays on one line and gives the path
  // with dots for members and [n] for array elements; a wrong top level has no path.
  struct Case {
    const char* doc;
    const char* want;
  } cases[] = {
      {R"({"schema": "1"})", "wizard config: schema: want integer, got string"},
      {R"({"game": {"slug": 5}})", "wizard config: game.slug: want string, got number"},
      {R"({"options": [{"min": "1"}]})", "wizard config: options[0].min: want integer, got string"},
      {R"({"fetch": {}})", "wizard config: fetch: want array, got object"},
      {R"([])", "wizard config: want object, got array"},
  };
  for (const auto& k : cases) {
    auto r = gamecfg::Parse(k.doc);
    // ASSERT and not EXPECT, because the next line reads the error, which is only there when the
    // parse failed.
    ASSERT_FALSE(r) << k.doc;
    EXPECT_EQ(r.error().message(), k.want);
  }
  // For text that is not JSON only the prefix is pinned, so the wording after it may change
  // freely.
  auto broken = gamecfg::Parse("{not json");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message().starts_with("wizard config: ")) << broken.error().message();
}

// A missing "credits" key and an empty list are different things: the first falls back to the
// default credits, the second means that none are shown. Decoding has to keep the two apart.
TEST(Config, CreditList) {
  json d = base();
  auto none = gamecfg::Parse(d.dump());
  ASSERT_TRUE(none);
  ASSERT_EQ(none->CreditList().size(), 5u);
  EXPECT_EQ(none->CreditList()[0].name, "quillon-cli");
  EXPECT_EQ(none->CreditList()[4].name, "Tabler Icons");
  d["credits"] = json::array();
  auto empty = gamecfg::Parse(d.dump());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->CreditList().empty());
  // The defaults stand in when the document has no credits to validate, so their addresses are
  // checked here.
  for (const auto& c : gamecfg::defaultCredits()) EXPECT_TRUE(gamecfg::httpsURL(c.url)) << c.name;
}

// The second argument turns on the Windows rules. Even without them a backslash, an empty part,
// "." and ".." are refused, so a name that passes has one spelling and stays below the folder it
// is joined to.
TEST(Paths, LocalDest) {
  for (const char* ok : {"a/b", "a", "tools/x.zip"}) EXPECT_TRUE(gamecfg::localDestFor(ok, false)) << ok;
  for (const char* bad : {"", "/a", "a//b", "./a", "a/../b", "a\\b", "a/", ".", ".."})
    EXPECT_FALSE(gamecfg::localDestFor(bad, false)) << bad;
  // Windows also refuses volume names and device names.
  for (const char* bad : {"c:/a", "c:a", "a/NUL", "con.txt", "x/com1"})
    EXPECT_FALSE(gamecfg::localDestFor(bad, true)) << bad;
  // A device name must fill a whole path part, with or without an extension: "con.txt" is refused
  // above, while "console" merely begins with the same letters.
  EXPECT_TRUE(gamecfg::localDestFor("console/a", true));
}

TEST(Paths, HttpsURL) {
  for (const char* ok : {"https://github.com/x/y", "HTTPS://h", "https://u@h:443/p?q#f", "https://[::1]:8/"})
    EXPECT_TRUE(gamecfg::httpsURL(ok)) << ok;
  for (const char* bad : {"http://h", "https://", "https:///p", "https:h", "https://h/a b", "https://h\n", "https://h:x/"})
    EXPECT_FALSE(gamecfg::httpsURL(bad)) << bad;
}

// EmbeddedFrom has three outcomes: an error, a success holding no config, and a success holding
// one. Blank text, or "{}" with blanks around it, is the second, so the result and the optional
// inside it are checked apart.
TEST(Embedded, EmptyMeansNone) {
  for (const char* empty : {"", "  \n\t", " {} \n"}) {
    auto e = gamecfg::EmbeddedFrom(empty);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->has_value());
  }
  EXPECT_FALSE(gamecfg::EmbeddedFrom("{ }"));  // not exactly "{}": parsed and refused
}

// Pins the values of the config built into the program, so a change to that config has to be made
// here too.
TEST(Embedded, BuiltInConfig) {
  auto e = gamecfg::Embedded();
  ASSERT_TRUE(e) << e.error().message();
  ASSERT_TRUE(e->has_value());
  // The first star takes the optional out of the result, the second the config out of the
  // optional; both were asserted above. The reference is valid only as long as e lives.
  const gamecfg::Config& c = **e;
  EXPECT_EQ(c.game.name, "Velocitune");
  EXPECT_EQ(c.game.slug, "glidex");
  EXPECT_EQ(c.game.product, "glidex-ferrin");
  EXPECT_EQ(c.release.tag, "v2026.11.3");
  // A full git commit id in hexadecimal has 40 digits, so a shortened id or a branch name fails
  // here.
  EXPECT_EQ(c.release.commit.size(), 40u);
  EXPECT_FALSE(c.release.dev);
  EXPECT_EQ(c.game.app, "Velocitune");
  EXPECT_TRUE(c.release.repo.starts_with("https://github.com/")) << c.release.repo;
  EXPECT_EQ(c.cli.tag, "v0.23.0");
  EXPECT_EQ(c.cli.commit.size(), 40u);
  EXPECT_TRUE(gamecfg::httpsURL(c.cli.url)) << c.cli.url;
  EXPECT_FALSE(c.toolkit.tag.empty());
  EXPECT_FALSE(c.toolkit.commit.empty());
  EXPECT_TRUE(c.toolkit.url.empty());
  EXPECT_EQ(c.targets, (std::vector<std::string>{"windows", "steamos", "macos"}));
  // The folders are kept in their unexpanded forms, with %LOCALAPPDATA% and ~ as written. at()
  // throws for a missing system, so a dropped entry fails the test and is not read as an empty
  // path.
  EXPECT_EQ(c.data.at("windows"), "%LOCALAPPDATA%\\Velocitune");
  EXPECT_EQ(c.data.at("steamos"), "~/Games/Velocitune");
  EXPECT_EQ(c.data.at("macos"), "~/Library/Application Support/Velocitune");
  EXPECT_TRUE(c.fetch.empty());
  EXPECT_TRUE(c.ReadsConfig());
  EXPECT_EQ(c.CreditList().size(), 26u);
  ASSERT_EQ(c.options.size(), 2u);
  EXPECT_EQ(c.options[0].key, "scale");
  EXPECT_EQ(c.options[0].labels.at("1"), "640×480, as on the Xbox");
  EXPECT_EQ(c.options[0].Choices(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(c.options[0].DefaultValue(), "1");
  EXPECT_EQ(c.options[1].key, "fullscreen");
  EXPECT_EQ(c.options[1].config, "present.fullscreen");
  EXPECT_EQ(c.options[1].DefaultValue(), "false");

  // The player's texts of the two options.
  const gamecfg::Option& scale = c.options[0];
  EXPECT_EQ(scale.label, "Render scale");
  EXPECT_EQ(scale.hint, "Draws the game sharper on a big screen; needs a faster graphics card.");
  EXPECT_EQ(scale.config, "render.scale");
  EXPECT_EQ(scale.toml, (std::map<std::string, std::string>{{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}}));
  // Labels and TOML literals are both looked up by the text of the value, so their keys have to
  // agree with what Choices returns, "1" to "4" here.
  EXPECT_EQ(scale.labels, (std::map<std::string, std::string>{{"1", "640×480, as on the Xbox"},
                                                              {"2", "1280×960"},
                                                              {"3", "1920×1440"},
                                                              {"4", "2560×1920, the sharpest"}}));
  const gamecfg::Option& full = c.options[1];
  EXPECT_EQ(full.label, "Start fullscreen");
  EXPECT_EQ(full.kind, "bool");
  EXPECT_EQ(full.toml, (std::map<std::string, std::string>{{"false", "false"}, {"true", "true"}}));

  // The built-in list repeats the last four default credits as they are.
  const auto credits = c.CreditList();
  const auto& defaults = gamecfg::defaultCredits();
  for (size_t i = 1; i < defaults.size(); ++i) {
    // All four fields must agree, so a changed license or link fails as well as a changed name.
    // The place in the list does not matter.
    auto same = [&](const gamecfg::Credit& x) {
      return x.name == defaults[i].name && x.role == defaults[i].role && x.license == defaults[i].license &&
             x.url == defaults[i].url;
    };
    EXPECT_TRUE(std::any_of(credits.begin(), credits.end(), same)) << defaults[i].name;
  }
}

TEST(Config, DefaultCreditsNameWhatTheWizardUses) {
  const auto& d = gamecfg::defaultCredits();
  // Asserted before the loop, which indexes roles by the position of the credit: a sixth default
  // would read past the end of that array. The checks by index at the end rely on the same order.
  ASSERT_EQ(d.size(), 5u);
  const char* roles[] = {"this build wizard and the CLI that runs the build", "the wizard's language and runtime",
                         "the wizard's window toolkit", "the wizard's file dialogs", "the wizard's icons"};
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i].role, roles[i]) << i;
    EXPECT_FALSE(d[i].license.empty()) << i;
    EXPECT_TRUE(d[i].url.starts_with("https://github.com/")) << d[i].url;
  }
  EXPECT_EQ(d[0].license, "MIT");
  EXPECT_EQ(d[4].license, "MIT");
  EXPECT_NE(d[1].name.find("C++"), std::string::npos);
  EXPECT_TRUE(d[2].name.starts_with("Qt"));
  EXPECT_TRUE(d[3].name.starts_with("Qt"));
}

}  // namespace
