// Address rule, tag comparison and the release page fallback.
#include "update/update.h"

#include <vector>

#include <fmt/format.h>

#include "base/text.h"

namespace update {

namespace {

// The characters the release service allows in owner and repository names.
// Anything else (a query, a fragment, a percent sign, a blank) would change
// what the REST address asks for, so such an address does not qualify.
bool nameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

bool goodName(std::string_view s) {
  if (s.empty() || s == "." || s == "..") return false;
  for (char c : s)
    if (!nameChar(c)) return false;
  return true;
}

// Owner and repository name of a qualifying address, or nothing.
std::optional<std::pair<std::string, std::string>> ownerAndName(std::string_view repo) {
  std::string prefix = std::string(webHost) + "/";
  if (!base::startsWith(repo, prefix)) return std::nullopt;
  std::string_view rest = repo.substr(prefix.size());
  if (base::endsWith(rest, "/")) rest.remove_suffix(1);
  auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view owner = rest.substr(0, slash);
  std::string_view name = rest.substr(slash + 1);
  if (base::endsWith(name, ".git")) name.remove_suffix(4);
  if (!goodName(owner) || !goodName(name)) return std::nullopt;
  return std::pair{std::string(owner), std::string(name)};
}

// The digit runs of a tag without their leading zeros, so that numbers of any
// length compare without overflow.
std::vector<std::string_view> numbers(std::string_view tag) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < tag.size()) {
    if (tag[i] < '0' || tag[i] > '9') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < tag.size() && tag[j] >= '0' && tag[j] <= '9') ++j;
    std::string_view run = tag.substr(i, j - i);
    while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
    out.push_back(run);
    i = j;
  }
  return out;
}

int compareNumbers(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string percentEncode(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~')
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

}  // namespace

std::string APIURL(std::string_view repo) {
  auto on = ownerAndName(repo);
  if (!on) return "";
  return fmt::format("{}/repos/{}/{}/releases/latest", apiHost, on->first, on->second);
}

bool Newer(std::string_view a, std::string_view b) {
  auto na = numbers(a), nb = numbers(b);
  if (na.empty() || nb.empty()) return false;
  size_t n = std::max(na.size(), nb.size());
  for (size_t i = 0; i < n; ++i) {
    std::string_view x = i < na.size() ? na[i] : "0";
    std::string_view y = i < nb.size() ? nb[i] : "0";
    if (int c = compareNumbers(x, y); c != 0) return c > 0;
  }
  return false;
}

std::string releasePage(std::string_view repo, std::string_view tag) {
  if (base::endsWith(repo, "/")) repo.remove_suffix(1);
  if (base::endsWith(repo, ".git")) repo.remove_suffix(4);
  return fmt::format("{}/releases/tag/{}", repo, percentEncode(tag));
}

}  // namespace update
