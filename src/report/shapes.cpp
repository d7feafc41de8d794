// Secrets and ids told by their shape alone.
#include "report/shapes.h"

#include <array>
#include <string>

namespace report {

namespace {

// A line of a PEM body: base64 with capitals, small letters and digits, as
// random bytes give (a line of one word in one case is not one), alone on
// its line or as its last word after a prefix such as "remote: "; after a
// prefix it is a whole line of the body, 60 characters or more.
std::string_view pemLine(std::string_view found) {
  std::size_t end = found.find_last_not_of(" \t\r");
  if (end == std::string_view::npos) return {};
  found = found.substr(0, end + 1);
  std::size_t word = found.find_last_of(" \t") + 1;  // 0 when there is no blank
  std::string_view run = found.substr(word);
  bool prefixed = found.find_first_not_of(" \t") < word;
  bool up = false, low = false, digit = false;
  for (char c : run) {
    up = up || (c >= 'A' && c <= 'Z');
    low = low || (c >= 'a' && c <= 'z');
    digit = digit || (c >= '0' && c <= '9');
  }
  if (!up || !low || !digit || (prefixed && run.size() < 60)) return {};
  return run;
}

constexpr std::string_view token = "<token>", hash = "<hash>";

// The examples are made up, in the length and alphabet of each kind.
const std::array<secretShape, 20> shapes = {{
    {"GitHub token", R"(gh[pousr]_[A-Za-z0-9]{36,255})", "ghp_NQYBMOZukApzQrWtL90BSr42EXAGbWbywG3Z", token},
    {"GitHub fine-grained token", R"(github_pat_[A-Za-z0-9_]{22,255})",
     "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", token},
    {"GitLab token", R"(gl(?:pat|dt|rt|ptt|soat|cbt|ft|imt|oas|agent)-[A-Za-z0-9_-]{20,})",
     "glpat-v55jnOHicpMh4z0O24tP", token},
    {"Slack token", R"(xox[abposre]-[A-Za-z0-9-]{10,})", "xoxb-281975843839-2225542013913-DGp4H8Gyd4jd0WRqNIULSiE1",
     token},
    {"Slack webhook path", R"(T[A-Z0-9]{8,}/B[A-Z0-9]{8,}/[A-Za-z0-9]{20,})",
     "TF3ESB8GLNY/BJ5IVJN2MVV/k8cXy8D17ePdVBmY7h4kER0N", token},
    {"Discord bot token", R"([MNO][A-Za-z0-9_-]{23,27}\.[A-Za-z0-9_-]{6}\.[A-Za-z0-9_-]{27,40})",
     "M9y4AhrgW1BXaOvFkenD9Ih1tC.ozR4Rk.8FcxkD50qHIpUx0PTUG0T5SgeHJC1EWMoinO5o", token},
    {"Telegram bot token", R"([0-9]{8,10}:AA[A-Za-z0-9_-]{30,34})", "2460800947:AANXyKd3n7uIUWNcXWtEvfkQB3A4r3beX32",
     token},
    {"npm token", R"(npm_[A-Za-z0-9]{36,})", "npm_bBed5NflbAJ9qhj7Wgq1FkXR8kMdkWQwp2iH", token},
    {"PyPI token", R"(pypi-AgE[A-Za-z0-9_-]{50,})",
     "pypi-AgEIcHlwaS5vcmcF6vKhRMePdd9FJnnYFAFfMXptVe58eg1vH1Yvwb4G4hztP12wzZSzpqqWmUf", token},
    {"AWS access key id", R"((?:AKIA|ASIA|ABIA|ACCA|AIDA|AROA)[A-Z0-9]{16,})", "AKIAENTELGK8OCVQ8TDI", token},
    {"Google API key", R"(AIza[A-Za-z0-9_-]{35,})", "AIzaHRO8826ufuOJ52CfibCq2puYSdAGbTDSr28", token},
    {"Google OAuth token", R"(ya29\.[A-Za-z0-9_-]{20,})", "ya29.a0zAKTjm8WefCBwD5gtx6ApcgiTRGOvAx36Qo5Wq1z", token},
    {"Stripe secret key", R"((?:sk|rk)_(?:live|test)_[A-Za-z0-9]{16,})", "sk_live_mSxRkgFgta165SXWkb3nIsnb", token},
    {"AI service key", R"(sk-(?:proj-|ant-)?[A-Za-z0-9_-]{32,})", "sk-proj-CziQytWbFNOFzAEiYvPlR87vU10Gj4uRpi4NCR4h",
     token},
    {"Hugging Face token", R"(hf_[A-Za-z0-9]{30,})", "hf_FwHssxHnNbHO7QjPchUMZo3s6gGR76K6f2", token},
    {"Docker Hub token", R"(dckr_pat_[A-Za-z0-9_-]{20,})", "dckr_pat_x0GS4lVHhFdjDtYaQgeb9yD6XWi", token},
    {"SendGrid key", R"(SG\.[A-Za-z0-9_-]{16,}\.[A-Za-z0-9_-]{16,})",
     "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", token},
    // Three base64url parts; the header is JSON, so it opens with "eyJ".
    {"JSON Web Token", R"(eyJ[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]{2,}\.[A-Za-z0-9_-]*)",
     "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ6bGluZCJ9.3q2-7wXh0Yc9k1L5sS2aQ", token},
    // A private key's body printed line by line, without its BEGIN line
    // (the block as a whole is hidden by the scrubber).
    {"private key body line", R"((?m:^)(?:[^\n]*[ \t])?[A-Za-z0-9+/]{40,100}={0,2}[ \t]*\r?(?m:$))",
     "IRuYbdAxDvGj6RIo2LoXNo2tI9WQkeArSLesRW7G6Zis4aNxJn3+JvasxeX1sDnE", token, pemLine},
    {"Windows account id", R"(S-1-5-21(?:-[0-9]{1,10}){3,4})", "S-1-5-21-3623811015-3361044348-30300820-1013", hash},
}};

int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::span<const secretShape> secretShapes() { return shapes; }

bool basicAuthValue(std::string_view s) {
  if (s.size() < 8 || s.size() % 4 != 0) return false;
  std::size_t pad = 0;
  while (pad < 2 && s[s.size() - 1 - pad] == '=') ++pad;
  std::string text;
  unsigned bits = 0;
  int have = 0;
  for (std::size_t i = 0; i + pad < s.size(); ++i) {
    int d = base64Digit(s[i]);
    if (d < 0) return false;
    bits = (bits << 6) | static_cast<unsigned>(d);
    have += 6;
    if (have >= 8) {
      have -= 8;
      char c = static_cast<char>((bits >> have) & 0xFF);
      // Printable text without blanks: the first byte that is not ends it.
      if (c < 0x21 || c > 0x7E) return false;
      text += c;
    }
  }
  std::size_t colon = text.find(':');
  return colon != std::string::npos && colon > 0 && colon + 1 < text.size();
}

}  // namespace report
