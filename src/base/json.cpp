// Lenient JSON reading and the one way JSON is written.
#include "base/json.h"

#include <limits>
#include <sstream>

#include "base/text.h"

namespace base::json {
namespace {

// For example "port: want integer, got string".
Error mismatch(std::string_view key, std::string_view want, const Value& got) {
  return Error(std::string(key) + ": want " + std::string(want) + ", got " + typeName(got));
}

// The shared part of the scalar reads: it finds the member, treats an absent or null one as
// success with `out` untouched, and leaves the type check to `read`. The callers pass lambdas
// because `as` is overloaded and its bare name can't be deduced as `F`.
template <typename T, typename F>
Status getWith(const Value& obj, std::string_view key, T& out, F read) {
  const Value* v = find(obj, key);
  if (!v) return {};
  return read(*v, key, out);
}

}  // namespace

std::string typeName(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::boolean: return "bool";
    case Value::value_t::string: return "string";
    case Value::value_t::array: return "array";
    case Value::value_t::object: return "object";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return "number";
    default: return "value";
  }
}

// The returned pointer refers into `obj`, so it is good only while `obj` lives and that member
// stays in place.
const Value* find(const Value& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  // An exact key decides even when it is null: in {"Name": "a", "name": null} a search for "name"
  // gives nullptr and doesn't fall back to "Name".
  if (it != obj.end()) return it->is_null() ? nullptr : &*it;
  // Members are visited in the library's sorted key order, not the document's order, so "NAME" is
  // met before "Name".
  for (auto i = obj.begin(); i != obj.end(); ++i)
    if (equalFoldASCII(i.key(), key)) return i->is_null() ? nullptr : &*i;
  return nullptr;
}

Status as(const Value& v, std::string_view what, std::string& out) {
  if (!v.is_string()) return fail(mismatch(what, "string", v));
  out = v.get<std::string>();
  return {};
}
Status as(const Value& v, std::string_view what, bool& out) {
  if (!v.is_boolean()) return fail(mismatch(what, "bool", v));
  out = v.get<bool>();
  return {};
}
// Accepts only numbers the parser stored as integers. One written as 3.0 is refused with "want
// integer, got 3.0" and is not rounded.
Status as(const Value& v, std::string_view what, int64_t& out) {
  if (v.is_number_integer()) {
    // The parser stores non-negative integers as unsigned, so a value from 9223372036854775808 up
    // would turn negative in the conversion below.
    if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
      return fail(std::string(what) + ": number out of range");
    out = v.get<int64_t>();
    return {};
  }
  if (v.is_number_float()) return fail(std::string(what) + ": want integer, got " + v.dump());
  return fail(mismatch(what, "integer", v));
}
// Reads through the 64-bit version first, then narrows. With a 32-bit int, 3000000000 passes the
// first step and is refused by the range check.
Status as(const Value& v, std::string_view what, int& out) {
  int64_t n = 0;
  if (auto s = as(v, what, n); !s) return s;
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
    return fail(std::string(what) + ": number out of range");
  out = static_cast<int>(n);
  return {};
}
Status as(const Value& v, std::string_view what, double& out) {
  if (!v.is_number()) return fail(mismatch(what, "number", v));
  out = v.get<double>();
  return {};
}

Status get(const Value& obj, std::string_view key, std::string& out) {
  return getWith(obj, key, out, [](const Value& v, std::string_view k, std::string& o) { return as(v, k, o); });
}
Status get(const Value& obj, std::string_view key, bool& out) {
  return getWith(obj, key, out, [](const Value& v, std::string_view k, bool& o) { return as(v, k, o); });
}
Status get(const Value& obj, std::string_view key, int& out) {
  return getWith(obj, key, out, [](const Value& v, std::string_view k, int& o) { return as(v, k, o); });
}
Status get(const Value& obj, std::string_view key, int64_t& out) {
  return getWith(obj, key, out, [](const Value& v, std::string_view k, int64_t& o) { return as(v, k, o); });
}
Status get(const Value& obj, std::string_view key, double& out) {
  return getWith(obj, key, out, [](const Value& v, std::string_view k, double& o) { return as(v, k, o); });
}
// The items are gathered in a local list and moved to `out` only at the end, so a bad element
// leaves `out` as it was. An empty array does replace it with an empty list.
Status get(const Value& obj, std::string_view key, std::vector<std::string>& out) {
  const Value* v = find(obj, key);
  if (!v) return {};
  if (!v->is_array()) return fail(mismatch(key, "array", *v));
  std::vector<std::string> items;
  for (size_t i = 0; i < v->size(); ++i) {
    std::string s;
    // The position becomes part of the name, as in "tags[1]: want string, got null"; a null
    // element is an error here.
    if (auto st = as((*v)[i], std::string(key) + "[" + std::to_string(i) + "]", s); !st) return st;
    items.push_back(std::move(s));
  }
  out = std::move(items);
  return {};
}
Status get(const Value& obj, std::string_view key, std::map<std::string, std::string>& out) {
  const Value* v = find(obj, key);
  if (!v) return {};
  if (!v->is_object()) return fail(mismatch(key, "object", *v));
  std::map<std::string, std::string> items;
  for (auto it = v->begin(); it != v->end(); ++it) {
    // A null member is skipped, in line with `find` treating null as absent.
    if (it->is_null()) continue;
    std::string s;
    // An error names the member with its parent, as in "env.PATH: want string, got number".
    if (auto st = as(*it, std::string(key) + "." + it.key(), s); !st) return st;
    items[it.key()] = std::move(s);
  }
  out = std::move(items);
  return {};
}
// The JSON library reports bad input by throwing; the exception is turned into an error here so
// that callers only deal with `Result`.
Result<Value> parse(std::string_view text) {
  try {
    return Value::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

Result<Value> parseOne(std::istream& in) {
  try {
    Value v;
    in >> v;
    return v;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

Result<Value> parseFirst(std::string_view text) {
  std::istringstream in{std::string(text)};
  return parseOne(in);
}

std::string write(const Value& v) {
  return v.dump(2, ' ', false, Value::error_handler_t::replace) + "\n";
}

}  // namespace base::json
