/*
 * Writes the texts about texture presets and runs the local texture page as a child process. The
 * process's output goes through previewLines, which picks out the announced address, remembers its
 * token and hides tokens in what it logs. That address is later handed to stopPage, which asks the
 * page to quit over HTTP and then cancels and kills the process if it stays. Saves made in the
 * page are noticed by polling the write time of its config file.
 */
#include "ready/texture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/credentials.h"
#include "base/http.h"
#include "base/text.h"
#include "ready/review.h"
#include "ready/sizes.h"
#include "model/qln.h"

namespace ready {
namespace {

namespace fs = std::filesystem;

// White space as a regular expression's \s sees it.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query component decoded ("+" is a blank); nullopt for a broken escape.
std::optional<std::string> unescapeQuery(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%') {
      // A missing digit at the end of the text counts as a broken one, so "%4" is refused. "%41"
      // gives 4 * 16 + 1 = 65, the letter A.
      int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
      int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// "http://127.0.0.1:PORT" of an address on the loopback address with a
// port, or nullopt for anything else (another host or scheme, no port, a
// user part, a port out of range).
std::optional<std::string> loopbackOrigin(std::string_view addr) {
  constexpr std::string_view head = "http://127.0.0.1:";
  if (!addr.starts_with(head)) return std::nullopt;
  size_t i = head.size();
  size_t start = i;
  while (i < addr.size() && isDigit(addr[i])) ++i;
  // At most five digits, so the number is 99999 at the highest and std::stoi cannot overflow; the
  // range test below does the rest.
  if (i == start || i - start > 5) return std::nullopt;
  if (i < addr.size() && addr[i] != '/' && addr[i] != '?' && addr[i] != '#') return std::nullopt;
  int port = std::stoi(std::string(addr.substr(start, i - start)));
  if (port < 1 || port > 65535) return std::nullopt;
  return fmt::format("http://127.0.0.1:{}", port);
}

// A header value that cannot end the header or start another one.
bool headerSafe(std::string_view v) {
  // Read as unsigned, so bytes from 0x80 up are not negative and pass; only control characters are
  // refused.
  for (unsigned char c : v)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

void replaceAll(std::string& s, std::string_view what, std::string_view with) {
  // An empty text is found at every position, so the loop would insert without end. stopPage does
  // pass an empty token when it has no address.
  if (what.empty()) return;
  // The search goes on behind the inserted text, so a replacement that contains `what` is not
  // replaced again.
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + with.size()))
    s.replace(p, what.size(), with);
}

// The text after the last ": " of a transfer error: the reason without the
// method and address in front of it.
std::string reasonOf(const std::string& message) {
  size_t p = message.rfind(": ");
  return p == std::string::npos ? message : message.substr(p + 2);
}

}  // namespace

// ---- texts ----

const gamecfg::Option* texOption(const gamecfg::Config& cfg) {
  for (const auto& o : cfg.options)
    if (o.flag == kTexFlag) return &o;
  return nullptr;
}

fs::path texConfigPath(const fs::path& game) {
  // Without a game folder the result stays empty, where joining would give a path relative to the
  // current folder.
  if (game.empty()) return {};
  return game / fs::path(std::string(kTexConfigRel)).make_preferred();
}

std::string minutesText(double seconds) {
  if (seconds < 60) return "under a minute";
  // Rounded to the nearest minute: 89 seconds give "1 min" and 90 give "2 min".
  return fmt::format("{} min", std::llround(seconds / 60));
}

std::string texEstimate(const std::optional<runner::PlanTextures>& tex, const gamecfg::Option& opt) {
  if (!tex || tex->Basis == "none") return std::string(kTexNotMeasured);
  std::vector<std::string> lines;
  std::vector<std::string> unmeasured;
  for (const auto& v : opt.values) {
    if (v == "off") continue;
    auto it = tex->Presets.find(v);
    // A value the plan has no preset for gets no line; if that leaves no lines at all, the
    // not-measured text is returned.
    if (it == tex->Presets.end()) continue;
    const runner::PlanPreset& p = it->second;
    // Megabytes are decimal here, as in sizeText, so 1500 MB reads "1.5 GB".
    std::string size = sizeText(static_cast<int64_t>(std::llround(p.MB * 1e6)));
    if (p.EstimateS)
      lines.push_back(fmt::format("{}: about {}, {}", optionText(v, opt), minutesText(*p.EstimateS), size));
    else
      lines.push_back(fmt::format("{}: time not measured yet, {}", optionText(v, opt), size));
    // Several presets can name the same unmeasured item; each name is kept once, in the order
    // first met.
    for (const auto& name : p.Unmeasured)
      if (std::find(unmeasured.begin(), unmeasured.end(), name) == unmeasured.end()) unmeasured.push_back(name);
  }
  if (lines.empty()) return std::string(kTexNotMeasured);
  if (tex->Basis == "archives")
    lines.emplace_back("From the archives only: textures the game makes while it runs are not counted yet.");
  if (!unmeasured.empty())
    lines.push_back(fmt::format("Not timed on this computer yet: {}.", base::join(unmeasured, ", ")));
  return base::join(lines, "\n");
}

std::string texSummaryText(const model::State& s, const runner::Plan* plan) {
  if (!s.Cfg) return "";
  const gamecfg::Option* opt = texOption(*s.Cfg);
  if (!opt || s.Making() != kTexFlag) return "";
  std::string value = optionText(s.Value(opt->key), *opt);
  if (plan && plan->Textures && plan->Textures->Config)
    return fmt::format("Textures: {}, with {} (sha256 {})", value, plan->Textures->Config->Path,
                       plan->Textures->Config->Sha256);
  return fmt::format("Textures: {}, with the game's defaults", value);
}

std::string texStageNote(const runner::Plan* plan) {
  if (!plan) return "";
  // A stage with no estimate or one of zero is passed over, so its note stays empty. 600 seconds
  // give "~10 min".
  for (const auto& st : plan->Stages)
    if (st.Stage == kTexPart && st.EstimateS && *st.EstimateS > 0) return "~" + minutesText(*st.EstimateS);
  return "";
}

std::map<std::string, std::string> texNotes(const runner::Plan* plan) {
  return {{std::string(kTexPart), texStageNote(plan)}};
}

std::string texNeedText(bool haveEnv, std::string_view dump) {
  if (!haveEnv) return "Configure opens once the checks have passed.";
  if (dump.empty()) return "Configure needs your game files: choose them on the Your game page.";
  return "";
}

std::string texSavedText() { return fmt::format("Saved: {}", kTexConfigRel); }

// ---- the page's process ----

previewProc previewProcOf(const runner::Proc& p) {
  // Each action captures its own copy of the process handle, so none of them depends on the
  // caller's reference.
  return {[p] { return p.Cancel(); }, [p] { return p.Kill(); }, [p] { return p.Wait(); }};
}

base::Result<previewProc> startPreview(const runner::Runner& r, runner::LineFunc onLine, const base::Scope& scope) {
  auto p = r.StartHeld(scope, {}, std::move(onLine), model::qln::Preview());
  if (!p) return std::unexpected(p.error());
  return previewProcOf(*p);
}

std::optional<std::string> previewAnnounced(std::string_view line) {
  // A Python program on Windows ends its lines with a carriage return that
  // the line reader may leave, and a print can leave a blank.
  while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
  if (!line.starts_with(model::qln::kPreviewLine)) return std::nullopt;
  std::string_view addr = line.substr(model::qln::kPreviewLine.size());
  constexpr std::string_view head = "http://127.0.0.1:";
  if (!addr.starts_with(head)) return std::nullopt;
  size_t i = head.size();
  size_t digits = i;
  while (i < addr.size() && isDigit(addr[i])) ++i;
  if (i == digits) return std::nullopt;
  constexpr std::string_view query = "/?t=";
  // The token must follow the port directly as "/?t="; an address that ends after the port gives
  // an empty piece here and is refused too.
  if (addr.substr(i, query.size()) != query) return std::nullopt;
  i += query.size();
  if (i >= addr.size()) return std::nullopt;
  // White space inside the address means the line says more than an address, so it is treated as
  // an ordinary line.
  for (; i < addr.size(); ++i)
    if (isSpace(addr[i])) return std::nullopt;
  return std::string(addr);
}

// Gives the decoded value of the first "t" in the query, with the fragment cut off: "/?t=a%2Bb#x"
// gives "a+b". Empty means that there is none.
std::string previewToken(std::string_view addr) {
  size_t q = addr.find('?');
  if (q == std::string_view::npos) return "";
  std::string_view query = addr.substr(q + 1);
  query = query.substr(0, query.find('#'));
  for (const auto& pair : base::split(query, "&")) {
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    auto key = unescapeQuery(std::string_view(pair).substr(0, eq));
    // The case without "=" needs its own branch: npos + 1 wraps to 0, and the whole pair would be
    // taken as the value.
    auto value = unescapeQuery(eq == std::string::npos ? std::string_view() : std::string_view(pair).substr(eq + 1));
    // A pair with a broken escape is passed over, and a later "t" can still be found.
    if (!key || !value) continue;
    if (*key == "t") return *value;
  }
  return "";
}

std::string redactPreview(std::string_view line, const std::vector<std::string>& tokens) {
  // The page may print its address, or its token in a setting, before it
  // announces itself, when its token is not known yet: every "t=" value
  // and every token-like setting is taken out, known or not. The page
  // prints no keyboard keys or options, so a bare "token=" is its token.
  std::string hidden = base::hideSecretValues(line, "***", base::everydayWords::secret);
  // A view into `hidden`, which must stay unchanged until the loop and the last append are done.
  std::string_view in = hidden;
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    size_t p = in.find("t=", i);
    if (p == std::string_view::npos) break;
    // Here "t=" is only the end of a longer name, as in "port=80", so it is copied as it stands
    // and the search goes on behind it.
    if (p > 0 && (std::isalnum(static_cast<unsigned char>(in[p - 1])) || in[p - 1] == '_')) {
      out.append(in.substr(i, p + 2 - i));
      i = p + 2;
      continue;
    }
    // The value runs up to white space, a quote, an angle bracket, "&" or "#", so the rest of the
    // line stays readable: "/?t=abc&x=1" becomes "/?t=***&x=1".
    size_t e = p + 2;
    while (e < in.size() && !isSpace(in[e]) && in[e] != '&' && in[e] != '#' && in[e] != '"' && in[e] != '\'' &&
           in[e] != '<' && in[e] != '>')
      ++e;
    out.append(in.substr(i, p + 2 - i));
    if (e > p + 2) out += "***";
    i = e;
  }
  out.append(in.substr(i));
  // Catches known tokens that stand in the line without a "t=" in front.
  for (const auto& t : tokens) replaceAll(out, t, "***");
  return out;
}

runner::LineFunc previewLines(std::function<void(const std::string&)> log,
                              std::function<void(const std::string& addr)> announced) {
  // The reader task calls this one line at a time, in order; the tokens
  // seen so far live with the action.
  auto tokens = std::make_shared<std::vector<std::string>>();
  return [log = std::move(log), announced = std::move(announced), tokens](std::string_view line) {
    if (auto addr = previewAnnounced(line)) {
      // Both the decoded token and the raw text after "?t=" are kept, since a later line may hold
      // either. The find cannot miss, because previewAnnounced accepts only addresses with "/?t=".
      for (std::string t : {previewToken(*addr), std::string(addr->substr(addr->find("?t=") + 3))})
        if (!t.empty() && std::find(tokens->begin(), tokens->end(), t) == tokens->end()) tokens->push_back(t);
      // A fixed text is logged in place of the line, which holds the token.
      if (log) log("texture page: listening");
      if (announced) announced(*addr);
      return;
    }
    if (log) log(redactPreview(fmt::format("texture page: {}", line), *tokens));
  };
}

previewState previewStateOf(const preview* current, bool stopping) {
  // A current page wins over `stopping`: while an old page is still ending, a new one shows as
  // starting or open.
  if (current) return current->url.empty() ? previewState::starting : previewState::open;
  return stopping ? previewState::stopping : previewState::none;
}

fs::file_time_type texSavedTime(const fs::path& conf) {
  std::error_code ec;
  auto t = fs::last_write_time(conf, ec);
  // A file that does not exist yet gives the earliest time, so its first save counts as newer in
  // previewPoll.
  return ec ? fs::file_time_type::min() : t;
}

bool previewPoll(const fs::path& conf, fs::file_time_type& last) {
  std::error_code ec;
  auto t = fs::last_write_time(conf, ec);
  // A missing or unreadable file is no save and leaves `last` alone, so the next write is still
  // compared with the last time seen.
  if (ec || t <= last) return false;
  last = t;
  return true;
}

void watchSaved(const fs::path& conf, fs::file_time_type last, std::chrono::milliseconds period,
                const base::Scope& stop, const std::function<void()>& saved) {
  // Waits before each look, so a save is reported up to one period late. `last` carries over from
  // look to look, which reports each new write time once.
  while (!stop.waitFor(period))
    if (previewPoll(conf, last) && saved) saved();
}

// ---- stopping ----

void stopPage(const previewStop& s) {
  const std::vector<std::string> tokens{previewToken(s.addr)};
  auto logf = [&](const std::string& line) {
    if (s.log) s.log(redactPreview(line, tokens));
  };
  // A quit request that fails is only logged; the wait and the harder steps below follow in either
  // case.
  if (!s.addr.empty() && s.quit)
    if (auto st = s.quit(s.addr); !st) logf(fmt::format("texture page: {}", st.error().message()));

  // The waiter may outlive this call when the page outlives the kill; it
  // holds copies only.
  base::Scope ended;
  std::thread([wait = s.proc.Wait, ended] {
    // Without a wait action the page is taken as ended at once, and neither cancel nor kill is
    // tried.
    if (wait) (void)wait();
    ended.cancel();
  }).detach();

  // Each step gets its own grace time before the next, harder one: quit, cancel, kill. With a
  // grace of 2 seconds the waits add up to 6 at most, besides the quit request itself.
  if (ended.waitFor(s.grace)) return;
  if (s.proc.Cancel)
    if (auto st = s.proc.Cancel(); !st) logf(fmt::format("texture page: stop: {}", st.error().message()));
  if (ended.waitFor(s.grace)) return;
  if (s.proc.Kill)
    if (auto st = s.proc.Kill(); !st) logf(fmt::format("texture page: stop: {}", st.error().message()));
  if (ended.waitFor(s.grace)) return;
  logf("texture page: still running after the kill");
}

// The returned scope ends when stopPage has returned, which is also the case when the page is
// still running after the kill.
base::Scope stopPageAsync(previewStop s) {
  base::Scope done;
  std::thread([s = std::move(s), done] {
    stopPage(s);
    done.cancel();
  }).detach();
  return done;
}

// ---- the quit request ----

base::Status quitPreview(const std::string& addr, std::chrono::milliseconds limit) {
  auto origin = loopbackOrigin(addr);
  if (!origin) return base::fail("quit: the texture page's address is not http://127.0.0.1 with a port");
  std::string token = previewToken(addr);
  // The token has been decoded, so an escape such as "%0D%0A" is a real line break by now and
  // would start a new header.
  if (!headerSafe(token)) return base::fail("quit: the texture page's token holds a control character");

  base::http::Options o;
  o.connectTimeout = limit;
  o.headerTimeout = limit;
  o.followRedirects = false;  // the token goes to this page and nowhere else
  o.direct = true;
  base::http::Client client(o);
  base::http::Request req;
  req.method = "POST";
  req.url = *origin + "/quit";
  req.headers = {{"Content-Type", "application/json"}, {"X-Qln-Token", token}};
  req.body = "{}";

  // The answer's head is all that counts: the body is left unread.
  static const base::Error headRead("quit: head read");
  int status = 0;
  std::string statusText;
  auto r = client.send(base::Scope().withTimeout(limit), req, [&](const base::http::Response& resp) -> base::Status {
    // Kept outside the handler, because ending the transfer with an error leaves no response in
    // the result.
    status = resp.status;
    statusText = resp.statusText();
    // Not a failure but the way to stop before the body; the check after the call tells this error
    // from real ones.
    return base::fail(headRead);
  });
  if (!r && !base::is(r.error(), headRead)) {
    // The client's text names the address; only the reason is kept.
    if (base::is(r.error(), base::errDeadlineExceeded))
      return base::fail(base::Error("quit: no answer in time", base::errDeadlineExceeded));
    return base::fail(fmt::format("quit: {}", reasonOf(r.error().message())));
  }
  if (r) {
    status = r->status;
    statusText = r->statusText();
  }
  // Only 200 counts as accepted. Redirects are not followed, so one ends here as an error as well.
  if (status != 200) return base::fail(fmt::format("quit: {}", statusText));
  return {};
}

}  // namespace ready
