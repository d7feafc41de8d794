// The spellings a private value reaches a log in, for the tests and the
// fuzz target that plant such values in build lines.
#pragma once

#include <fmt/format.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace planting {

/// How a value is spelt.
enum class spelling { plain, percent, percentSmall, percentPlus, json, pythonBytes, doubled };
/// Every spelling.
inline constexpr spelling allSpellings[] = {spelling::plain, spelling::percent,     spelling::percentSmall, spelling::percentPlus,
                                  spelling::json,  spelling::pythonBytes, spelling::doubled};

/// The value spelt: percent-encoded (capital or small hex digits, "+" for a
/// blank), as Python's json module writes it (ASCII only), as Python's bytes
/// repr, or with its backslashes doubled.
inline std::string spell(std::string_view v, spelling how) {
  std::string out;
  const bool small = how == spelling::percentSmall;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto c = static_cast<unsigned char>(v[i]);
    switch (how) {
      case spelling::plain:
        out += static_cast<char>(c);
        break;
      case spelling::percent:
      case spelling::percentSmall:
      case spelling::percentPlus:
        if ((c < 0x80 && std::isalnum(c)) || c == '-' || c == '_' || c == '.' || c == '~')
          out += static_cast<char>(c);
        else if (c == ' ' && how == spelling::percentPlus)
          out += '+';
        else
          out += small ? fmt::format("%{:02x}", c) : fmt::format("%{:02X}", c);
        break;
      case spelling::json:
        // As Python's json module writes it: ASCII only, "\" and quotes escaped.
        if (c >= 0x80) {
          std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
          std::uint32_t cp = c & (0x7F >> n);
          for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(v[i + k]) & 0x3F);
          i += n - 1;
          if (cp >= 0x10000)
            out += fmt::format("\\u{:04x}\\u{:04x}", 0xD800 + ((cp - 0x10000) >> 10), 0xDC00 + ((cp - 0x10000) & 0x3FF));
          else
            out += fmt::format("\\u{:04x}", cp);
        } else if (c == '\\' || c == '"') {
          out += '\\';
          out += static_cast<char>(c);
        } else {
          out += static_cast<char>(c);
        }
        break;
      case spelling::pythonBytes:
        if (c >= 0x80)
          out += fmt::format("\\x{:02x}", c);
        else if (c == '\\' || c == '\'')
          out += '\\', out += static_cast<char>(c);
        else
          out += static_cast<char>(c);
        break;
      case spelling::doubled:
        out += c == '\\' ? std::string("\\\\") : std::string(1, static_cast<char>(c));
        break;
    }
  }
  return out;
}

/// A spelt value as a tool would print it: in a query, a JSON string, a
/// Python bytes literal.
inline std::string printed(const std::string& spelt, spelling how) {
  switch (how) {
    case spelling::percent:
    case spelling::percentSmall:
    case spelling::percentPlus:
      return "GET /open?q=" + spelt + "&v=2";
    case spelling::json:
      return "{\"msg\": \"" + spelt + "\", \"n\": 3}";
    case spelling::pythonBytes:
      return "b'" + spelt + "'";
    default:
      return spelt;
  }
}

}  // namespace planting

namespace planting {

/// A layout a secret stands in as a tool prints it, and what the report
/// makes of it: "$S" marks the secret (hidden as "<token>"), "$U" an
/// account's name (hidden as "<user>").
struct layout {
  std::string_view kind, text, want;
};

/// The layouts of secrets found by their key, one row per spelling a tool
/// prints. A secret may hold "#", "&" or ";": the report hides it to its end.
inline constexpr layout secretLayouts[] = {
    {"authorization", "Authorization: Bearer $S", "Authorization: Bearer <token>"},
    {"authorization", "Proxy-Authorization: Basic $S", "Proxy-Authorization: Basic <token>"},
    {"authorization", "Authorization: SharedKey glidexstore:$S", "Authorization: SharedKey <token>"},
    {"authorization",
     "Authorization: AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20241102/us-east-1/s3/aws4_request, "
     "SignedHeaders=host;x-amz-date, Signature=$S",
     "Authorization: AWS4-HMAC-SHA256 <token>"},
    {"authorization", R"(Authorization: Digest username="ci", realm="builds", nonce="$S", response="$S")",
     "Authorization: Digest <token>"},
    {"authorization", "curl -H 'Authorization: token $S' https://api.example.com/repos",
     "curl -H 'Authorization: token <token>' https://api.example.com/repos"},
    {"authorization", "{'Authorization': 'Bearer $S', 'Accept': 'application/json'}",
     "{'Authorization': 'Bearer <token>', 'Accept': 'application/json'}"},
    {"authorization", "map[Accept:[*/*] Authorization:[Bearer $S]]", "map[Accept:[*/*] Authorization:[Bearer <token>]]"},
    {"connection string", "Server=db.internal;Database=glidex;User ID=$U;Password=$S;Encrypt=true",
     "Server=db.internal;Database=glidex;User ID=<user>;Password=<token>;Encrypt=true"},
    {"connection string", "Driver={ODBC Driver 18 for SQL Server};Server=db;UID=$U;PWD={$S};Encrypt=yes",
     "Driver={ODBC Driver 18 for SQL Server};Server=db;UID=<user>;PWD={<token>};Encrypt=yes"},
    {"connection string", "Data Source=db; Initial Catalog=glidex; User Id=$U; Pwd=$S",
     "Data Source=db; Initial Catalog=glidex; User Id=<user>; Pwd=<token>"},
    {"connection string", "host=db port=5432 dbname=glidex user=ci password=$S sslmode=require",
     "host=db port=5432 dbname=glidex user=ci password=<token> sslmode=require"},
    {"query", "GET /login?user=ci&password=$S&next=1 HTTP/1.1", "GET /login?user=ci&password=<token>&next=1 HTTP/1.1"},
    {"keyed", "PGPASSWORD=$S MYSQL_PWD=$S psql -h db", "PGPASSWORD=<token> MYSQL_PWD=<token> psql -h db"},
    {"keyed", "GITHUB_TOKEN=$S STEAM_API_KEY=$S uv run qln", "GITHUB_TOKEN=<token> STEAM_API_KEY=<token> uv run qln"},
    {"netrc", "machine github.com login $U password $S", "machine github.com login <user> password <token>"},
    {"YAML block", "password: |\n  $S\nnext: 1", "password: |\n  <token>\nnext: 1"},
    {"list", R"({"password": ["$S"], "n": 1})", R"({"password": ["<token>"], "n": 1})"},
    {"list", "map[Password:[$S] User:[ci]]", "map[Password:[<token>] User:[ci]]"},
    {"name and value", R"({"name": "DB_PASSWORD", "value": "$S"})", R"({"name": "DB_PASSWORD", "value": "<token>"})"},
    {"name and value", "- name: DB_PASSWORD\n  value: $S", "- name: DB_PASSWORD\n  value: <token>"},
    {"name and value", R"(<add key="ClearTextPassword" value="$S" />)",
     R"(<add key="ClearTextPassword" value="<token>" />)"},
    {"expression", R"(Connect-Server -Password (ConvertTo-SecureString "$S" -AsPlainText -Force))",
     "Connect-Server -Password (<token>)"},
    {"curl", "curl -fsSu $U:$S https://h.test/api", "curl -fsSu <user>:<token> https://h.test/api"},
    {"steamcmd", "steamcmd +login $U $S +app_update 2357570 validate +quit",
     "steamcmd +login <user> <token> +app_update 2357570 validate +quit"},
};

/// The text with "$S" and "$U" filled in.
inline std::string filled(std::string_view text, std::string_view secret, std::string_view user) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == 'S' || text[i + 1] == 'U')) {
      out += text[i + 1] == 'S' ? secret : user;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace planting
