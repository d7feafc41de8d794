// The canonical forms of Unicode text: decomposition, canonical order of
// combining marks, and composition, as Unicode's normalization defines them.
#include "report/normal.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace report {
namespace {

struct decomposition {
  char32_t cp, first, second;
  bool composes;  ///< false for the forms that composition leaves decomposed
};

struct combiningRange {
  char32_t lo, hi;
  std::uint8_t cls;
};

#include "report/normal_table.inc"

// Hangul syllables decompose and compose by rule rather than by table.
constexpr char32_t sBase = 0xAC00, lBase = 0x1100, vBase = 0x1161, tBase = 0x11A7;
constexpr char32_t lCount = 19, vCount = 21, tCount = 28, nCount = vCount * tCount, sCount = lCount * nCount;

std::vector<char32_t> decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t r = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
      r = (r << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(r);
    i += n;
  }
  return out;
}

std::string encode(const std::vector<char32_t>& cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t r : cps) appendUTF8(out, r);
  return out;
}

const decomposition* decompositionOf(char32_t r) {
  auto it = std::lower_bound(std::begin(decompositions), std::end(decompositions), r,
                             [](const decomposition& d, char32_t v) { return d.cp < v; });
  return it != std::end(decompositions) && it->cp == r ? &*it : nullptr;
}

std::uint8_t combiningClass(char32_t r) {
  auto it = std::upper_bound(std::begin(combiningClasses), std::end(combiningClasses), r,
                             [](char32_t v, const combiningRange& c) { return v < c.lo; });
  if (it == std::begin(combiningClasses)) return 0;
  --it;
  return r <= it->hi ? it->cls : 0;
}

void decompose(char32_t r, std::vector<char32_t>& out) {
  if (r >= sBase && r < sBase + sCount) {
    char32_t s = r - sBase;
    out.push_back(lBase + s / nCount);
    out.push_back(vBase + (s % nCount) / tCount);
    if (s % tCount) out.push_back(tBase + s % tCount);
    return;
  }
  if (const decomposition* d = decompositionOf(r)) {
    decompose(d->first, out);
    if (d->second) decompose(d->second, out);
    return;
  }
  out.push_back(r);
}

// The composed form of a pair, or 0 when the pair does not compose.
char32_t composePair(char32_t a, char32_t b) {
  if (a >= lBase && a < lBase + lCount && b >= vBase && b < vBase + vCount)
    return sBase + ((a - lBase) * vCount + (b - vBase)) * tCount;
  if (a >= sBase && a < sBase + sCount && (a - sBase) % tCount == 0 && b > tBase && b < tBase + tCount)
    return a + (b - tBase);
  // Few pairs compose, so a walk of the table is quick enough for names.
  for (const decomposition& d : decompositions)
    if (d.composes && d.first == a && d.second == b) return d.cp;
  return 0;
}

std::vector<char32_t> decomposed(std::string_view s) {
  std::vector<char32_t> out;
  for (char32_t r : decode(s)) decompose(r, out);
  // Marks that follow one base letter go in the order of their classes, so
  // that the same letter with the same marks has one spelling.
  for (std::size_t i = 0; i < out.size();) {
    if (combiningClass(out[i]) == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < out.size() && combiningClass(out[j]) != 0) ++j;
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(j),
                     [](char32_t a, char32_t b) { return combiningClass(a) < combiningClass(b); });
    i = j;
  }
  return out;
}

}  // namespace

void appendUTF8(std::string& out, char32_t r) {
  if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = 0xFFFD;
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

std::string nfd(std::string_view s) { return encode(decomposed(s)); }

std::string nfc(std::string_view s) {
  std::vector<char32_t> cps = decomposed(s);
  if (cps.empty()) return {};
  std::size_t starter = 0, kept = 1;
  int lastClass = combiningClass(cps[0]) == 0 ? 0 : 256;
  for (std::size_t i = 1; i < cps.size(); ++i) {
    char32_t r = cps[i];
    int cls = combiningClass(r);
    char32_t composite = lastClass == 256 ? 0 : composePair(cps[starter], r);
    // A mark composes with the last base letter unless a mark of the same
    // or a higher class stands between them.
    if (composite && (lastClass < cls || lastClass == 0)) {
      cps[starter] = composite;
      continue;
    }
    if (cls == 0) starter = kept;
    lastClass = cls;
    cps[kept++] = r;
  }
  cps.resize(kept);
  return encode(cps);
}

}  // namespace report
