// The build command line's fixed words.
#include "model/qln.h"

namespace model::qln {

// Builds command lines as lists of separate words. The sub-command functions return only their own
// words, and UVArgs puts the uv prefix and the script path in front.
std::string Script(std::string_view slug) { return std::string(slug) + ".py"; }

const Args& UVPrefix() {
  static const Args prefix{"run", "--no-project", "--quiet", "--python", std::string(kPython), "python"};
  return prefix;
}

// Works on a copy of the shared prefix, so that list stays unchanged for the next call.
Args UVArgs(std::string_view scriptPath, const Args& sub) {
  Args out = UVPrefix();
  out.emplace_back(scriptPath);
  out.insert(out.end(), sub.begin(), sub.end());
  return out;
}

Args Doctor() { return {"doctor", "--json"}; }
Args Font() { return {"wizard", "font", "--json"}; }
Args DevConfig() { return {"wizard", "config", "--json", "--dev"}; }
Args Clean() { return {"clean", "--bundles", "--build", "--yes", "--json"}; }
Args Preview() { return {"enhance", "preview", "--no-browser", "--exit-on-stdin-eof"}; }
Args Import(std::string_view dump) { return {"import", std::string(dump)}; }
Args EnhanceHud() { return {"enhance", "hud"}; }

}  // namespace model::qln
