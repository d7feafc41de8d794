// Writes the credits the wizard can show to a file, one per line as
// name, role, licence and address parted by tabs: those of the built-in
// game config, then the defaults, each once. The build runs it to write
// NOTICES.txt beside the program.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gamecfg/gamecfg.h"

namespace {

// A field on one line: tabs, line breaks and other control characters
// become blanks.
std::string field(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wizard-credits OUT\n");
    return 2;
  }
  auto cfg = gamecfg::Embedded();
  if (!cfg) {
    std::fprintf(stderr, "wizard-credits: %s\n", cfg.error().message().c_str());
    return 1;
  }
  std::vector<gamecfg::Credit> all;
  if (cfg->has_value()) all = (*cfg)->CreditList();
  for (const gamecfg::Credit& c : gamecfg::defaultCredits()) all.push_back(c);

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  std::set<std::pair<std::string, std::string>> seen;
  for (const gamecfg::Credit& c : all) {
    if (!seen.insert({c.name, c.url}).second) continue;
    out << field(c.name) << '\t' << field(c.role) << '\t' << field(c.license) << '\t' << field(c.url) << '\n';
  }
  out.flush();
  if (!out) {
    std::fprintf(stderr, "wizard-credits: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
