// The command-line parser: a small one of our own, so that its messages and
// its usage text are exactly the wizard's.
#include "app/flags.h"

#include <algorithm>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "base/text.h"

namespace app {

// `run` recognises this value with base::is and exits with 0, where other parse errors give 2.
const base::Error errHelp("flag: help requested");

namespace {

// One option. The kind of member pointer held in `field` decides how it is parsed: a string needs
// a value, a bool is a switch. A hidden option is parsed like the others but left out of the usage
// text.
struct def {
  const char* name;
  std::variant<std::string flags::*, bool flags::*> field;
  const char* help;
  bool hidden = false;
};

// The single table behind both parsing and usage; a new option needs a row here and a member in
// `flags`. It is built once and lives until exit, so pointers to its rows stay valid.
const std::vector<def>& defs() {
  static const std::vector<def> d{
      {"game", &flags::game, "developers: build in this game checkout as it is (no clone); its config comes from its CLI"},
      {"config", &flags::config, "developers: the wizard config JSON to use (qln wizard config --json)"},
      {"root", &flags::root,
       "the build folder: the clone, the tools and the build (default: the saved one, else the per-OS default)"},
      {"no-dialog", &flags::noDialog, "no file dialogs: type the paths"},
      {"dry", &flags::dry, "print what a build with the defaults would run, and exit (no window)"},
      {"no-update-check", &flags::noUpdate, "do not look for a newer wizard at start"},
      {"version", &flags::ver, "print the version and exit"},
      {"source", &flags::source, "developers: build from this checkout or git bundle at a commit (PATH[#REF])", true},
      {"patch-from", &flags::patchFrom, "developers: the base for a patch, passed to package", true},
  };
  return d;
}

const def* lookup(std::string_view name) {
  for (const auto& d : defs())
    if (name == d.name) return &d;
  return nullptr;
}

// Reports a parser error the way the parser does: its message, then usage.
std::unexpected<base::Error> parserError(std::ostream& err, std::string message) {
  err << message << "\n" << usage();
  return base::fail(std::move(message));
}

}  // namespace

std::string usage() {
  std::vector<const def*> shown;
  for (const auto& d : defs())
    if (!d.hidden) shown.push_back(&d);
  // The string_view makes this compare the names' text; two bare char pointers would compare
  // addresses.
  std::sort(shown.begin(), shown.end(), [](const def* a, const def* b) { return std::string_view(a->name) < b->name; });
  std::string text = "Usage of wizard:\n";
  for (const def* d : shown)
    text += fmt::format("  -{}{}\n    \t{}\n", d->name,
                        std::holds_alternative<std::string flags::*>(d->field) ? " string" : "", d->help);
  return text;
}

// Throughout the loop `i` is the next unread argument, so whatever is left after it is a stray
// one. A repeated option overwrites the earlier value: "--root a --root b" gives "b".
base::Result<flags> parse(const std::vector<std::string>& args, std::ostream& err) {
  flags f;
  size_t i = 0;
  while (i < args.size()) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') break;  // "", "-" and plain words end the options
    std::string_view s(a);
    s.remove_prefix(1);
    if (s[0] == '-') {
      s.remove_prefix(1);
      if (s.empty()) {  // "--" ends the options and is consumed
        ++i;
        break;
      }
    }
    // Refuses forms with no name, such as "---x" and "-=x".
    if (s.empty() || s[0] == '-' || s[0] == '=') return parserError(err, "bad flag syntax: " + a);
    // Stepping past the option now leaves `i` on its possible value.
    ++i;
    std::string_view name = s;
    std::optional<std::string> value;
    // Only the first "=" splits, so "--config=a=b" gives the value "a=b". "--root=" gives an empty
    // value, which still counts as given and does not consume the next argument.
    if (auto eq = s.find('='); eq != std::string_view::npos) {
      name = s.substr(0, eq);
      value = std::string(s.substr(eq + 1));
    }
    const def* d = lookup(name);
    if (!d) {
      if (name == "h" || name == "help") {
        err << usage();
        return base::fail(errHelp);
      }
      return parserError(err, fmt::format("flag provided but not defined: -{}", name));
    }
    if (auto* b = std::get_if<bool flags::*>(&d->field)) {
      // A switch never takes the next argument: "--dry false" turns dry on, then "false" ends the
      // options and is reported as unexpected.
      if (!value || *value == "true") {
        f.*(*b) = true;
      } else if (*value == "false") {
        f.*(*b) = false;
      } else {
        return parserError(err, fmt::format("invalid boolean value {} for -{}: want true or false",
                                            base::quote(*value), name));
      }
      continue;
    }
    if (!value) {
      if (i >= args.size()) return parserError(err, fmt::format("flag needs an argument: -{}", name));
      // The next argument is taken whatever it looks like: "--root --dry" sets root to "--dry".
      value = args[i++];
    }
    f.*std::get<std::string flags::*>(d->field) = *value;
  }
  // This tests the values, so an empty "--source=" does not clash with --game.
  if (!f.source.empty() && !f.game.empty()) return base::fail("--source and --game: pick one");
  if (i < args.size()) return base::fail(fmt::format("unexpected argument {}", base::quote(args[i])));
  return f;
}

}  // namespace app
