// Which settings hold a secret, and where their values lie.
#include <gtest/gtest.h>

#include "base/credentials.h"

namespace {

TEST(SecretValues, KeysThatNameASecret) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      // A secret word ending a part, however the parts are joined.
      {"PGPASSWORD=pw1 MYSQL_PWD=x", "PGPASSWORD=*** MYSQL_PWD=***"},
      {"AWS_SECRET_ACCESS_KEY=a/b+c", "AWS_SECRET_ACCESS_KEY=***"},
      {"//registry.npmjs.org/:_authToken=t1", "//registry.npmjs.org/:_authToken=***"},
      {"apiKey: k1, X-Api-Key: k2", "apiKey: ***, X-Api-Key: ***"},
      {"JSESSIONID=s1; sid=s2", "JSESSIONID=***; sid=s2"},
      {"?sv=2022&sig=Xc8BTHxZ1%2FtNXq%2BlLeU9rk3Yd5CZbbX0%3D&se=1", "?sv=2022&sig=***&se=1"},
      {"password => 'p w', secret := v", "password => '***', secret := ***"},
      // A flag's next argument, unless it is another flag.
      {"mysql --password pw -h db", "mysql --password *** -h db"},
      {"openssl rsa -passin pass:pw", "openssl rsa -passin pass:***"},
      {"docker login --password-stdin --username bob", "docker login --password-stdin --username bob"},
      // A value that holds the next key: both are hidden.
      {"api_key= --password pw", "api_key= *** ***"},
      // A cookie header's values to the end of the line or the quote.
      {"-H 'Cookie: a=1; b=2' -v", "-H 'Cookie: ***' -v"},
      // Not a secret: short words inside words, plurals, verdicts, switches.
      {"monkey=1 author: Ann hotkey=F1 keys=3 tokens=5 passes=2", "monkey=1 author: Ann hotkey=F1 keys=3 tokens=5 passes=2"},
      {"PASS: test_auth", "PASS: test_auth"},
      {"-DUSE_AUTH=ON -DWITH_TOKEN_CACHE=0 token=", "-DUSE_AUTH=ON -DWITH_TOKEN_CACHE=0 token="},
      {"the token is bad", "the token is bad"},
      {"\"auth\": {\"user\": 1}", "\"auth\": {\"user\": 1}"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::hideSecretValues(c.in, "***"), c.want) << c.in;
}

TEST(SecretValues, RangesInsideQuotes) {
  const std::string text = R"({"auth_token": "a\"b", 'secret': 'c'})";
  auto v = base::secretValues(text);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(text.substr(v[0].begin, v[0].end - v[0].begin), R"(a\"b)");
  EXPECT_EQ(text.substr(v[1].begin, v[1].end - v[1].begin), "c");
}

// The text as the report shows it: an account's name as <user>, a secret as ***.
std::string shown(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  for (const base::valueRange& v : base::secretValues(text)) {
    out.append(text.substr(at, v.begin - at));
    out += v.login ? "<user>" : "***";
    at = v.end;
  }
  out.append(text.substr(at));
  return out;
}

struct Case {
  std::string in, want;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(shown(c.in), c.want) << c.in;
}

// A word with an everyday meaning names a secret with a qualifier, or
// alone when its value looks made by a machine; keyboard keys, option
// keys, tool settings and counts stay.
TEST(SecretValues, EverydayWordsNeedAQualifierOrASecretsShape) {
  check({
      // Ordinary text that the report exists to show.
      {"Pressing key: F5", "Pressing key: F5"},
      {"input: key=Escape action=back", "input: key=Escape action=back"},
      {"key=Ctrl+Shift+S key=ToggleFullscreenAction", "key=Ctrl+Shift+S key=ToggleFullscreenAction"},
      {"key_bindings=wasd hotkey=F1", "key_bindings=wasd hotkey=F1"},
      {R"({"key": "hud", "type": "choice", "default": "off"})",
       R"({"key": "hud", "type": "choice", "default": "off"})"},
      {"credential.helper=manager", "credential.helper=manager"},
      {"SSH_AUTH_SOCK=/run/user/1000/ssh-agent.socket", "SSH_AUTH_SOCK=/run/user/1000/ssh-agent.socket"},
      {"Cache restored from key: Linux-uv-py3.12-v2026.11.3", "Cache restored from key: Linux-uv-py3.12-v2026.11.3"},
      {"Signature=adhoc", "Signature=adhoc"},
      {"Culture=neutral, PublicKeyToken=cc7b13ffcd2ddd51", "Culture=neutral, PublicKeyToken=cc7b13ffcd2ddd51"},
      {"token=5 max_token=4096 error: unexpected token: '}'", "token=5 max_token=4096 error: unexpected token: '}'"},
      {"XDG_SESSION_TYPE=wayland XDG_SESSION_ID=3 sid=s2", "XDG_SESSION_TYPE=wayland XDG_SESSION_ID=3 sid=s2"},
      {"KeyError: 'scale' tokenize.TokenError: (", "KeyError: 'scale' tokenize.TokenError: ("},
      // Alone, a value made by a machine: hex, mixed letters and digits, base64.
      {"key=cc7b13ffcd2ddd51 token=tkNBM5FbfjrLnjcs", "key=*** token=***"},
      {"\"signature\": \"MEUCIQDx3k9vPq2LzB1wYh8r\"", "\"signature\": \"***\""},
      {"session=QWxhZGRpbjpPcGVuU2VzYW1l", "session=***"},
      // With a qualifier, any value.
      {"STEAM_API_KEY=k1 AccountKey=k2 authKey=k3", "STEAM_API_KEY=*** AccountKey=*** authKey=***"},
      {"GITHUB_TOKEN=t1 CI_JOB_TOKEN=t2 mytoken=t3", "GITHUB_TOKEN=*** CI_JOB_TOKEN=*** mytoken=***"},
      {"session_id=s1 basic_auth=bob:pw", "session_id=*** basic_auth=***"},
  });
  // Where no keyboard key or option is printed, a word alone names a secret.
  EXPECT_EQ(base::hideSecretValues("token=Kx9q key=F5 tokens=5", "***", base::everydayWords::secret),
            "token=*** key=*** tokens=5");
}

// Password, pwd, secret, passphrase and the like hide any value; the
// shell's PWD is the folder it works in.
TEST(SecretValues, WordsThatHideAnyValue) {
  check({
      {"password=a passphrase=b DB_PASSWD=c", "password=*** passphrase=*** DB_PASSWD=***"},
      {"secret: s client_secret=cs", "secret: *** client_secret=***"},
      {"PWD=hunter2 Pwd=x", "PWD=*** Pwd=***"},
      {"PWD=/opt/build/glidex OLDPWD=C:\\build", "PWD=/opt/build/glidex OLDPWD=C:\\build"},
      // A reference to a secret kept elsewhere is no secret; a password may start with "$".
      {"api-key: ${{ secrets.STEAM_API_KEY }} --password $DB_PASSWORD",
       "api-key: ${{ secrets.STEAM_API_KEY }} --password $DB_PASSWORD"},
      {"password=%DB_PASSWORD% Password=$env:DB_PASSWORD", "password=%DB_PASSWORD% Password=$env:DB_PASSWORD"},
      {"password=$uper5ecret", "password=***"},
  });
}

// A value holding "#", "&" or ";" is hidden to its real end: the end of a
// quoted string, the next blank, or the next setting of a query or a
// connection string.
TEST(SecretValues, ValuesRunToTheirRealEnd) {
  check({
      {"password=a#b&c;d next", "password=*** next"},
      {"GET /login?password=a#b&c&user=1", "GET /login?password=***&user=1"},
      {"Password=p;w;Server=db", "Password=***;Server=db"},
      {"Password=p;w; Server=db", "Password=***; Server=db"},
      {R"({"auth_token": "a;b#c&d", "n": 1})", R"({"auth_token": "***", "n": 1})"},
      {"(password=x) {password=y, user=z}", "(password=***) {password=***, user=z}"},
  });
}

// An authorization header of any scheme: all after the scheme's word.
TEST(SecretValues, AuthorizationOfAnyScheme) {
  check({
      {"Authorization: Bearer abc", "Authorization: Bearer ***"},
      {"Proxy-Authorization: Basic Ym9iOkh1bnRlcjI=", "Proxy-Authorization: Basic ***"},
      {"Authorization: SharedKey glidexstore:ctzMq410TV3wS7upTBcunJTDL=", "Authorization: SharedKey ***"},
      {"Authorization: AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20241102/us-east-1/s3/aws4_request, "
       "SignedHeaders=host;x-amz-date, Signature=fe5f80f77d5f",
       "Authorization: AWS4-HMAC-SHA256 ***"},
      {R"(Authorization: Digest username="ci", nonce="dcd98b71", response="6629fae4")", "Authorization: Digest ***"},
      {"curl -H 'Authorization: token s3' -H 'Accept: x'", "curl -H 'Authorization: token ***' -H 'Accept: x'"},
      {"{'Authorization': 'Bearer s3', 'Accept': 'x'}", "{'Authorization': 'Bearer ***', 'Accept': 'x'}"},
      {"map[Authorization:[Bearer s3] Accept:[*/*]]", "map[Authorization:[Bearer ***] Accept:[*/*]]"},
      {"Authorization: s3", "Authorization: ***"},
  });
}

// Connection strings: the password, and the account's name.
TEST(SecretValues, ConnectionStrings) {
  check({
      {"Server=db;Database=glidex;User ID=sa;Password=p@ss;word;Encrypt=true",
       "Server=db;Database=glidex;User ID=<user>;Password=***;Encrypt=true"},
      {"Driver={ODBC Driver 18};Server=db;UID=ci;PWD={a;b}}c};Encrypt=yes",
       "Driver={ODBC Driver 18};Server=db;UID=<user>;PWD={***};Encrypt=yes"},
      {"Data Source=db; User Id=ci; Pwd=pw1", "Data Source=db; User Id=<user>; Pwd=***"},
      {"Host=db;Username=ci;Password=pw#1", "Host=db;Username=<user>;Password=***"},
      {"host=db port=5432 user=ci password=pw1", "host=db port=5432 user=ci password=***"},
      {"uid=1000(builder) gid=1000", "uid=1000(builder) gid=1000"},
  });
}

// Secrets in the other layouts tools print them in.
TEST(SecretValues, MoreLayouts) {
  check({
      {"machine github.com login bob password pw1", "machine github.com login <user> password ***"},
      {"default login bob password pw1 account a1", "default login <user> password *** account ***"},
      {"machine learning models for password hints", "machine learning models for password hints"},
      {"default password must be changed", "default password must be changed"},
      {"password: |\n  line one\n  line two\nnext: 1", "password: |\n  ***\n  ***\nnext: 1"},
      {"  - password: >-\n      folded\n    user: x", "  - password: >-\n      ***\n    user: x"},
      {R"("password": ["p1", "p 2"], "n": 1)", R"("password": ["***", "***"], "n": 1)"},
      {"map[Password:[hunter2] User:[bob]]", "map[Password:[***] User:[bob]]"},
      {R"({"name": "DB_PASSWORD", "value": "pw1"}, {"name": "DB_HOST", "value": "db"})",
       R"({"name": "DB_PASSWORD", "value": "***"}, {"name": "DB_HOST", "value": "db"})"},
      {R"({"value": "pw1", "name": "DB_PASSWORD"})", R"({"value": "***", "name": "DB_PASSWORD"})"},
      {"- name: DB_PASSWORD\n  value: pw1\n- name: DB_HOST\n  value: db",
       "- name: DB_PASSWORD\n  value: ***\n- name: DB_HOST\n  value: db"},
      {R"(<add key="ClearTextPassword" value="pw1" />)", R"(<add key="ClearTextPassword" value="***" />)"},
      {R"(-Password (ConvertTo-SecureString "pw1" -AsPlainText -Force))", "-Password (***)"},
      {"curl -fsSu bob:pw1 https://h.test", "curl -fsSu <user>:*** https://h.test"},
      {"curl --user=bob https://h.test; python -u x.py", "curl --user=<user> https://h.test; python -u x.py"},
      {"steamcmd +login bobsteam pw1 X7K2Q +app_update 2357570 +quit",
       "steamcmd +login <user> *** *** +app_update 2357570 +quit"},
      {"steamcmd +login anonymous +quit", "steamcmd +login anonymous +quit"},
  });
}

}  // namespace
