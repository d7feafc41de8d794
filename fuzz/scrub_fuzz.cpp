// A fuzz target of the help report's scrubber: known private values, spelt
// the ways a log holds them, are planted in fuzzed lines; any that survives
// scrubbing, or any crash, stops the run. Built with clang and libFuzzer
// (-DWIZARD_FUZZ=ON), run by hand:
//
//   cmake -S . -B build-fuzz -G Ninja -DWIZARD_FUZZ=ON -DWIZARD_TESTS=OFF \
//         -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16
//   cmake --build build-fuzz --target scrub_fuzz
//   ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/scrub_fuzz -detect_leaks=0 \
//       -max_len=512 -runs=833334 -jobs=12 -workers=12 corpus/
//
// (twelve workers, ten million runs in all). The built-in patterns live as
// long as the program, which the leak checks would count.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "report/host.h"
#include "report/scrub.h"
#include "report/shapes.h"
#include "spellings.h"

namespace {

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
  using namespace planting;
  const spelling how = allSpellings[data[1] % std::size(allSpellings)];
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
