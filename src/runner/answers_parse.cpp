// Readers of the build command line's JSON answers.
#include <fmt/format.h>

#include <set>

#include "base/json.h"
#include "runner/answers.h"
#include "runner/grammar.h"

namespace runner {
namespace {

namespace json = base::json;
using json::Value;

#define TRY(expr)                  \
  do {                             \
    if (auto s_ = (expr); !s_) return s_; \
  } while (0)

base::Status notObject(std::string_view what, const Value& v) {
  return base::fail(fmt::format("{}: want object, got {}", what, json::typeName(v)));
}

// A member that is a record: absent leaves `out` as it is.
template <typename T, typename F>
base::Status getRecord(const Value& obj, std::string_view key, T& out, F read) {
  const Value* v = json::find(obj, key);
  if (!v) return {};
  if (!v->is_object()) return notObject(key, *v);
  if (auto s = read(*v, out); !s) return base::failWrap(key, s.error());
  return {};
}
template <typename T, typename F>
base::Status getRecord(const Value& obj, std::string_view key, std::optional<T>& out, F read) {
  const Value* v = json::find(obj, key);
  if (!v) return {};
  T rec{};
  TRY(getRecord(obj, key, rec, read));
  out = std::move(rec);
  return {};
}
template <typename T, typename F>
base::Status getList(const Value& obj, std::string_view key, std::vector<T>& out, F read) {
  const Value* v = json::find(obj, key);
  if (!v) return {};
  if (!v->is_array()) return base::fail(fmt::format("{}: want array, got {}", key, json::typeName(*v)));
  std::vector<T> items;
  for (size_t i = 0; i < v->size(); ++i) {
    std::string what = fmt::format("{}[{}]", key, i);
    const Value& e = (*v)[i];
    T rec{};
    if (!e.is_null()) {
      if (!e.is_object()) return notObject(what, e);
      if (auto s = read(e, rec); !s) return base::failWrap(what, s.error());
    }
    items.push_back(std::move(rec));
  }
  out = std::move(items);
  return {};
}
// A map of records or values, read with `read(value, what, out)`.
template <typename T, typename F>
base::Status getMap(const Value& obj, std::string_view key, std::map<std::string, T>& out, F read) {
  const Value* v = json::find(obj, key);
  if (!v) return {};
  if (!v->is_object()) return notObject(key, *v);
  std::map<std::string, T> items;
  for (auto it = v->begin(); it != v->end(); ++it) {
    T rec{};
    if (!it->is_null()) TRY(read(*it, fmt::format("{}.{}", key, it.key()), rec));
    items[it.key()] = std::move(rec);
  }
  out = std::move(items);
  return {};
}

base::Status readStrings(const Value& v, const std::string& what, std::vector<std::string>& out) {
  if (!v.is_array()) return base::fail(fmt::format("{}: want array, got {}", what, json::typeName(v)));
  std::vector<std::string> items(v.size());
  for (size_t i = 0; i < v.size(); ++i) TRY(json::as(v[i], fmt::format("{}[{}]", what, i), items[i]));
  out = std::move(items);
  return {};
}

base::Status readPack(const Value& o, PlanPack& p) {
  TRY(json::get(o, "sha256", p.Sha256));
  TRY(json::get(o, "scale", p.Scale));
  return json::get(o, "entries", p.Entries);
}

base::Status readBase(const Value& o, PlanBase& b) {
  TRY(json::get(o, "version", b.Version));
  TRY(json::get(o, "made", b.Made));
  TRY(json::get(o, "sha256", b.Sha256));
  TRY(json::get(o, "id", b.ID));
  TRY(json::get(o, "size", b.Size));
  TRY(json::get(o, "patch_size", b.PatchSize));
  TRY(json::get(o, "usable", b.Usable));
  TRY(json::get(o, "why", b.Why));
  TRY(json::get(o, "why_codes", b.WhyCodes));
  TRY(getRecord(o, "tweaks", b.Tweaks, [](const Value& t, PlanTweaks& w) -> base::Status {
    TRY(getRecord(t, "hud_pack", w.HudPack, readPack));
    return getRecord(t, "texture_pack", w.TexturePack, readPack);
  }));
  TRY(getRecord(o, "game_files", b.GameFiles, [](const Value& g, PlanGameFiles& f) -> base::Status {
    TRY(json::get(g, "changed", f.Changed));
    TRY(json::get(g, "new", f.New));
    return json::get(g, "deleted", f.Deleted);
  }));
  TRY(json::get(o, "seed_config", b.Seed));
  TRY(json::get(o, "origin", b.Origin));
  return json::get(o, "path", b.Path);
}

base::Status readPlan(const Value& o, Plan& p) {
  TRY(json::get(o, "schema", p.Schema));
  TRY(json::get(o, "target", p.Target));
  TRY(json::get(o, "version", p.Version));
  TRY(getList(o, "stages", p.Stages, [](const Value& s, PlanStage& st) -> base::Status {
    TRY(json::get(s, "stage", st.Stage));
    TRY(json::get(s, "action", st.Action));
    TRY(json::get(s, "why", st.Why));
    return json::get(s, "estimate_s", st.EstimateS);
  }));
  TRY(json::get(o, "estimate_s", p.EstimateS));
  TRY(json::get(o, "unknown", p.Unknown));
  TRY(getList(o, "bases", p.Bases, readBase));
  TRY(json::get(o, "full_size", p.FullSize));
  TRY(getRecord(o, "output", p.Output, [](const Value& v, PlanOutput& out) -> base::Status {
    TRY(json::get(v, "kind", out.Kind));
    TRY(json::get(v, "why", out.Why));
    TRY(json::get(v, "why_codes", out.WhyCodes));
    TRY(getRecord(v, "base", out.Base, readBase));
    TRY(json::get(v, "patch_size", out.PatchSize));
    return getRecord(v, "installed", out.Installed, readBase);
  }));
  TRY(getRecord(o, "import", p.Import, [](const Value& v, PlanImport& im) -> base::Status {
    TRY(json::get(v, "needed", im.Needed));
    return json::get(v, "why", im.Why);
  }));
  TRY(getList(o, "config_overrides", p.ConfigOverrides, [](const Value& v, PlanOverride& ov) -> base::Status {
    TRY(json::get(v, "key", ov.Key));
    return json::get(v, "value", ov.Value);
  }));
  TRY(getRecord(o, "xbe", p.Xbe, [](const Value& v, PlanXbe& x) -> base::Status {
    TRY(json::get(v, "sha256", x.Sha256));
    TRY(json::get(v, "verdict", x.Verdict));
    TRY(json::get(v, "sections", x.Sections));
    TRY(json::get(v, "note", x.Note));
    TRY(json::get(v, "why", x.Why));
    TRY(json::get(v, "release", x.Release));
    TRY(json::get(v, "reference_release", x.ReferenceRelease));
    return json::get(v, "other_release", x.OtherRelease);
  }));
  TRY(getList(o, "disk", p.Disk, [](const Value& v, PlanDisk& d) -> base::Status {
    TRY(json::get(v, "path", d.Path));
    TRY(json::get(v, "free", d.Free));
    TRY(json::get(v, "need", d.Need));
    return getMap(v, "stages", d.Stages,
                  [](const Value& n, const std::string& what, int64_t& out) { return json::as(n, what, out); });
  }));
  return getRecord(o, "textures", p.Textures, [](const Value& v, PlanTextures& t) -> base::Status {
    TRY(json::get(v, "basis", t.Basis));
    TRY(getMap(v, "presets", t.Presets, [](const Value& pv, const std::string& what, PlanPreset& pr) -> base::Status {
      if (!pv.is_object()) return notObject(what, pv);
      base::Status s = [&]() -> base::Status {
        TRY(json::get(pv, "estimate_s", pr.EstimateS));
        TRY(json::get(pv, "mb", pr.MB));
        return json::get(pv, "unmeasured", pr.Unmeasured);
      }();
      if (!s) return base::failWrap(what, s.error());
      return {};
    }));
    return getRecord(v, "config", t.Config, [](const Value& c, PlanTexConfig& tc) -> base::Status {
      TRY(json::get(c, "path", tc.Path));
      return json::get(c, "sha256", tc.Sha256);
    });
  });
}

base::Status readDoctor(const Value& o, Doctor& d) {
  TRY(getRecord(o, "host", d.Host, [](const Value& v, DoctorHost& h) -> base::Status {
    TRY(json::get(v, "os", h.OS));
    TRY(json::get(v, "arch", h.Arch));
    return json::get(v, "python", h.Python);
  }));
  TRY(json::get(o, "lines", d.Lines));
  TRY(json::get(o, "targets", d.Targets));
  TRY(json::get(o, "blocked", d.Blocked));
  TRY(getMap(o, "blockers", d.Blockers, readStrings));
  TRY(json::get(o, "problems", d.Problems));
  TRY(json::get(o, "next", d.Next));
  return getRecord(o, "resources", d.Resources, [](const Value& v, Resources& r) -> base::Status {
    TRY(json::get(v, "cores", r.Cores));
    TRY(json::get(v, "mem_total", r.MemTotal));
    TRY(json::get(v, "mem_available", r.MemAvailable));
    TRY(json::get(v, "disk_free", r.DiskFree));
    TRY(json::get(v, "disk_need", r.DiskNeed));
    TRY(json::get(v, "jobs", r.Jobs));
    TRY(json::get(v, "gen_jobs", r.GenJobs));
    TRY(json::get(v, "gen_job_bytes", r.GenJobBytes));
    TRY(json::get(v, "gen_job_source", r.GenJobSource));
    return json::get(v, "warnings", r.Warnings);
  });
}

// The answer's document: text before the first "{" dropped, one value read.
base::Result<Value> document(std::string_view out) {
  if (auto at = out.find('{'); at != std::string_view::npos && at > 0) out.remove_prefix(at);
  return json::parseFirst(out);
}

// One record from a document that must be an object.
template <typename T, typename F>
base::Result<T> readAnswer(const base::Result<Value>& doc, F read) {
  if (!doc) return base::fail(doc.error());
  if (!doc->is_object()) return base::fail(fmt::format("want object, got {}", json::typeName(*doc)));
  T rec{};
  if (auto s = read(*doc, rec); !s) return base::fail(s.error());
  return rec;
}

// The fix-action patterns; the whole match is the command.
const linePattern reBrew{R"((brew install [A-Za-z0-9@.+_ -]*[A-Za-z0-9@.+_-]))"};
const linePattern reSudo{R"((sudo (?:apt|dnf|pacman) [A-Za-z0-9 ._+-]*[A-Za-z0-9._+-]))"};

}  // namespace

base::Result<Doctor> ParseDoctor(std::string_view out) {
  auto doc = document(out);
  auto d = readAnswer<Doctor>(doc, readDoctor);
  if (!d) return base::failWrap("doctor --json", d.error());
  // A missing or null "blockers" is an answer from a command line that
  // predates the wizard's contract.
  if (!json::find(*doc, "blockers"))
    return base::fail("doctor --json has no blockers: the game pins a CLI older than this wizard");
  return d;
}

base::Result<Plan> ParsePlan(std::string_view out) {
  auto p = readAnswer<Plan>(document(out), readPlan);
  if (!p) return base::failWrap("package --plan --json", p.error());
  if (p->Schema != 1) return base::fail(fmt::format("package --plan --json: schema {}, not 1", p->Schema));
  return p;
}

base::Result<Font> ParseFont(std::string_view out) {
  auto f = readAnswer<Font>(document(out), [](const Value& o, Font& r) -> base::Status {
    TRY(json::get(o, "font", r.Font));
    TRY(json::get(o, "found", r.Found));
    return json::get(o, "path", r.Path);
  });
  if (!f) return base::failWrap("wizard font --json", f.error());
  if (f->Font.empty()) return base::fail("wizard font --json: the game names no font");
  return f;
}

base::Result<int64_t> ParseClean(std::string_view out) {
  struct Cleaned {
    int64_t total = 0;
    bool deleted = false;
  };
  auto c = readAnswer<Cleaned>(document(out), [](const Value& o, Cleaned& r) -> base::Status {
    TRY(json::get(o, "total", r.total));
    return json::get(o, "deleted", r.deleted);
  });
  if (!c) return base::failWrap("clean --json", c.error());
  if (!c->deleted) return base::fail("clean --json: nothing was deleted");
  return c->total;
}

base::Result<std::string> FirstDocument(std::string_view out) {
  if (auto at = out.find('{'); at != std::string_view::npos && at > 0) out.remove_prefix(at);
  auto doc = json::parseFirst(out);
  if (!doc) return base::failWrap("wizard config --json", doc.error());
  // The value is sound JSON; hand on its own bytes, up to the bracket that
  // closes it, so that the config reader sees exactly what was printed.
  if (!out.empty() && (out[0] == '{' || out[0] == '[')) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < out.size(); ++i) {
      char c = out[i];
      if (inString) {
        if (c == '\\') ++i;
        else if (c == '"') inString = false;
      } else if (c == '"') {
        inString = true;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return std::string(out.substr(0, i + 1));
      }
    }
  }
  return json::write(*doc);
}

std::pair<bool, std::vector<std::string>> Doctor::Target(std::string_view t) const {
  auto it = Blockers.find(std::string(t));
  if (it == Blockers.end()) return {false, {"not a target of this game"}};
  return {it->second.empty(), it->second};
}

std::string XbeRisk(const Plan* plan) {
  if (!plan || !plan->Xbe) return "";
  const PlanXbe& x = *plan->Xbe;
  if (x.Verdict == "known" || x.Verdict == "header") return "";
  if (x.OtherRelease && x.Why != "truncated" && !x.ReferenceRelease.empty()) return "release";
  if (x.Verdict == "code") return "code";
  if (x.Verdict == "unknown") return "unknown";
  return "";
}

std::vector<Action> Actions(const std::vector<std::string>& lines) {
  std::vector<Action> out;
  std::set<std::string> seen;
  auto take = [&](std::string kind, std::string command) {
    if (seen.insert(command).second) out.push_back({std::move(kind), std::move(command)});
  };
  for (const auto& line : lines) {
    re2::StringPiece in(line), m;
    if (line.find("xcode-select --install") != std::string::npos)
      take("clt", "xcode-select --install");
    else if (RE2::PartialMatch(in, reBrew, &m))
      take("brew", std::string(m.data(), m.size()));
    else if (RE2::PartialMatch(in, reSudo, &m))
      take("sudo", std::string(m.data(), m.size()));
  }
  return out;
}

}  // namespace runner
