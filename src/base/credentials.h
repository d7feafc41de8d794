// Credentials out of every text that names an address: errors and log lines
// go through here before anyone sees them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

/// The text with the user-information part of every address in it
/// ("scheme://user:secret@host" shows as "scheme://***@host") and every
/// credential of the proxy variables (HTTPS_PROXY, https_proxy, HTTP_PROXY,
/// http_proxy, ALL_PROXY, all_proxy), wherever it stands, replaced by "***".
///
///   return base::fail(fmt::format("{}: HTTP {}", base::redactCredentials(url), status));
[[nodiscard]] std::string redactCredentials(std::string_view text);

/// Where a setting's value lies in a text: bytes [begin, end).
struct valueRange {
  std::size_t begin, end;
  bool login = false;  ///< the value is an account's name, not its secret
};

/// How a key made of a word with an everyday meaning alone ("token",
/// "key", "auth") is read: in build output it names a secret only when its
/// value looks like one ("key=F5" is a keyboard key); in the lines of a
/// program that prints no such settings but its own token, always.
enum class everydayWords { byShape, secret };

/// The values of every setting in `text` that hold a secret, in the order
/// they stand, values that overlap as one.
///
/// A key names a secret by a word that hides any value, wherever it ends
/// a part of the key, however the parts are joined ("PGPASSWORD",
/// "MYSQL_PWD", "client_secret", "JSESSIONID"; "pass" as a part of its
/// own). A word with an everyday meaning (key, token, auth, credential,
/// signature, sig, sid, session) names one only as the key's last part with
/// a qualifier ("api_key", "AWS_SECRET_ACCESS_KEY", "_authToken", any for a
/// token: "GITHUB_TOKEN"), or alone when the value looks made by a machine
/// (a run of 16 or more letters and digits that does not read as words:
/// "key=cc7b13ffcd2ddd51", not "key=ToggleFullscreen"); "public" makes none
/// ("PublicKeyToken"), and "key_bindings", "credential.helper" and
/// "tokens" name none. The shell's PWD is a folder, not a password.
///
/// The value follows ":", "=", "=>" or ":=" (blanks around them, a JSON
/// key's closing quote before them), or blanks after a flag ("--password
/// v"). It is a quoted string (the range inside the quotes), each value of
/// a list, an expression in brackets, the lines of a YAML block scalar, a
/// placeholder such as "<token>", or a run up to the next blank or quote
/// that takes in "#", "&" and ";" up to the next setting's "key=". An
/// authorization header's value is all after its scheme's word ("Bearer",
/// "AWS4-HMAC-SHA256"), a cookie header's the rest of the line. Values that
/// tell nothing (true, off, none, 0, 1, …) and references to a value kept
/// elsewhere ("${{ secrets.X }}", "$TOKEN", "%TOKEN%") are not taken.
///
/// Also found: the value field beside a name field that names a secret
/// ({"name": "DB_PASSWORD", "value": "…"}, in YAML too), a connection
/// string's "User ID=", curl's "-u user:password", steamcmd's "+login user
/// password" and a netrc entry's login and password; an account's name is
/// marked `login`.
///
///   auto v = secretValues("PGPASSWORD=s3 ok");   // {{11, 13}}
[[nodiscard]] std::vector<valueRange> secretValues(std::string_view text,
                                                   everydayWords alone = everydayWords::byShape);

/// The text with every value that secretValues finds replaced by `mask`.
///
///   hideSecretValues("GITHUB_TOKEN=ghp_x ok", "***") == "GITHUB_TOKEN=*** ok"
[[nodiscard]] std::string hideSecretValues(std::string_view text, std::string_view mask,
                                           everydayWords alone = everydayWords::byShape);

}  // namespace base
