// Nothing private leaves in the help report or the issue link it fills:
// each kind of leak found so far, and generated lines full of private data.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <random>

#include "base/process.h"
#include "base/text.h"
#include "report/help.h"
#include "report/host.h"
#include "report/links.h"
#include "report/scrub.h"

namespace {

using report::scrubber;
using Lines = std::vector<std::string>;

// A macOS user and a Windows user, both with a blank and a letter beyond
// ASCII in their names, as the window makes their rules.
const scrubber& posix() {
  static const scrubber s = report::hostScrubber(
      {"/Users/Zo\u00eb Lindqvist", report::userNames{"zlind", "Zo\u00eb Lindqvist"}, "zoes-mac.local", false, false},
      {});
  return s;
}
const scrubber& windows() {
  static const scrubber s = report::hostScrubber(
      {"C:\\Users\\Zo\u00eb Lindqvist", report::userNames{"CORP\\zlind", "Zo\u00eb Lindqvist"}, "ZOE-PC", false, true},
      [](const std::string&) { return std::string("C:\\Users\\ZOELIN~1"); });
  return s;
}

// The query's values decoded, as the issue page reads them.
std::string unescapeQuery(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The report of a build that stopped with these lines in its tail, one of
// them also the failed command, and the new-issue address it fills.
std::string reportAndLink(const scrubber& scrub, const Lines& tail, const std::string& cmd) {
  report::helpState st;
  st.game = "Quillon";
  st.pins = "Wizard 1.0";
  st.computer = {"windows amd64"};
  st.path = "Path: Fresh build";
  report::buildFailure f;
  f.Step = "package";
  f.Cmd = cmd;
  f.Err = base::Error::typed(base::ExitStatus{2, 0}, "exit status 2");
  f.Tail = tail;
  st.buildErr = f.asError();
  const report::helpText rep = report::helpReport(st, scrub);
  const report::issueAddress link = report::issueURL("https://github.com/o/r", rep.title, rep.body, 1 << 20);
  EXPECT_TRUE(link.full);
  return rep.title + "\n" + rep.body + "\n" + unescapeQuery(link.url);
}

void expectNoneOf(const std::string& text, const Lines& secrets, const std::string& why) {
  for (const std::string& v : secrets)
    EXPECT_EQ(text.find(v), std::string::npos) << why << ": \"" << v << "\" survives in\n" << text;
}

const std::string pad(180, '.');

TEST(Redaction, EveryKindOfLeakFoundSoFar) {
  struct Case {
    std::string kind;
    const scrubber& s;
    std::string line, want;
    Lines secrets;
  };
  const scrubber& P = posix();
  const scrubber& W = windows();
  const std::vector<Case> cases = {
      // Other users' folders: the whole name, blanks and all; the next path
      // on the line is a path of its own.
      {"folders: two in one command", P, "cc -I/home/bob -I/home/carol/include",
       "cc -I/home/<user> -I/home/<user>/include", {"bob", "carol"}},
      {"folders: two in one command, Windows", W, "cl /IC:\\Users\\Bob /IC:\\Users\\Carol\\include",
       "cl /IC:\\Users\\<user> /IC:\\Users\\<user>\\include", {"Bob", "Carol"}},
      {"folders: a blank, at a closing quote", P, "cd \"/home/bob smith\"", "cd \"/home/<user>\"",
       {"bob", "smith"}},
      {"folders: a blank, at a closing quote, Windows", W, "open \"C:\\Users\\Bob Smith\": denied",
       "open \"C:\\Users\\<user>\": denied", {"Bob", "Smith"}},
      {"folders: inside a quoted command", P, "run \"cd /Users/bob smith && make\"", "run \"cd /Users/<user>\"",
       {"bob", "smith"}},
      {"folders: two blanks", P, "/home/bob  smith/x", "/home/<user>/x", {"bob", "smith"}},
      {"folders: an apostrophe", W, "C:\\Users\\Sean O'Brien\\x", "C:\\Users\\<user>\\x", {"Sean", "Brien"}},
      // E-mail addresses the plain pattern misses.
      {"e-mail: percent-encoded", P, "GET /cb?u=bob.smith%40mail.example.com&x=1", "GET /cb?u=<email>&x=1",
       {"bob.smith", "mail.example"}},
      {"e-mail: a domain beyond ASCII", P, "from bob@b\u00fccher.example today", "from <email> today",
       {"bob", "b\u00fccher"}},
      // The user's full name in either canonical form.
      {"name: decomposed", P, "by Zoe\u0308 Lindqvist, Zoe\u0308", "by <user>, <user>", {"Zoe\u0308", "Lindqvist"}},
      {"name: decomposed, Windows", W, "owner Zoe\u0308", "owner <user>", {"Zoe\u0308"}},
      {"name: a decomposed home folder", P, "/Users/Zoe\u0308 Lindqvist/src", "/Users/<user>/src",
       {"Zoe\u0308", "Lindqvist"}},
      // Lines longer than the excerpt keeps, with the secret across the cut.
      {"cut: a password in an address", P, pad + " https://bob:Hunter2pw@git.example.com/r",
       pad + " https://<user>@git.example.com/r", {"bob", "Hunt"}},
      {"cut: an e-mail address", W, pad + " bob.smith@mail.example.com", pad + " <email>", {"bob.smith"}},
      // One rule's result completes what an earlier rule looks for.
      {"order: a home folder inside an address", P, "https://bob:pw/Users/Zo\u00eb Lindqvist@h.test",
       "https://<user>@h.test", {"bob:pw", "Lindqvist"}},
      {"order: a home folder inside an address, Windows", W, "https://bob:pwC:\\Users\\Zo\u00eb Lindqvist@h.test",
       "https://<user>@h.test", {"bob:pw", "Lindqvist"}},
      // Tokens and passwords in their everyday spellings.
      {"secret: refresh_token", P, "POST refresh_token=rt-8f7e6d&grant=x", "POST refresh_token=<token>&grant=x",
       {"rt-8f7e6d"}},
      {"secret: id_token", P, "id_token=eyJhbGciOi.e30.sig", "id_token=<token>", {"eyJhbGciOi"}},
      {"secret: private_token", P, "GET /api?private_token=glpat-Zq9", "GET /api?private_token=<token>",
       {"glpat-Zq9"}},
      {"secret: password", W, "set password=Hunter2! done", "set password=<token> done", {"Hunter2"}},
      {"secret: a quoted token", P, "token=\"tok en 42\" read", "token=\"<token>\" read", {"tok en 42"}},
      {"secret: a JSON access_token", P, R"({"access_token": "ya29.a0Af", "n": 1})",
       R"({"access_token": "<token>", "n": 1})", {"ya29"}},
      {"secret: an Authorization header", P, "-H 'Authorization: Bearer ghp_R2d2C3po'",
       "-H 'Authorization: Bearer <token>'", {"ghp_R2d2C3po"}},
      {"secret: a token as the user of an address with an IP host", P, "clone https://ghp_R2d2C3po@10.0.0.5/o/r",
       "clone https://<user>@10.0.0.5/o/r", {"ghp_R2d2C3po"}},
      {"secret: user:password@host:port without a scheme", W, "proxy bob:Hunter2@10.0.0.5:3128",
       "proxy <user>@10.0.0.5:3128", {"bob", "Hunter2"}},
      {"secret: user:password@host:port, a named host", P, "HTTPS_PROXY=bob:Hunter2@proxy.example:3128",
       "HTTPS_PROXY=<user>@proxy.example:3128", {"bob", "Hunter2"}},
      // Identifiers.
      {"id: a UUID", P, "machine id {3f2504e0-4f89-11d3-9a0c-0305e82c3301}", "machine id {<hash>}",
       {"3f2504e0", "0305e82c3301"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.s.scrub(c.line), c.want) << c.kind;
    expectNoneOf(reportAndLink(c.s, {"$ qln package", c.line, "error: it failed"}, c.line), c.secrets, c.kind);
  }
}

TEST(Redaction, WhatIsNotPrivateStays) {
  // The rules above stop where a private value ends.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/bob and /home/carol/x", "/home/<user> and /home/<user>/x"},
      {"ls /home/bob /usr/lib", "ls /home/<user> /usr/lib"},
      {"/home/bob dir=/x", "/home/<user> dir=/x"},
      {"tokens=5 mytoken=x", "tokens=5 mytoken=<token>"},
      {"Error: bad token:\nPage: Review", "Error: bad token:\nPage: Review"},
      {"id 3f2504e0-4f89-11d3-9a0c-0305e82c33", "id 3f2504e0-4f89-11d3-9a0c-0305e82c33"},
      {"password=a,b, then", "password=<token>, then"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(posix().scrub(in), want) << in;
}

// Lines as a build prints them, made from a fixed seed, full of private
// values in every spelling: none of them may reach the report or the link.
TEST(Redaction, GeneratedLinesNeverKeepAPrivateValue) {
  std::mt19937 rng(20240521);  // the standard fixes this engine's sequence
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  auto word = [&](std::string_view chars, std::size_t n) {
    std::string w;
    for (std::size_t i = 0; i < n; ++i) w += chars[pick(chars.size())];
    return w;
  };
  const std::string alnum = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

  struct user {
    std::string name;  // a folder name, blanks and all
    std::string login;
  };
  const std::vector<user> others = {{"Bob Smith", "bsmith"}, {"Carol Ann Jones", "caj"}, {"Sean O'Brien", "sob"},
                                    {"Dmitri", "dmitri"}, {"J\u00fcrgen M\u00fcller", "jmuller"}};
  const std::vector<std::string> filler = {"error:", "warning:", "FAILED:", "in", "at", "build", "-O2",
                                           "==>", "(", ")", "ok", "step", "[3/7]", ":"};

  for (const bool win : {false, true}) {
    const scrubber& s = win ? windows() : posix();
    const std::string ownHome = win ? "C:\\Users\\Zo\u00eb Lindqvist" : "/Users/Zo\u00eb Lindqvist";
    Lines lines, secrets = {"Lindqvist", "Zo\u00eb", "Zoe\u0308", "zlind"};
    for (const user& u : others) {
      for (const std::string& w : base::split(u.name, " ")) secrets.push_back(w);
      secrets.push_back(u.login);
    }
    for (int n = 0; n < 400; ++n) {
      const user& u = others[pick(others.size())];
      // One draw a statement, so that every compiler makes the same lines.
      const std::string token = "tk" + word(alnum, 14);
      const std::string password = "Pw" + word(alnum + "!$*._~-", 10);
      const std::string local = u.login + "." + word(alnum, 4);
      const std::string domain = pick(2) ? "mail.example.com" : "b\u00fccher.example";
      const std::string email = local + "@" + domain;
      secrets.insert(secrets.end(), {token, password, local});
      const std::string own = pick(2) ? "Zo\u00eb Lindqvist" : "Zoe\u0308 Lindqvist";
      const std::vector<std::string> pieces = {
          fmt::format("/home/{}/src/main.c:12: error: no", u.name),
          fmt::format("\"/Users/{}\"", u.name),
          fmt::format("'C:\\Users\\{}\\AppData\\x'", u.name),
          fmt::format("C:\\\\Users\\\\{}\\\\y.json", u.name),
          fmt::format("-I/home/{} -I/home/{}/inc", u.login, others[pick(others.size())].login),
          fmt::format("/Users/{}/Library/x", own),
          fmt::format("C:/Users/{}/x", own),
          fmt::format("/c/Users/{}/x", own),
          fmt::format("by {} ({})", own, pick(2) ? "zlind" : "CORP\\zlind"),
          fmt::format("https://{}:{}@git.example.com/r.git", u.login, password),
          fmt::format("https://{}@10.0.{}.5/o/r", token, pick(250)),
          fmt::format("proxy {}:{}@10.1.2.3:8080", u.login, password),
          fmt::format("mail {}", email),
          fmt::format("?u={}%40{}", local, domain),
          fmt::format("token={}", token),
          fmt::format("GITHUB_TOKEN={}", token),
          fmt::format("password: {}", password),
          fmt::format("{{\"refresh_token\": \"{}\"}}", token),
          fmt::format("Authorization: Bearer {}", token),
          fmt::format("https://bob:{}{}@h.test", password, ownHome),
      };
      std::string line;
      for (std::size_t k = 0, parts = 1 + pick(3); k < parts; ++k) {
        for (std::size_t f = pick(4); f > 0; --f) line += filler[pick(filler.size())] + " ";
        line += pieces[pick(pieces.size())] + " ";
      }
      // Some lines are longer than the excerpt keeps.
      if (pick(3) == 0) line = std::string(150 + pick(60), '.') + " " + line;
      lines.push_back(line);
    }
    for (const std::string& l : lines) expectNoneOf(s.scrub(l), secrets, l);
    // The report keeps the last lines of a tail: every line takes its turn.
    for (std::size_t from = 0; from < lines.size(); from += 12) {
      Lines tail(lines.begin() + static_cast<std::ptrdiff_t>(from),
                 lines.begin() + static_cast<std::ptrdiff_t>(std::min(from + 12, lines.size())));
      expectNoneOf(reportAndLink(s, tail, tail.front()), secrets, win ? "Windows report" : "macOS report");
    }
  }
}

}  // namespace
