// Secrets and ids told by their shape alone, with no key in front: the
// well-known token forms, JSON Web Tokens, private keys and Windows
// account ids.
#pragma once

#include <span>
#include <string_view>

namespace report {

/// One kind of value the report hides wherever it stands, and a made-up
/// value of that shape, which the tests hide with that row alone.
///
///   for (const secretShape& s : secretShapes()) RE2::FullMatch(s.example, s.pattern);
struct secretShape {
  std::string_view what;     ///< the kind of value, in words
  std::string_view pattern;  ///< RE2 syntax without capturing groups
  std::string_view example;  ///< a value of that shape, made up
  std::string_view with;     ///< "<token>" for secrets, "<hash>" for ids
  /// Where the value lies in what the pattern found, empty when it is no
  /// such value after all; none when it is all of it.
  std::string_view (*valueIn)(std::string_view found) = nullptr;
};

/// Every shape, in the order they are tried at one place in a text.
[[nodiscard]] std::span<const secretShape> secretShapes();

/// Whether `s` is base64 of "name:password", as a registry's or a proxy's
/// "auth" value is (at least 8 characters, printable text with a colon
/// between two non-empty parts and no blank).
[[nodiscard]] bool basicAuthValue(std::string_view s);

}  // namespace report
