// Passing the help report on: issue pages, their addresses, saving.
#include "report/links.h"

#include <fmt/format.h>

#include <re2/re2.h>

#include <cctype>

#include "base/files.h"
#include "base/text.h"
#include "runner/grammar.h"
#include "update/update.h"

namespace report {

namespace {

// Turns configured repository addresses into issue pages, and the report into addresses that open
// a new issue there. helpLinks keeps the addresses issuesBase accepts and marks at most one as
// suggested; linkAddresses then takes those links with the title and body and decides for all of
// them together whether the body or a clipboard note goes into the address. Saving to a file is a
// separate path that shares none of this.
const runner::linePattern reSegment{R"(^[A-Za-z0-9._-]+$)"};

std::string_view webHostName() {
  std::string_view h = update::webHost;
  return h.substr(h.find("://") + 3);
}

// The standard query encoding of one key or value: letters, digits and
// "-_.~" stay, blanks become "+", every other byte is percent-encoded.
std::string queryEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3 / 2);
  for (unsigned char c : s) {
    // isalnum follows the C locale and may accept bytes above 0x7F, so the second test keeps UTF-8
    // bytes out: "é" becomes "%C3%A9".
    if (std::isalnum(c) && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

std::string newIssue(std::string_view base, std::string_view title, std::string_view body) {
  return fmt::format("{}/issues/new?body={}&title={}", base, queryEscape(body), queryEscape(title));
}

}  // namespace

issuePages issuesBase(std::string_view repo) {
  std::string_view s = base::trim(repo);
  std::size_t colon = s.find("://");
  if (colon == std::string_view::npos || !base::equalFoldASCII(s.substr(0, colon), "https")) return {};
  s.remove_prefix(colon + 3);
  std::size_t end = s.find_first_of("/?#");
  std::string_view host = s.substr(0, end);
  std::string_view rest = end == std::string_view::npos ? std::string_view() : s.substr(end);
  // A user, a port, a query or a fragment makes the address unusable.
  if (host.find('@') != std::string_view::npos || !base::equalFoldASCII(host, webHostName())) return {};
  if (rest.find_first_of("?#") != std::string_view::npos) return {};

  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // The closing slashes had to go first, or "r.git/" would keep its suffix.
  if (base::endsWith(rest, ".git")) rest.remove_suffix(4);
  std::vector<std::string> parts = base::split(rest, "/");
  if (parts.size() != 2) return {};
  // The leading dot test also rejects "." and "..", which the pattern alone would let through.
  for (const std::string& p : parts)
    if (p.empty() || p.front() == '.' || !RE2::FullMatch(p, reSegment)) return {};
  return {fmt::format("{}/{}/{}", update::webHost, parts[0], parts[1]), parts[1], true};
}

issueAddress issueURL(std::string_view base, std::string_view title, std::string_view body, std::size_t limit) {
  std::string url = newIssue(base, title, body);
  // The limit counts bytes after escaping, where one character can take several.
  if (url.size() <= limit) return {std::move(url), true};
  return {newIssue(base, title, clipboardNote), false};
}

std::vector<helpLink> helpLinks(const gamecfg::Config& cfg, bool gameTrouble) {
  std::vector<helpLink> links;
  // A private game has no public page, whatever its command line's address.
  if (cfg.private_) return links;
  if (issuePages g = issuesBase(cfg.release.repo); g.usable)
    links.push_back({"Compiling or playing the game", fmt::format("{}, on GitHub", g.name), g.base, true, false});
  // Both bases are in normal form, so addresses that differ only in the host's case or a ".git"
  // ending give one card, the game's.
  if (issuePages c = issuesBase(cfg.cli.url); c.usable && (links.empty() || links[0].base != c.base))
    links.push_back(
        {"Downloads, translating or this wizard", fmt::format("{}, on GitHub", c.name), c.base, false, false});
  // Points into the vector, so nothing may be added to links from here on.
  helpLink* pick = nullptr;
  // A single link is suggested whatever the trouble is about.
  if (links.size() == 1) pick = &links[0];
  for (helpLink& l : links)
    if (!pick && l.game == gameTrouble) pick = &l;
  if (pick) {
    pick->suggested = true;
    pick->sub += " · suggested";
  }
  return links;
}

linkPlan linkAddresses(const std::vector<helpLink>& links, std::string_view title, std::string_view body,
                       std::size_t limit) {
  linkPlan plan;
  bool all = true;
  // The loop goes on after an address that does not fit, so urls has an entry for each link and
  // the rewrite below can index it.
  for (const helpLink& l : links) {
    issueAddress a = issueURL(l.base, title, body, limit);
    all = all && a.full;
    plan.urls.push_back(std::move(a.url));
  }
  // The log is not redacted: it is never offered as if it were the report.
  const std::string_view share =
      "Share the report, never the finished game or your game files. The wizard's log holds your home folder and "
      "names: read it before you share it.";
  if (all) {
    plan.hint = fmt::format("Opens the browser with the report filled in. {}", share);
    return plan;
  }
  plan.copyFirst = true;
  // One address over the limit changes them all, so that the one warning and the copying hold for
  // every card.
  for (std::size_t i = 0; i < links.size(); ++i) plan.urls[i] = newIssue(links[i].base, title, clipboardNote);
  plan.warning =
      "This report is too long to fill in for you: choosing a page below copies it, and you paste it into the "
      "page that opens.";
  plan.hint = fmt::format("Opens the browser; paste the report there. {}", share);
  plan.copied = "The report is copied: paste it into the page that opened.";
  return plan;
}

std::string saveName(std::string_view slug) { return fmt::format("{}-help-report.txt", slug); }

saveOutcome saveReport(const std::string& path, std::string_view text) {
  // The player gets a plain sentence; the error's text goes only into the log entry.
  if (auto st = base::writeFileAtomic(base::pathFrom(path), text, std::filesystem::perms(0644)); !st)
    return {false, "The report could not be saved there. Pick another folder.",
            fmt::format("save the help report: {}", st.error().message())};
  return {true, fmt::format("Saved to {}.", path), ""};
}

}  // namespace report
