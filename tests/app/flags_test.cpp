// The command-line parser: dashes, values, switches, where parsing stops,
// help, and the errors with their texts.
#include "app/flags.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Several cases fix how values are split and taken. The last of repeated flags wins, so r1 then r2
// gives r2. A value ends at no further "=", so -root=a=b gives a=b. A flag that wants a value
// takes the next argument even if it starts with a dash, so -game -dry names a folder and leaves
// `dry` off.
TEST(Parse, Accepted) {
  struct Case {
    Args args;
    std::function<bool(const app::flags&)> check;
  } cases[] = {
      {{}, [](const app::flags& f) { return f.game.empty() && !f.dry && !f.ver; }},
      {{"-dry"}, [](const app::flags& f) { return f.dry; }},
      {{"--dry"}, [](const app::flags& f) { return f.dry; }},
      {{"--dry=true", "-dry=false"}, [](const app::flags& f) { return !f.dry; }},
      {{"-no-dialog", "--no-update-check", "-version"},
       [](const app::flags& f) { return f.noDialog && f.noUpdate && f.ver; }},
      {{"-root", "/r", "--config=/c.json"}, [](const app::flags& f) { return f.root == "/r" && f.config == "/c.json"; }},
      {{"--root=", "-game", "-dry"}, [](const app::flags& f) { return f.root.empty() && f.game == "-dry" && !f.dry; }},
      {{"-root=a=b"}, [](const app::flags& f) { return f.root == "a=b"; }},
      {{"-source", "/s#main", "-patch-from", "B"},
       [](const app::flags& f) { return f.source == "/s#main" && f.patchFrom == "B"; }},
      {{"-root", "r1", "-root", "r2"}, [](const app::flags& f) { return f.root == "r2"; }},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::ostringstream err;
    auto r = app::parse(cases[i].args, err);
    ASSERT_TRUE(r) << i << ": " << r.error().message();
    EXPECT_TRUE(cases[i].check(*r)) << i;
    // A successful parse must leave the error stream untouched.
    EXPECT_EQ(err.str(), "") << i;
  }
}

TEST(Parse, HelpRequests) {
  // The unknown flag after the help flag must not be reported: parsing ends at the help request,
  // whatever follows it.
  for (const char* h : {"-h", "-help", "--h", "--help"}) {
    std::ostringstream err;
    auto r = app::parse({"-dry", h, "-bogus"}, err);
    ASSERT_FALSE(r) << h;
    // Help comes back as an error value, so a caller has to tell errHelp from real mistakes before
    // it picks an exit code.
    EXPECT_TRUE(base::is(r.error(), app::errHelp)) << h;
    EXPECT_EQ(err.str(), app::usage()) << h;
  }
}

// Errors met while reading flags print the text and the usage; the rest are only returned, for the
// caller to print. The conflict of --source and --game is reported ahead of a stray argument.
// Reading stops at the first argument that is not a flag, after "--", or at a lone "-", and the
// message quotes the first argument left over. Two dashes become one in the messages, so --bogus
// is reported as -bogus.
TEST(Parse, Rejected) {
  struct Case {
    Args args;
    std::string message;
    bool usage;  // the parser's own errors print the usage text
  } cases[] = {
      {{"-bogus"}, "flag provided but not defined: -bogus", true},
      {{"--version", "--bogus"}, "flag provided but not defined: -bogus", true},
      {{"-root"}, "flag needs an argument: -root", true},
      {{"-dry=yes"}, "invalid boolean value \"yes\" for -dry: want true or false", true},
      {{"---dry"}, "bad flag syntax: ---dry", true},
      {{"-=x"}, "bad flag syntax: -=x", true},
      {{"-source", "s", "-game", "g"}, "--source and --game: pick one", false},
      {{"-source", "s", "-game", "g", "-config", "c", "stray"}, "--source and --game: pick one", false},
      {{"stray", "-dry"}, "unexpected argument \"stray\"", false},
      {{"-dry", "a b", "c"}, "unexpected argument \"a b\"", false},
      {{"--", "-dry"}, "unexpected argument \"-dry\"", false},
      {{"-", "x"}, "unexpected argument \"-\"", false},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    auto r = app::parse(c.args, err);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message(), c.message);
    EXPECT_EQ(err.str(), c.usage ? c.message + "\n" + app::usage() : "") << c.message;
  }
}

// The other tests compare with app::usage() itself, so this is where its wording is fixed. The
// text does not list -source and -patch-from, which the parser accepts.
TEST(Usage, ExactText) {
  EXPECT_EQ(app::usage(),
            "Usage of wizard:\n"
            "  -config string\n"
            "    \tdevelopers: the wizard config JSON to use (qln wizard config --json)\n"
            "  -dry\n"
            "    \tprint what a build with the defaults would run, and exit (no window)\n"
            "  -game string\n"
            "    \tdevelopers: build in this game checkout as it is (no clone); its config comes from its CLI\n"
            "  -no-dialog\n"
            "    \tno file dialogs: type the paths\n"
            "  -no-update-check\n"
            "    \tdo not look for a newer wizard at start\n"
            "  -root string\n"
            "    \tthe build folder: the clone, the tools and the build (default: the saved one, else the per-OS "
            "default)\n"
            "  -version\n"
            "    \tprint the version and exit\n");
}

}  // namespace
