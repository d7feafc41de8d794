// Reading and writing the clone marker's JSON.
#include "repo/mark.h"

#include "base/files.h"
#include "base/json.h"

namespace repo {

// Converts a clone's marker between its struct and JSON, and reads it back from a clone's folder.
// MarkIn loads the file and parseMark checks its shape and origin; a refusal by either ends as
// nullopt.
std::string markText(const Mark& m) {
  base::json::Value v = base::json::Value::object();
  v["origin"] = m.Origin;
  v["ref"] = m.Ref;
  v["commit"] = m.Commit;
  if (!m.Via.empty()) v["via"] = m.Via;
  return base::json::write(v);
}

std::optional<Mark> parseMark(std::string_view text) {
  auto v = base::json::parse(text);
  if (!v || !v->is_object()) return std::nullopt;
  Mark m;
  if (!base::json::get(*v, "origin", m.Origin) || !base::json::get(*v, "ref", m.Ref) ||
      !base::json::get(*v, "commit", m.Commit) || !base::json::get(*v, "via", m.Via))
    return std::nullopt;
  if (m.Origin != "repo" && m.Origin != "local") return std::nullopt;
  return m;
}

std::optional<Mark> MarkIn(const std::filesystem::path& folder) {
  auto text = base::readFile(folder / ".git" / "qln" / "wizard.json");
  if (!text) return std::nullopt;
  auto m = parseMark(*text);
  // parseMark has no test of its own for an empty commit, so it is refused here.
  if (!m || m->Commit.empty()) return std::nullopt;
  return m;
}

}  // namespace repo
