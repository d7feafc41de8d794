// Lenient JSON reading and the one way JSON is written.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace base::json {

using Value = nlohmann::json;

/// The member `key` of an object: the exact key first, else the first key
/// equal to it without regard to ASCII case. A JSON null counts as absent,
/// and so does any member of a value that is not an object.
[[nodiscard]] const Value* find(const Value& obj, std::string_view key);

/// Typed reads of one member. An absent member leaves `out` unchanged and
/// succeeds; a member of the wrong type fails with
/// "<key>: want <type>, got <type>".
///
///   std::string name; bool dev = false;
///   if (auto s = json::get(doc, "name", name); !s) return s;
Status get(const Value& obj, std::string_view key, std::string& out);
Status get(const Value& obj, std::string_view key, bool& out);
Status get(const Value& obj, std::string_view key, int& out);
Status get(const Value& obj, std::string_view key, int64_t& out);
Status get(const Value& obj, std::string_view key, double& out);
Status get(const Value& obj, std::string_view key, std::vector<std::string>& out);
Status get(const Value& obj, std::string_view key, std::map<std::string, std::string>& out);
/// The same typed reads on a value itself (elements of lists); `what` names
/// the value in an error.
Status as(const Value& v, std::string_view what, std::string& out);
Status as(const Value& v, std::string_view what, bool& out);
Status as(const Value& v, std::string_view what, int& out);
Status as(const Value& v, std::string_view what, int64_t& out);
Status as(const Value& v, std::string_view what, double& out);

/// Present-or-not reads (string, bool, int, int64, double): `out` is set only
/// when the member is there, so an absent member stays told apart from zero.
template <typename T>
Status get(const Value& obj, std::string_view key, std::optional<T>& out) {
  const Value* v = find(obj, key);
  if (!v) return {};
  T value{};
  if (auto st = as(*v, key, value); !st) return st;
  out = std::move(value);
  return {};
}

/// "string", "number", "object", ... for error texts.
[[nodiscard]] std::string typeName(const Value& v);

/// A whole document; trailing text other than white space is an error.
[[nodiscard]] Result<Value> parse(std::string_view text);
/// One value from the stream; whatever follows it is left unread.
[[nodiscard]] Result<Value> parseOne(std::istream& in);
/// One value from the text's start; whatever follows it is ignored.
[[nodiscard]] Result<Value> parseFirst(std::string_view text);

/// Two-space indentation and a final newline; invalid UTF-8 is replaced.
[[nodiscard]] std::string write(const Value& v);

}  // namespace base::json
