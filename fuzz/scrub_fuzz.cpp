// A fuzz target of the help report's scrubber, both ways: a private value of
// every kind, spelt every way a log holds it, is planted in a line of the
// corpus of ordinary build output (tests/report/fixtures/ordinary*.txt),
// now and then beside fuzzed text. A planted value that survives scrubbing
// stops the run, and so does any change to the corpus line's own text
// around it, or to a corpus line with nothing planted. Built with clang and
// libFuzzer (-DWIZARD_FUZZ=ON), run by hand:
//
//   cmake -S . -B build-fuzz -G Ninja -DWIZARD_FUZZ=ON -DWIZARD_TESTS=OFF \
//         -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16
//   cmake --build build-fuzz --target scrub_fuzz
//   ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/scrub_fuzz -detect_leaks=0 \
//       -max_len=512 -runs=833334 -jobs=12 -workers=12 corpus/
//
// (twelve workers, ten million runs in all). The built-in patterns live as
// long as the program, which the leak checks would count.
//
// An input is five bytes of choices and the fuzzed text: the value (or
// none), its spelling, the host and where the value goes, and the corpus
// line (two bytes).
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
  bool last = false;               // the value ends its line
};

// A host as the window makes its rules, and the private values of its own.
struct host {
  report::scrubber rules;
  std::vector<planted> own;
};

const std::vector<host>& hosts() {
  static const std::vector<host> h = {
      {report::hostScrubber({"/Users/Zo\u00eb Lindqvist", report::userNames{"zlind", "Zo\u00eb Lindqvist"},
                             "zoes-mac.local", false, false},
                            {}),
       {{"/Users/Zo\u00eb Lindqvist/src/x", {"Lindqvist", "Zo\u00eb"}},
        {"by Zo\u00eb Lindqvist (zlind)", {"Lindqvist", "Zo\u00eb", "zlind"}},
        {"cd /Users/Zo\u00eb Lindqvist", {"Lindqvist", "Zo\u00eb"}, true}}},
      {report::hostScrubber({"C:\\Users\\Zo\u00eb Lindqvist", report::userNames{"CORP\\zlind", "Zo\u00eb Lindqvist"},
                             "ZOE-PC", false, true},
                            [](const std::string&) { return std::string("C:\\Users\\ZOELIN~1"); }),
       {{"C:\\Users\\Zo\u00eb Lindqvist\\AppData\\x", {"Lindqvist", "Zo\u00eb"}},
        {"C:\\Users\\ZOELIN~1\\AppData\\x", {"ZOELIN"}},
        {"built by CORP\\zlind on ZOE-PC", {"zlind", "ZOE-PC"}}}},
      {report::hostScrubber({"/home/sobrien", report::userNames{"sobrien", "Se\u00e1n O'Brien"}, "obrien-pc", false,
                             false},
                            {}),
       {{"/home/sobrien/.cache/x", {"sobrien"}},
        {"by Se\u00e1n O\u2019Brien on obrien-pc", {"Se\u00e1n", "Brien", "obrien-pc"}},
        {"author Se\u00e1n O'Brien", {"Se\u00e1n", "Brien"}, true}}},
  };
  return h;
}

// Other people's values, the same on every host.
const std::vector<planted>& others() {
  static const std::vector<planted> v = [] {
    std::vector<planted> out = {
        {"/home/Bob Smith/x", {"Bob", "Smith"}},
        {"C:\\Users\\mallory\\x", {"mallory"}},
        {"\\\\fileserver\\Users\\mallory\\share", {"mallory"}},
        {"\\\\?\\UNC\\fileserver\\Users\\mallory\\x", {"mallory"}},
        {"\\\\wsl$\\Ubuntu\\home\\everett\\src", {"everett"}},
        {"file:///home/everett/x", {"everett"}},
        {"C:\\Documents and Settings\\henryk\\x", {"henryk"}},
        {"\\\\fs01\\home$\\mallory\\x", {"mallory"}},
        {"\\\\fs01\\users$\\Mallory Jones\\x", {"Mallory", "Jones"}},
        {"/home2/everett/x", {"everett"}},
        {"C:\\Users\\Bob Smith", {"Bob", "Smith"}, true},
        {"PS C:\\Users\\Bob Smith>", {"Bob", "Smith"}, true},
        {"/home/Sean O'Brien/x", {"Sean", "Brien"}},
        {"/home/\u0434\u043c\u0438\u0442\u0440\u0438\u0439/x", {"\u0434\u043c\u0438\u0442\u0440\u0438\u0439"}},
        {"C:\\Users\\\u0645\u062d\u0645\u062f \u0639\u0644\u064a\\x", {"\u0645\u062d\u0645\u062f", "\u0639\u0644\u064a"}},
        {"C:\\Users\\\u5c71\u7530\u592a\u90ce\\x", {"\u5c71\u7530\u592a\u90ce"}},
        {"S-1-5-21-3623811015-3361044348-30300820-1013", {"3623811015"}},
        {"S-1-12-1-2609057815-2066337210-3513932668-2179646044", {"2609057815"}},
        {"/home/deck/.local/share/Steam/userdata/81234567/config", {"81234567"}},
        {"C:\\Program Files (x86)\\Steam\\userdata\\81234567\\760", {"81234567"}},
        {"PGPASSWORD=Qv8s3cretVal", {"Qv8s3cretVal"}},
        {"\"api_key\": \"Qv8s3cretVal\"", {"Qv8s3cretVal"}},
        {"--password Qv8s3cretVal", {"Qv8s3cretVal"}},
        {"X-Api-Key: Qv8s3cretVal", {"Qv8s3cretVal"}},
        {"https://bobuser:Qv8s3cretVal@git.example.com/r", {"bobuser", "Qv8s3cretVal"}},
        {"mail zoe.lindqvist@mail.example.com", {"zoe.lindqvist"}},
    };
    for (const report::secretShape& s : report::secretShapes())
      if (!s.valueIn) out.push_back({std::string(s.example), {std::string(s.example)}});
    return out;
  }();
  return v;
}

// The corpus of ordinary lines, read once.
const std::vector<std::string>& corpus() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> l = planting::ordinaryLines(WIZARD_ORDINARY_DIR);
    if (l.empty()) {
      std::fprintf(stderr, "no ordinary lines in %s\n", WIZARD_ORDINARY_DIR);
      std::abort();
    }
    return l;
  }();
  return lines;
}

bool holds(std::string_view text, const std::vector<std::string>& words) {
  for (const std::string& w : words)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

[[noreturn]] void stop(const char* what, std::string_view detail, const std::string& in, const std::string& out) {
  // Written whole: fuzzed text may hold NUL bytes.
  auto put = [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stderr); };
  std::fprintf(stderr, "%s \"", what);
  put(detail);
  std::fprintf(stderr, "\"\nin:  ");
  put(in);
  std::fprintf(stderr, "\nout: ");
  put(out);
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const host& h = hosts()[data[2] % hosts().size()];
  const std::string& line = corpus()[(data[3] << 8 | data[4]) % corpus().size()];
  const std::string_view fuzzed(reinterpret_cast<const char*>(data) + 5, size - 5);
  const std::size_t choices = h.own.size() + others().size();

  if (data[0] % (choices + 1) == choices) {
    // Nothing planted: the ordinary line passes as it is.
    if (!fuzzed.empty()) return 0;
    const std::string out = h.rules.scrub(line);
    if (out != line) stop("an ordinary line changed:", line, line, out);
    return 0;
  }
  const std::size_t pick = data[0] % (choices + 1);
  const planted& p = pick < h.own.size() ? h.own[pick] : others()[pick - h.own.size()];
  using namespace planting;
  const spelling how = allSpellings[data[1] % std::size(allSpellings)];

  std::vector<std::string> secrets;
  for (const std::string& w : p.words) {
    secrets.push_back(w);
    secrets.push_back(spell(w, how));
  }
  // A value the fuzzed text brings itself, glued to what it likes, is not
  // one planted between boundaries.
  if (holds(fuzzed, secrets) || holds(line, secrets)) return 0;

  // The value goes between blanks, at a word's start the input chooses, or
  // at the line's end; fuzzed text goes right before it, as a word.
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 1; i < line.size(); ++i)
    if (line[i - 1] == ' ') starts.push_back(i);
  const std::size_t at = p.last ? line.size() : starts[(data[2] / hosts().size()) % starts.size()];
  std::string before = line.substr(0, at), after = line.substr(at);
  if (p.last && !before.empty()) before += ' ';
  if (!p.last) after.insert(0, " ");
  std::string piece = printed(spell(p.text, how), how);
  // A value that ends its line ends a query too.
  if (p.last && piece.ends_with("&v=2")) piece.resize(piece.size() - 4);
  if (!fuzzed.empty()) piece.insert(0, std::string(fuzzed) + " ");
  const std::string in = before + piece + after;

  const std::string out = h.rules.scrub(in);
  for (const std::string& s : secrets)
    if (out.find(s) != std::string::npos) stop("leak of", s, in, out);
  // The ordinary text around the value stays as it was.
  if (fuzzed.empty() && !(out.starts_with(before) && out.ends_with(after)))
    stop("the ordinary text around a value changed:", line, in, out);
  return 0;
}
