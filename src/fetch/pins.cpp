// Reading the pins file.
#include "fetch/pins.h"

#include "base/json.h"

namespace fetch {
namespace {

namespace json = base::json;

// Stops at the first field of the wrong type, so `a` may be half filled on failure; the callers
// drop it with the error.
base::Status readAsset(const json::Value& v, const std::string& path, Asset& a) {
  if (!v.is_object()) return base::fail(path + ": want object, got " + json::typeName(v));
  // Joins the path to a message that starts with the key: "uv.assets.linux-amd64" and "size: want
  // ..." become "uv.assets.linux-amd64.size: want ...".
  auto at = [&](base::Status s) -> base::Status {
    if (s) return s;
    return base::fail(path + "." + s.error().message());
  };
  if (auto s = at(json::get(v, "url", a.url)); !s) return s;
  if (auto s = at(json::get(v, "sha256", a.sha256)); !s) return s;
  return at(json::get(v, "size", a.size));
}

// A missing tool, or one without assets, is no error: the map stays empty and a later lookup finds
// nothing.
base::Status readTool(const json::Value& doc, std::string_view key, Tool& t) {
  const json::Value* v = json::find(doc, key);
  if (!v) return {};
  std::string path(key);
  if (!v->is_object()) return base::fail(path + ": want object, got " + json::typeName(*v));
  if (auto s = json::get(*v, "version", t.version); !s) return base::fail(path + "." + s.error().message());
  const json::Value* assets = json::find(*v, "assets");
  if (!assets) return {};
  if (!assets->is_object()) return base::fail(path + ".assets: want object, got " + json::typeName(*assets));
  for (auto it = assets->begin(); it != assets->end(); ++it) {
    // A null asset gets no map entry, so a lookup misses it instead of finding one with an empty
    // address.
    if (it->is_null()) continue;
    Asset a;
    if (auto s = readAsset(*it, path + ".assets." + it.key(), a); !s) return s;
    t.assets[it.key()] = std::move(a);
  }
  return {};
}

base::Result<Pins> decode(std::string_view bytes) {
  auto doc = json::parse(bytes);
  if (!doc) return base::fail(doc.error());
  if (!doc->is_object()) return base::fail("want object, got " + json::typeName(*doc));
  Pins p;
  if (auto s = readTool(*doc, "uv", p.uv); !s) return base::fail(s.error());
  if (auto s = readTool(*doc, "mingit", p.mingit); !s) return base::fail(s.error());
  if (const json::Value* h = json::find(*doc, "homebrew_install"))
    if (auto s = readAsset(*h, "homebrew_install", p.homebrew_install); !s) return base::fail(s.error());
  return p;
}

}  // namespace

// Tests for the two unpinned values alone, not for the form of a digest.
bool Pinned(std::string_view sha256) { return !sha256.empty() && sha256 != placeholderDigest; }

// Messages from decode give only the place in the document; the file's name goes in front here,
// once.
base::Result<Pins> LoadPins(std::string_view bytes) {
  auto p = decode(bytes);
  if (!p) return base::failWrap("pins.json", p.error());
  return p;
}

}  // namespace fetch
