// The wizard's command line: its options, their parser and the usage text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"

namespace app {

/// The parsed command line.
struct flags {
  std::string game;
  std::string config;
  std::string root;
  bool noDialog = false;
  bool dry = false;
  bool noUpdate = false;
  bool ver = false;
  std::string source;
  std::string patchFrom;
};

/// The error `parse` gives for "-h" or "-help": not a failure, a request.
extern const base::Error errHelp;

/// The usage text: "Usage of wizard:", then every visible option in name
/// order with its help text.
[[nodiscard]] std::string usage();

/// Parses the arguments after the program's name. Options take one or two
/// dashes; a text option takes "=value" or the next argument; a switch takes
/// no value or "=true"/"=false"; parsing stops at the first argument that is
/// not an option, or after "--". The parser's own errors (and a help
/// request) write their message and the usage text to `err`; the checks made
/// after parsing ("pick one", a stray argument) write nothing.
[[nodiscard]] base::Result<flags> parse(const std::vector<std::string>& args, std::ostream& err);

}  // namespace app
