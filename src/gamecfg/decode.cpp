// Decoding a game config document into its record, leniently: keys match
// without regard to case, unknown keys are ignored, null counts as absent,
// and a type mismatch names the field by its path ("options[1].min: ...").
#include <fmt/format.h>

#include "base/json.h"
#include "gamecfg/gamecfg.h"

namespace gamecfg {
namespace {

namespace json = base::json;
using json::Value;

// Puts the field's path in front of a reader's "<key>: want ..." message.
base::Status at(const std::string& path, base::Status s) {
  // An empty path means a top-level field, whose message already starts with its full name.
  if (s || path.empty()) return s;
  return base::fail(path + "." + s.error().message());
}

// The object member `key`, or an error when it is there but not an object.
base::Result<const Value*> object(const Value& obj, std::string_view key, const std::string& path) {
  // Callers test the result twice: a failed Result is a wrong type, while a good Result holding
  // nullptr is an absent member. The pointer leads into `obj`, so the parsed document must outlive
  // it.
  const Value* v = json::find(obj, key);
  if (v && !v->is_object())
    return base::fail(fmt::format("{}{}: want object, got {}", path.empty() ? "" : path + ".", key,
                                  json::typeName(*v)));
  return v;
}

// The array member `key` (nullptr when absent), or an error when it is
// there but not an array.
base::Result<const Value*> array(const Value& obj, std::string_view key, const std::string& path) {
  const Value* v = json::find(obj, key);
  if (v && !v->is_array())
    return base::fail(fmt::format("{}{}: want array, got {}", path.empty() ? "" : path + ".", key,
                                  json::typeName(*v)));
  return v;
}

// Each element of an array member must be an object; `read` decodes one.
template <typename T, typename F>
base::Status list(const Value& obj, std::string_view key, std::vector<T>& out, F read) {
  auto a = array(obj, key, "");
  if (!a) return base::fail(a.error());
  if (!*a) return {};
  // Items gather in a local vector and reach `out` after the last one decodes, so a failure
  // halfway leaves `out` unchanged.
  std::vector<T> items;
  for (size_t i = 0; i < (*a)->size(); ++i) {
    const Value& e = (**a)[i];
    std::string path = fmt::format("{}[{}]", key, i);
    T item;
    // A null element becomes a default item instead of being dropped, so later items keep their
    // index: with [null, {...}] the second is still number 1 in the messages of Config::Validate.
    if (e.is_null()) {
      items.push_back(std::move(item));
      continue;
    }
    if (!e.is_object()) return base::fail(fmt::format("{}: want object, got {}", path, json::typeName(e)));
    if (auto s = read(e, path, item); !s) return s;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return {};
}

// An absent pin leaves `out` as it was and succeeds. An error can leave it partly filled;
// decodeConfig then gives up the whole Config.
base::Status readPin(const Value& obj, std::string_view key, Pin& out) {
  std::string path(key);
  auto o = object(obj, key, "");
  if (!o) return base::fail(o.error());
  if (!*o) return {};
  const Value& v = **o;
  if (auto s = at(path, json::get(v, "tag", out.tag)); !s) return s;
  if (auto s = at(path, json::get(v, "commit", out.commit)); !s) return s;
  return at(path, json::get(v, "url", out.url));
}

// Checks types alone. The rules for the address, digest, destination and hosts are in
// Config::Validate.
base::Status readFetch(const Value& v, const std::string& path, Fetch& f) {
  if (auto s = at(path, json::get(v, "name", f.name)); !s) return s;
  if (auto s = at(path, json::get(v, "url", f.url)); !s) return s;
  if (auto s = at(path, json::get(v, "sha256", f.sha256)); !s) return s;
  if (auto s = at(path, json::get(v, "size", f.size)); !s) return s;
  if (auto s = at(path, json::get(v, "dest", f.dest)); !s) return s;
  if (auto s = at(path, json::get(v, "unpack", f.unpack)); !s) return s;
  return at(path, json::get(v, "hosts", f.hosts));
}

// Stops at the first mismatch, so an option with two wrong types reports the one read earlier.
// Whether the fields suit the option's kind is left to Config::Validate.
base::Status readOption(const Value& v, const std::string& path, Option& o) {
  if (auto s = at(path, json::get(v, "key", o.key)); !s) return s;
  if (auto s = at(path, json::get(v, "label", o.label)); !s) return s;
  if (auto s = at(path, json::get(v, "hint", o.hint)); !s) return s;
  auto link = object(v, "hint_link", path);
  if (!link) return base::fail(link.error());
  // The link is set only when the member is there, since Config::Validate checks any link that is
  // set. An empty object {} therefore counts as a link without words and is refused there.
  if (*link) {
    Link l;
    if (auto s = at(path + ".hint_link", json::get(**link, "text", l.text)); !s) return s;
    if (auto s = at(path + ".hint_link", json::get(**link, "url", l.url)); !s) return s;
    o.hint_link = std::move(l);
  }
  if (auto s = at(path, json::get(v, "font_hint", o.font_hint)); !s) return s;
  if (auto s = at(path, json::get(v, "kind", o.kind)); !s) return s;
  if (auto s = at(path, json::get(v, "values", o.values)); !s) return s;
  // Kept as a raw JSON value with no type check, because the right type depends on `kind`.
  // Option::DefaultValue turns it into text and Config::Validate judges it.
  if (const Value* d = json::find(v, "default")) o.default_ = *d;
  if (auto s = at(path, json::get(v, "config", o.config)); !s) return s;
  if (auto s = at(path, json::get(v, "flag", o.flag)); !s) return s;
  if (auto s = at(path, json::get(v, "toml", o.toml)); !s) return s;
  if (auto s = at(path, json::get(v, "min", o.min)); !s) return s;
  if (auto s = at(path, json::get(v, "max", o.max)); !s) return s;
  if (auto s = at(path, json::get(v, "step", o.step)); !s) return s;
  return at(path, json::get(v, "labels", o.labels));
}

base::Status readCredit(const Value& v, const std::string& path, Credit& c) {
  if (auto s = at(path, json::get(v, "name", c.name)); !s) return s;
  if (auto s = at(path, json::get(v, "role", c.role)); !s) return s;
  if (auto s = at(path, json::get(v, "license", c.license)); !s) return s;
  return at(path, json::get(v, "url", c.url));
}

base::Status readOmitted(const Value& v, const std::string& path, Omitted& m) {
  if (auto s = at(path, json::get(v, "key", m.key)); !s) return s;
  if (auto s = at(path, json::get(v, "config", m.config)); !s) return s;
  return at(path, json::get(v, "why", m.why));
}

}  // namespace

// Decodes without validating; the caller adds the "wizard config: " prefix.
base::Result<Config> decodeConfig(std::string_view bytes) {
  // `v` and the pointers found through it lead into this parsed document, so it has to live until
  // the last field is read.
  auto doc = json::parse(bytes);
  if (!doc) return base::fail(doc.error());
  const Value& v = *doc;
  if (!v.is_object()) return base::fail("want object, got " + json::typeName(v));
  Config c;
  // The number is compared in Config::Validate, after the whole document has decoded, so a wrong
  // type anywhere is reported before an unknown schema number.
  if (auto s = json::get(v, "schema", c.schema); !s) return base::fail(s.error());

  auto game = object(v, "game", "");
  if (!game) return base::fail(game.error());
  if (*game) {
    const Value& g = **game;
    // The first row spells out std::pair to give the loop its element type; the braced rows
    // convert to that type, so one row has to keep the spelling.
    for (auto [k, out] : {std::pair{"name", &c.game.name}, {"slug", &c.game.slug}, {"app", &c.game.app},
                          {"product", &c.game.product}})
      if (auto s = at("game", json::get(g, k, *out)); !s) return base::fail(s.error());
  }
  auto rel = object(v, "release", "");
  if (!rel) return base::fail(rel.error());
  if (*rel) {
    const Value& r = **rel;
    for (auto [k, out] : {std::pair{"repo", &c.release.repo}, {"tag", &c.release.tag},
                          {"commit", &c.release.commit}})
      if (auto s = at("release", json::get(r, k, *out)); !s) return base::fail(s.error());
    // Read outside the loop because the table's pointers are to strings and this field is a flag.
    if (auto s = at("release", json::get(r, "dev", c.release.dev)); !s) return base::fail(s.error());
  }
  if (auto s = readPin(v, "cli", c.cli); !s) return base::fail(s.error());
  if (auto s = readPin(v, "toolkit", c.toolkit); !s) return base::fail(s.error());
  if (auto s = json::get(v, "targets", c.targets); !s) return base::fail(s.error());
  if (auto s = json::get(v, "data", c.data); !s) return base::fail(s.error());
  if (auto s = list(v, "fetch", c.fetch, readFetch); !s) return base::fail(s.error());
  if (auto s = list(v, "options", c.options, readOption); !s) return base::fail(s.error());
  if (auto s = list(v, "omitted", c.omitted, readOmitted); !s) return base::fail(s.error());
  if (auto s = json::get(v, "reads_config", c.reads_config); !s) return base::fail(s.error());
  // Absent and empty mean different things: without the member `c.credits` stays unset and
  // Config::CreditList falls back to the default credits, while [] sets an empty list. list()
  // reports both the same way, so presence is tested first.
  auto credits = array(v, "credits", "");
  if (!credits) return base::fail(credits.error());
  if (*credits) {
    std::vector<Credit> list_;
    if (auto s = list(v, "credits", list_, readCredit); !s) return base::fail(s.error());
    c.credits = std::move(list_);
  }
  if (auto s = json::get(v, "private", c.private_); !s) return base::fail(s.error());
  return c;
}

}  // namespace gamecfg
