// The one request for the latest release.
#include <fmt/format.h>

#include "base/credentials.h"
#include "base/json.h"
#include "base/text.h"
#include "update/update.h"

namespace update {

namespace {

Outcome ask(const base::Scope& scope, base::http::Client& client, std::string_view apiURL, std::string_view repo,
            std::string_view current, std::chrono::milliseconds limit) {
  if (apiURL.empty() || current.empty()) return {std::nullopt, "no GitHub repo or no release tag to compare"};
  // The child scope ends with this call, whichever way it returns.
  base::Scope ask = scope.withTimeout(limit);
  struct End {
    base::Scope s;
    ~End() { s.cancel(); }
  } end{ask};

  auto resp = client.get(ask, apiURL, {{"Accept", "application/vnd.github+json"}});
  if (!resp) return {std::nullopt, resp.error().message()};
  if (resp->status != 200) return {std::nullopt, "HTTP " + resp->statusText()};

  auto doc = base::json::parseFirst(resp->body);
  if (!doc) return {std::nullopt, "bad reply: " + doc.error().message()};
  if (!doc->is_object())
    return {std::nullopt, "bad reply: want object, got " + base::json::typeName(*doc)};
  Release r;
  for (auto [key, out] : {std::pair{"tag_name", &r.Tag}, {"body", &r.Body}, {"html_url", &r.URL}})
    if (auto s = base::json::get(*doc, key, *out); !s) return {std::nullopt, "bad reply: " + s.error().message()};

  if (!Newer(r.Tag, current)) return {std::nullopt, fmt::format("latest is {}, this is {}", r.Tag, current)};
  // Only a page on the service's own web site is offered to the player.
  if (!base::startsWith(r.URL, std::string(webHost) + "/")) r.URL = releasePage(repo, r.Tag);
  std::string note = "newer: " + r.Tag;
  return {std::move(r), std::move(note)};
}

}  // namespace

Outcome latestFrom(const base::Scope& scope, base::http::Client& client, std::string_view apiURL,
                   std::string_view repo, std::string_view current, std::chrono::milliseconds limit) {
  // The note goes to the log: whatever it quotes, no address in it keeps its credentials.
  Outcome o = ask(scope, client, apiURL, repo, current, limit);
  o.Note = base::redactCredentials(o.Note);
  return o;
}

Outcome Latest(const base::Scope& scope, base::http::Client& client, std::string_view repo,
               std::string_view current) {
  return latestFrom(scope, client, APIURL(repo), repo, current);
}

}  // namespace update
