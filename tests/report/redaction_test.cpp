// Nothing private leaves in the help report or the issue link it fills:
// each kind of leak found so far, and generated lines full of private data.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <re2/re2.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <random>

#include "base/process.h"
#include "base/text.h"
#include "report/help.h"
#include "report/host.h"
#include "report/links.h"
#include "report/scrub.h"
#include "report/shapes.h"
#include "spellings.h"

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

// A line as some tool prints it, what the scrubber makes of it, and the
// private values that must reach neither the report nor the link.
struct Case {
  std::string kind;
  const scrubber& s;
  std::string line, want;
  Lines secrets;
};

void checkCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(c.s.scrub(c.line), c.want) << c.kind;
    expectNoneOf(reportAndLink(c.s, {"$ qln package", c.line, "error: it failed"}, c.line), c.secrets, c.kind);
  }
}

// Folders behind an encoding: percent-encoded (either case, a blank as %20
// or "+"), JSON with \uXXXX escapes and doubled backslashes, JSON in JSON,
// and Python's bytes with \xNN escapes.
TEST(Redaction, FoldersBehindAnEncoding) {
  const scrubber& P = posix();
  const scrubber& W = windows();
  checkCases({
      {"a file address", P, "pip: Processing file:///Users/Zo%C3%AB%20Lindqvist/Downloads/quillon-1.2.tar.gz",
       "pip: Processing file://~/Downloads/quillon-1.2.tar.gz", {"Zo%C3%AB", "Lindqvist"}},
      {"a query, + for the blank", W, "GET /api/open?path=C%3A%5CUsers%5CZo%C3%AB+Lindqvist%5Cquillon HTTP/1.1",
       "GET /api/open?path=~%5Cquillon HTTP/1.1", {"Zo%C3%AB", "Lindqvist"}},
      {"small hex, another user", W, "msiexec /i setup.msi INSTALLDIR=C%3a%5cusers%5cbob%20smith%5capps /qn",
       "msiexec /i setup.msi INSTALLDIR=C%3a%5cusers%5c<user>%5capps /qn", {"bob", "smith"}},
      {"slashes as %2F and %2f", P, "%2Fhome%2Fdmitri%2Fsrc and %2fhome%2fdmitri%2fsrc",
       "%2Fhome%2F<user>%2Fsrc and %2fhome%2f<user>%2fsrc", {"dmitri"}},
      {"JSON as Python's json writes it", P, R"({"cwd": "/Users/Zo\u00eb Lindqvist/Games/quillon", "user": "zlind"})",
       R"({"cwd": "~/Games/quillon", "user": "<user>"})", {"Zo\\u00eb", "Lindqvist", "zlind"}},
      {"JSON, a user beyond ASCII", P, R"({"other": "/home/j\u00fcrgen/x"})", R"({"other": "/home/<user>/x"})",
       {"j\\u00fcrgen"}},
      {"JSON in JSON", W, R"({"log": "{\"path\": \"C:\\\\Users\\\\carol\\\\x\"}"})",
       R"({"log": "{\"path\": \"C:\\\\Users\\\\<user>\\\\x\"}"})", {"carol"}},
      {"Python bytes", P, R"(OSError: [Errno 13] Permission denied: b'/home/j\xc3\xbcrgen/.cache/pip')",
       "OSError: [Errno 13] Permission denied: b'/home/<user>/.cache/pip'", {"j\\xc3\\xbcrgen"}},
      {"Python bytes of a Windows path", W, R"(b'C:\\Users\\J\xc3\xbcrgen\\AppData')",
       R"(b'C:\\Users\\<user>\\AppData')", {"J\\xc3"}},
      {"the home folder in Python bytes", P, R"(b'/Users/Zo\xc3\xab Lindqvist/x')", "b'~/x'", {"Lindqvist"}},
  });
}

// Users' folders behind a network share, a long path or a WSL share, and
// users roots other than a drive's or the system's.
TEST(Redaction, FoldersBehindAnyPrefix) {
  const scrubber& P = posix();
  const scrubber& W = windows();
  checkCases({
      {"a share", W, R"(net use Z: \\fileserver\Users\mallory\share)", R"(net use Z: \\fileserver\Users\<user>\share)",
       {"mallory"}},
      {"a long UNC path", W, R"(copy \\?\UNC\fileserver\Users\mallory\x .)",
       R"(copy \\?\UNC\fileserver\Users\<user>\x .)", {"mallory"}},
      {"the home folder as a long path", W, R"(\\?\C:\Users\Zo\u00eb Lindqvist\AppData\Local\Temp)",
       R"(\\?\~\AppData\Local\Temp)", {"Lindqvist"}},
      {"a WSL share", W, R"(\\wsl$\Ubuntu\home\everett\quillon)", R"(\\wsl$\Ubuntu\home\<user>\quillon)",
       {"everett"}},
      {"a WSL share, this user's login", W, R"(\\wsl.localhost\Ubuntu-22.04\home\zlind\x)",
       R"(\\wsl.localhost\Ubuntu-22.04\home\<user>\x)", {"zlind"}},
      {"an old Windows", W, R"(C:\Documents and Settings\henry\Desktop)", R"(C:\Documents and Settings\<user>\Desktop)",
       {"henry"}},
      {"a host in a file address, /var/home, a WSL drive", P,
       "file://localhost/home/frankie/x, /var/home/frankie/.local, /mnt/c/Users/Grace/Downloads",
       "file://localhost/home/<user>/x, /var/home/<user>/.local, /mnt/c/Users/<user>/Downloads", {"frankie", "Grace"}},
  });
}

// Secret settings by their key: any key a secret word ends a part of,
// joined any way, with =, :, quotes or a flag's next argument.
TEST(Redaction, SecretSettingsByKey) {
  const scrubber& P = posix();
  const scrubber& W = windows();
  checkCases({
      {"an AWS key", P, "AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY aws s3 ls",
       "AWS_SECRET_ACCESS_KEY=<token> aws s3 ls", {"wJalrXUtnFEMI"}},
      {"a word joined to the secret word", P, "PGPASSWORD=Sup3rS3cret psql -h db.internal",
       "PGPASSWORD=<token> psql -h db.internal", {"Sup3rS3cret"}},
      {"npm's registry setting", P, "npm verb config //registry.npmjs.org/:_authToken=Zx81KqLm",
       "npm verb config //registry.npmjs.org/:_authToken=<token>", {"Zx81KqLm"}},
      {"a YAML key", P, "api_key: Qw3rTy88", "api_key: <token>", {"Qw3rTy88"}},
      {"a header", W, "curl -sS -H 'X-Api-Key: Qw3rTy88' https://api.example.com/v1",
       "curl -sS -H 'X-Api-Key: <token>' https://api.example.com/v1", {"Qw3rTy88"}},
      {"a flag's next argument", P, "mysql --password Sup3rS3cret -h db", "mysql --password <token> -h db",
       {"Sup3rS3cret"}},
      {"a flag with =", P, "gpg --batch --passphrase=correct-horse-battery -d key.gpg",
       "gpg --batch --passphrase=<token> -d key.gpg", {"correct-horse"}},
      {"a shell export in quotes", P, "export GITLAB_PRIVATE_TOKEN='t0k3nV4lue'", "export GITLAB_PRIVATE_TOKEN='<token>'",
       {"t0k3nV4lue"}},
      {"camelCase in JSON", W, R"({"clientSecret": "cs-77aa", "clientId": "quillon"})",
       R"({"clientSecret": "<token>", "clientId": "quillon"})", {"cs-77aa"}},
      {"a Python dict", P, "{'password': 'Sup3rS3cret', 'user': 'bob'}", "{'password': '<token>', 'user': 'bob'}",
       {"Sup3rS3cret"}},
      {"git's extra header", P, R"(git -c http.extraHeader="Authorization: Basic Ym9iOkh1bnRlcjI=" clone https://h.test/r)",
       R"(git -c http.extraHeader="Authorization: Basic <token>" clone https://h.test/r)", {"Ym9iOkh1bnRlcjI"}},
      {"a cookie header's values", P, "Cookie: _gh_sess=abc; logged_in=yes; dotcom_user=zlind", "Cookie: <token>",
       {"_gh_sess=abc", "zlind"}},
      {"a session cookie set", W, "Set-Cookie: sessionid=abc123xyz; Path=/; HttpOnly", "Set-Cookie: <token>",
       {"abc123xyz"}},
      {"percent-encoded", P, "POST /login body=user%3Dbob%26password%3DSup3rS3cret",
       "POST /login body=user%3Dbob%26password%3D<token>", {"Sup3rS3cret"}},
  });
}

// Secrets by their shape alone, with no key in front.
TEST(Redaction, SecretsByShape) {
  const scrubber& P = posix();
  checkCases({
      {"a personal access token", P, "remote: Invalid password. ghp_NQYBMOZukApzQrWtL90BSr42EXAGbWbywG3Z",
       "remote: Invalid password. <token>", {"NQYBMOZukApzQrWtL90"}},
      {"a chat bot's token", P, "posting with xoxb-281975843839-2225542013913-DGp4H8Gyd4jd0WRqNIULSiE1 to #builds",
       "posting with <token> to #builds", {"DGp4H8Gyd4jd0WRq"}},
      {"a chat bot's token in its address", P,
       "GET https://api.telegram.org/bot2460800947:AANXyKd3n7uIUWNcXWtEvfkQB3A4r3beX32/getMe",
       "GET https://api.telegram.org/bot<token>/getMe", {"AANXyKd3n7uIUWNc"}},
      {"a JSON Web Token", P, "decoded eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ6bGluZCJ9.3q2-7wXh0Yc9k1L5sS2aQ ok",
       "decoded <token> ok", {"eyJzdWIiOiJ6bGluZCJ9"}},
      {"a private key's body line", P, "IRuYbdAxDvGj6RIo2LoXNo2tI9WQkeArSLesRW7G6Zis4aNxJn3+JvasxeX1sDnE", "<token>",
       {"IRuYbdAxDvGj6RIo"}},
      {"a registry's auth value alone", P, "    Ym9iOkh1bnRlcjI=", "    <token>", {"Ym9iOkh1bnRlcjI"}},
      {"a Windows account id", P, "SID S-1-5-21-3623811015-3361044348-30300820-1013 owns it", "SID <hash> owns it",
       {"3623811015"}},
      {"a MAC address", P, "ether 3c:22:fb:9a:0e:41 txqueuelen 1000", "ether <hash> txqueuelen 1000", {"3c:22:fb"}},
      {"a MAC address before a colon", P, "eth0 3c:22:fb:9a:0e:41: link up", "eth0 <hash>: link up", {"3c:22:fb"}},
      {"a MAC address, Windows", P, "   Physical Address. . . . . . . . . : 3C-22-FB-9A-0E-41",
       "   Physical Address. . . . . . . . . : <hash>", {"3C-22-FB"}},
  });
}

TEST(Redaction, PrivateKeyBlock) {
  const Lines tail = {"$ cat deploy_key", "-----BEGIN OPENSSH PRIVATE KEY-----",
                      "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW",
                      "QyNTUxOQAAACBXq0c3nTq4FZ3kW8xO", "-----END OPENSSH PRIVATE KEY-----", "error: it failed"};
  expectNoneOf(reportAndLink(posix(), tail, "cat deploy_key"), {"b3BlbnNzaC1rZXktdjE", "QyNTUxOQAAACBXq0c3nTq4"},
               "a private key");
  EXPECT_EQ(posix().scrub("-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA\nAb9==\n-----END RSA PRIVATE KEY-----"),
            "-----BEGIN RSA PRIVATE KEY-----<token>-----END RSA PRIVATE KEY-----");
  // Cut off before its end, the rest of the text is the key's.
  EXPECT_EQ(posix().scrub("x\n-----BEGIN PRIVATE KEY-----\nMIIEowIBAAKCAQEA"), "x\n-----BEGIN PRIVATE KEY-----<token>");
}

// A credential that an earlier rule's result once joined to something else.
TEST(Redaction, ACredentialBesideAnotherValue) {
  const scrubber& P = posix();
  const scrubber& W = windows();
  checkCases({
      {"an address, then the home folder", P, "https://bob:Hunter2pw@h.test next to /Users/Zo\u00eb Lindqvist/x",
       "https://<user>@h.test next to ~/x", {"bob", "Hunter2pw"}},
      {"the home folder, then an address", W, "C:\\Users\\Zo\u00eb Lindqvist\\x https://bob:Hunter2pw@h.test",
       "~\\x https://<user>@h.test", {"bob", "Hunter2pw"}},
      {"the home folder and a path between the password and the host", P,
       "https://bob:Hunter2pw/Users/Zo\u00eb Lindqvist/x@h.test", "https://<user>/<email>", {"bob", "Hunter2pw"}},
  });
}

// No rule hides what a build prints that is not private.
TEST(Redaction, OrdinaryBuildOutputStays) {
  const Lines lines = {
      "-- The CXX compiler identification is GNU 12.2.0",
      "Collecting numpy==1.26.4 (from quillon==2.1.0rc1)",
      "  Downloading numpy-1.26.4-cp311-cp311-manylinux_2_17_x86_64.whl (18.2 MB)",
      "/usr/bin/c++ -DUSE_AUTH=ON -DQT_NO_KEYWORDS -O2 -g -fstack-protector-strong -Wl,--as-needed -c key_map.cpp",
      "[ 42%] Building CXX object src/input/CMakeFiles/input.dir/keyboard.cpp.o",
      "HEAD is now at 1a2b3c4 Merge pull request #88 from quillon/tokens",
      "PASS: test_tokenizer",
      "[  PASSED  ] 47 tests.",
      "author: Bob Smith",
      "tokens=5 sessions=2 keys=12 passes=3",
      "undefined reference to `_ZN5QtCore18QAbstractItemModel4dataERK11QModelIndexi'",
      "12:04:33.918 packing 118 files, 00:01:05 so far",
      "https://example.com:8443/releases/v2.1.0/quillon-2.1.0.tar.gz",
      "make[2]: Leaving directory '/build/quillon/build-release'",
      "WARNING: Ignoring invalid distribution ~umpy (site-packages)",
  };
  for (const std::string& l : lines) {
    EXPECT_EQ(posix().scrub(l), l);
    EXPECT_EQ(windows().scrub(l), l);
  }
}

// A Linux user with a name in Cyrillic, and a Steam Deck as it comes.
const scrubber& linux() {
  static const scrubber s = report::hostScrubber(
      {"/home/dmitri",
       report::userNames{"dmitri", "\u0414\u043c\u0438\u0442\u0440\u0438\u0439 \u041e\u0440\u043b\u043e\u0432"},
       "orlov-desktop", false, false},
      {});
  return s;
}
const scrubber& deck() {
  static const scrubber s =
      report::hostScrubber({"/home/deck", report::userNames{"deck", ""}, "steamdeck", true, false}, {});
  return s;
}

// Build output as a real build prints it on each host (one line of output
// per line of the file, nothing else in it): every line passes unchanged,
// whichever host's rules read it.
TEST(Redaction, OrdinaryCorpusPassesUnchanged) {
  const scrubber* hosts[] = {&windows(), &linux(), &deck(), &posix()};
  for (const char* file : {"windows", "linux", "steamdeck", "macos"}) {
    const std::string path = std::string(WIZARD_SOURCE_DIR "/tests/report/fixtures/ordinary-") + file + ".txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    int n = 0;
    for (std::string line; std::getline(in, line); ++n)
      for (const scrubber* s : hosts) EXPECT_EQ(s->scrub(line), line) << file << ":" << n + 1;
    EXPECT_GT(n, 0) << path;
  }
}

TEST(Redaction, EveryKindOfLeakFoundSoFar) {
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
      {"secret: a quoted token", P, "auth_token=\"tok en 42\" read", "auth_token=\"<token>\" read", {"tok en 42"}},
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
  checkCases(cases);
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
          fmt::format("auth_token={}", token),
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


// Generated private values of every kind, spelt every way, in generated
// build lines: none of them, in any spelling, reaches the report or the link.
TEST(Redaction, GeneratedValuesInEverySpellingNeverSurvive) {
  using namespace planting;
  std::mt19937 rng(4120);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  auto word = [&](std::size_t n) {
    const std::string_view chars = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::string w;
    for (std::size_t i = 0; i < n; ++i) w += chars[pick(chars.size())];
    return w;
  };
  // A token of a row's shape: the example with its letters and digits drawn
  // anew, where that still has the shape.
  auto shaped = [&](const report::secretShape& row) {
    std::string t(row.example);
    const bool id = row.with == "<hash>";
    for (std::size_t i = 4; i < t.size(); ++i) {
      char& c = t[i];
      if (std::isdigit(static_cast<unsigned char>(c)))
        c = static_cast<char>('0' + pick(10));
      else if (!id && std::islower(static_cast<unsigned char>(c)))
        c = static_cast<char>('a' + pick(26));
      else if (!id && std::isupper(static_cast<unsigned char>(c)))
        c = static_cast<char>('A' + pick(26));
    }
    return RE2::FullMatch(t, std::string(row.pattern)) ? t : std::string(row.example);
  };
  const std::vector<std::string> others = {"Bob Smith", "mallory", "J\u00fcrgen M\u00fcller", "Sean O'Brien", "everett"};
  const std::vector<std::string> roots = {"/home/{}/x",
                                          "C:\\Users\\{}\\AppData\\x",
                                          "\\\\fileserver\\Users\\{}\\share",
                                          "\\\\?\\UNC\\fileserver\\Users\\{}\\x",
                                          "\\\\wsl$\\Ubuntu\\home\\{}\\src",
                                          "\\\\wsl.localhost\\Debian\\home\\{}\\src",
                                          "file:///home/{}/x",
                                          "/var/home/{}/.local",
                                          "/mnt/c/Users/{}/Downloads",
                                          "C:\\Documents and Settings\\{}\\Desktop"};
  const std::vector<std::string> keys = {"PGPASSWORD", "AWS_SECRET_ACCESS_KEY", "_authToken", "api_key",
                                         "X-Api-Key", "clientSecret", "GITHUB_TOKEN", "session_id"};
  const std::vector<std::string> filler = {"error:", "warning:", "FAILED:", "in", "at", "-O2", "==>", "[3/7]", "ok"};

  for (const bool win : {false, true}) {
    const scrubber& s = win ? windows() : posix();
    const std::string ownHome = win ? "C:\\Users\\Zo\u00eb Lindqvist" : "/Users/Zo\u00eb Lindqvist";
    Lines lines;
    std::vector<Lines> planted;
    for (int n = 0; n < 700; ++n) {
      spelling how = allSpellings[pick(std::size(allSpellings))];
      const std::string other = others[pick(others.size())];
      const std::string value = "v" + word(12), login = "u" + word(6);
      const report::secretShape& row = report::secretShapes()[pick(report::secretShapes().size())];
      const std::string token = shaped(row);
      const std::string own = pick(2) ? "Zo\u00eb Lindqvist" : "Zoe\u0308 Lindqvist";
      const std::string key = keys[pick(keys.size())];
      const std::string setting = std::vector<std::string>{
          key + "=" + value, key + ": " + value, "\"" + key + "\": \"" + value + "\"", "--password " + value,
          "--passphrase=" + value}[pick(5)];
      struct piece {
        std::string text;
        Lines values;
      };
      const std::vector<piece> pieces = {
          {ownHome + (win ? "\\src\\main.c" : "/src/main.c"), {"Lindqvist", "Zo\u00eb"}},
          {"by " + own + " (zlind)", {"Lindqvist", own.substr(0, own.find(' ')), "zlind"}},
          {fmt::format(fmt::runtime(roots[pick(roots.size())]), other), base::split(other, " ")},
          {setting, {value}},
          {"using " + token + " now", {token}},
          {"https://" + login + ":" + value + "@git.example.com/r.git", {login, value}},
          {"https://" + login + ":" + value + "@h.test " + ownHome, {login, value, "Lindqvist"}},
          {ownHome + " https://" + login + ":" + value + "@h.test", {login, value, "Lindqvist"}},
          {"mail " + login + "@mail.example.com", {login}},
      };
      const piece& p = pieces[pick(pieces.size())];
      std::string line;
      for (std::size_t f = pick(3); f > 0; --f) line += filler[pick(filler.size())] + " ";
      if (row.valueIn && &p == &pieces[4]) {
        // A private key's body line is a line of its own, as printed.
        line += token;
        how = spelling::plain;
      } else {
        line += printed(spell(p.text, how), how);
        for (std::size_t f = pick(3); f > 0; --f) line += " " + filler[pick(filler.size())];
      }
      Lines secrets;
      for (const std::string& v : p.values) {
        secrets.push_back(v);
        if (how != spelling::plain) secrets.push_back(spell(v, how));
      }
      lines.push_back(line);
      planted.push_back(secrets);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) expectNoneOf(s.scrub(lines[i]), planted[i], lines[i]);
    for (std::size_t from = 0; from < lines.size(); from += 12) {
      const std::size_t to = std::min(from + 12, lines.size());
      Lines tail(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to));
      Lines secrets;
      for (std::size_t i = from; i < to; ++i) secrets.insert(secrets.end(), planted[i].begin(), planted[i].end());
      expectNoneOf(reportAndLink(s, tail, tail.front()), secrets, win ? "Windows report" : "macOS report");
    }
  }
}

// Secrets found by their key, in every layout tools print them in and
// every spelling: each layout comes out as it should, and no secret or
// account's name, in any spelling, reaches the report or the link.
TEST(Redaction, KeyedSecretsInEveryLayoutAndSpelling) {
  using namespace planting;
  std::mt19937 rng(4121);
  auto word = [&](std::size_t n) {
    const std::string_view chars = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::string w;
    for (std::size_t i = 0; i < n; ++i) w += chars[rng() % chars.size()];
    return w;
  };
  const std::string_view inside[] = {"", "#", "&", ";"};
  for (const bool win : {false, true}) {
    const scrubber& s = win ? windows() : posix();
    for (const layout& l : secretLayouts) {
      for (std::string_view mark : inside) {
        const std::string secret = "Pw" + word(6) + std::string(mark) + word(4), user = "u" + word(6);
        const std::string text = filled(l.text, secret, user);
        EXPECT_EQ(s.scrub(text), l.want) << l.kind << ": " << text;
        for (spelling how : allSpellings) {
          // A block scalar is told by its lines' indents: spelt on one line,
          // or with its first line alone behind a prefix, it is no block.
          const bool block = std::string_view(l.kind) == "YAML block";
          if (block && how != spelling::plain && how != spelling::doubled) continue;
          const std::string line = block ? spell(text, how) : "==> " + printed(spell(text, how), how) + " ok";
          Lines secrets = {secret, user};
          if (how != spelling::plain) secrets.insert(secrets.end(), {spell(secret, how), spell(user, how)});
          expectNoneOf(s.scrub(line), secrets, std::string(l.kind) + ": " + line);
          expectNoneOf(reportAndLink(s, {"$ qln package", line, "error: it failed"}, "qln package"), secrets,
                       std::string(l.kind) + " in the report: " + line);
        }
      }
    }
  }
}
