// A fuzz target of the help report's scrubber: known private values, spelt
// the ways a log holds them, are planted in fuzzed lines; any that survives
// scrubbing, or any crash, stops the run. Built with clang and libFuzzer
// (-DWIZARD_FUZZ=ON), run by hand:
//
//   cmake -S . -B build-fuzz -G Ninja -DWIZARD_FUZZ=ON -DWIZARD_TESTS=OFF \
//         -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16
//   cmake --build build-fuzz --target scrub_fuzz
//   build-fuzz/fuzz/scrub_fuzz -detect_leaks=0 -max_len=512 -runs=10000000 corpus/
//
// (The built-in patterns live as long as the program, which the leak check
// would count.)
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "report/host.h"
#include "report/scrub.h"
#include "report/shapes.h"

namespace {

struct value {
  std::string text;                  // as a tool prints it, with its context
  std::vector<std::string> secrets;  // what must not survive, in that spelling
};

std::string hex(unsigned char c, bool small) {
  const char* digits = small ? "0123456789abcdef" : "0123456789ABCDEF";
  return {'%', digits[c >> 4], digits[c & 15]};
}

// The spellings: as written, percent-encoded (capital or small digits, "+"
// for a blank), JSON's \u escapes and doubled backslashes, Python's bytes.
std::string spell(std::string_view v, int how) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    auto c = static_cast<unsigned char>(v[i]);
    switch (how) {
      case 1:
      case 2:
      case 3: {
        bool plain = (c < 0x80 && std::isalnum(c)) || c == '-' || c == '_' || c == '.' || c == '~';
        out += plain ? std::string(1, static_cast<char>(c)) : (c == ' ' && how == 3) ? "+" : hex(c, how == 2);
        break;
      }
      case 4:
        if (c >= 0xC0 && c < 0xE0 && i + 1 < v.size()) {
          unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(v[++i]) & 0x3F);
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", cp);
          out += buf;
        } else {
          if (c == '\\' || c == '"') out += '\\';
          out += static_cast<char>(c);
        }
        break;
      case 5:
        if (c >= 0x80) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          if (c == '\\' || c == '\'') out += '\\';
          out += static_cast<char>(c);
        }
        break;
      default:
        out += static_cast<char>(c);
    }
  }
  return out;
}

std::string printed(const std::string& spelt, int how) {
  if (how >= 1 && how <= 3) return "GET /open?q=" + spelt + "&v=2";
  if (how == 4) return "{\"msg\": \"" + spelt + "\"}";
  if (how == 5) return "b'" + spelt + "'";
  return spelt;
}

struct planted {
  std::string text;
  std::vector<std::string> words;  // each of them, spelt as the text is, must go
};

const std::vector<planted>& values() {
  static const std::vector<planted> v = [] {
    std::vector<planted> out = {
        {"C:\\Users\\Zo\u00eb Lindqvist\\AppData\\x", {"Lindqvist", "Zo\u00eb"}},
        {"/Users/Zo\u00eb Lindqvist/src/x", {"Lindqvist", "Zo\u00eb"}},
        {"by Zo\u00eb Lindqvist (zlind)", {"Lindqvist", "Zo\u00eb", "zlind"}},
        {"/home/Bob Smith/x", {"Bob", "Smith"}},
        {"C:\\Users\\mallory\\x", {"mallory"}},
        {"\\\\fileserver\\Users\\mallory\\share", {"mallory"}},
        {"\\\\?\\UNC\\fileserver\\Users\\mallory\\x", {"mallory"}},
        {"\\\\wsl$\\Ubuntu\\home\\everett\\src", {"everett"}},
        {"file:///home/everett/x", {"everett"}},
        {"C:\\Documents and Settings\\henryk\\x", {"henryk"}},
        {"PGPASSWORD=Qv8s3cretVal", {"Qv8s3cretVal"}},
        {"\"api_key\": \"Qv8s3cretVal\"", {"Qv8s3cretVal"}},
        {"--password Qv8s3cretVal", {"Qv8s3cretVal"}},
        {"X-Api-Key: Qv8s3cretVal", {"Qv8s3cretVal"}},
        {"https://bobuser:Qv8s3cretVal@git.example.com/r", {"bobuser", "Qv8s3cretVal"}},
        {"https://bobuser:Qv8s3cretVal@h.test /Users/Zo\u00eb Lindqvist", {"bobuser", "Qv8s3cretVal", "Lindqvist"}},
        {"mail zoe.lindqvist@mail.example.com", {"zoe.lindqvist"}},
    };
    for (const report::secretShape& s : report::secretShapes())
      if (!s.valueIn) out.push_back({std::string(s.example), {std::string(s.example)}});
    return out;
  }();
  return v;
}

const report::scrubber& scrubberFor(bool windows) {
  static const report::scrubber posix = report::hostScrubber(
      {"/Users/Zo\u00eb Lindqvist", report::userNames{"zlind", "Zo\u00eb Lindqvist"}, "zoes-mac.local", false, false},
      {});
  static const report::scrubber win = report::hostScrubber(
      {"C:\\Users\\Zo\u00eb Lindqvist", report::userNames{"CORP\\zlind", "Zo\u00eb Lindqvist"}, "ZOE-PC", false, true},
      [](const std::string&) { return std::string("C:\\Users\\ZOELIN~1"); });
  return windows ? win : posix;
}

bool holds(std::string_view text, const std::vector<std::string>& words) {
  for (const std::string& w : words)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const planted& p = values()[data[0] % values().size()];
  const int how = data[1] % 6;
  const bool windows = data[2] & 1;
  std::string_view fuzzed(reinterpret_cast<const char*>(data) + 3, size - 3);

  std::vector<std::string> secrets;
  for (const std::string& w : p.words) {
    secrets.push_back(w);
    secrets.push_back(spell(w, how));
  }
  // A value the fuzzed text brings itself, glued to what it likes, is not
  // one planted between boundaries.
  if (holds(fuzzed, secrets)) return 0;

  // The value stands between blanks, at a place the input chooses.
  std::size_t at = fuzzed.empty() ? 0 : (data[2] >> 1) % (fuzzed.size() + 1);
  std::string line(fuzzed.substr(0, at));
  line += ' ';
  line += printed(spell(p.text, how), how);
  line += ' ';
  line += fuzzed.substr(at);

  std::string out = scrubberFor(windows).scrub(line);
  for (const std::string& s : secrets) {
    if (out.find(s) != std::string::npos) {
      std::fprintf(stderr, "leak of \"%s\"\nin:  %s\nout: %s\n", s.c_str(), line.c_str(), out.c_str());
      std::abort();
    }
  }
  return 0;
}
