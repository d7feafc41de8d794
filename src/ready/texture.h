// The texture preset option and the local texture page, without widgets:
// the estimate and summary texts, and the page's process (start, its
// announcement line, the watch of the saved choices, the stop order and the
// quit request). The page's token never reaches a log line or an error text.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/scope.h"
#include "gamecfg/gamecfg.h"
#include "model/state.h"
#include "runner/answers.h"
#include "runner/runner.h"

namespace ready {

// ---- the texture preset option and its texts ----

/// The flag of the texture preset option.
inline constexpr std::string_view kTexFlag = "--texture-preset";
/// The saved choices of the texture page, relative to the game's source folder.
inline constexpr std::string_view kTexConfigRel = "config/enhance-textures.toml";
/// The key of the textures part in the Building page's parts view.
inline constexpr std::string_view kTexPart = "textures";

inline constexpr std::string_view kTexHint =
    "Upscalers that use a neural network (CNN) need a tool you install yourself; the built-in filters need nothing.";
inline constexpr std::string_view kTexEstNoChecks = "Estimate: the checks have not run yet.";
inline constexpr std::string_view kTexEstCounting = "Estimate: counting the textures…";
inline constexpr std::string_view kTexNotMeasured =
    "Estimate: not measured yet. The build counts the textures first.";
inline constexpr std::string_view kPageStarting = "Starting the texture page…";
inline constexpr std::string_view kPageFailed = "The texture page did not start. The wizard's log says why.";
inline constexpr std::string_view kPageOpen =
    "The texture page is open in your browser. It stops when you leave this page.";

/// The config's texture preset option (its `flag` is kTexFlag), or nullptr.
[[nodiscard]] const gamecfg::Option* texOption(const gamecfg::Config& cfg);

/// The saved choices' file inside the source folder `game`, with the
/// system's separators; empty when `game` is empty.
[[nodiscard]] std::filesystem::path texConfigPath(const std::filesystem::path& game);

/// "under a minute" below 60 s, else "N min" with the minutes rounded
/// (halves away from zero).
[[nodiscard]] std::string minutesText(double seconds);

/// The estimate line(s) for a plan's texture record (none: not measured),
/// one line per preset value of `opt` that the record prices, then the
/// archives line and the "Not timed on this computer yet" line when they
/// apply.
[[nodiscard]] std::string texEstimate(const std::optional<runner::PlanTextures>& tex, const gamecfg::Option& opt);

/// The texture line of the Review and Building pages: "Textures: ..." when
/// the build applies the texture preset, else empty (also when the config
/// has no texture preset option). `plan` may be null.
[[nodiscard]] std::string texSummaryText(const model::State& s, const runner::Plan* plan);

/// "~N min" (or "~under a minute") for the first "textures" stage with an
/// estimate above 0; empty when there is none. `plan` may be null.
[[nodiscard]] std::string texStageNote(const runner::Plan* plan);

/// The Building page's parts-view notes: {kTexPart: texStageNote}.
[[nodiscard]] std::map<std::string, std::string> texNotes(const runner::Plan* plan);

/// Why "Configure…" is disabled, or empty when it is enabled: it needs the
/// checks to have passed (`haveEnv`) and a game path (`dump`).
[[nodiscard]] std::string texNeedText(bool haveEnv, std::string_view dump);

/// "Saved: config/enhance-textures.toml".
[[nodiscard]] std::string texSavedText();

// ---- the texture page's process ----

/// What stopping the page needs of its process; each returns an error.
/// `Wait` may be called more than once, from several tasks.
struct previewProc {
  std::function<base::Status()> Cancel;
  std::function<base::Status()> Kill;
  std::function<base::Status()> Wait;
};

/// A streamed run's handle as a previewProc (copies share the process).
[[nodiscard]] previewProc previewProcOf(const runner::Proc& p);

/// Starts the texture page: "enhance preview --no-browser
/// --exit-on-stdin-eof" as a streamed run with standard input held open and
/// no extra environment; every output line goes to `onLine` on the run's
/// reader task. `scope` ending ends the page's process tree.
[[nodiscard]] base::Result<previewProc> startPreview(const runner::Runner& r, runner::LineFunc onLine,
                                                     const base::Scope& scope = base::Scope());

/// The address of an announcement line, exactly
/// "preview: http://127.0.0.1:PORT/?t=TOKEN" with nothing after the token
/// but trailing white space (a carriage return, a blank); nullopt for any
/// other line.
[[nodiscard]] std::optional<std::string> previewAnnounced(std::string_view line);

/// The first value of the address's query key "t" (decoded), or "".
[[nodiscard]] std::string previewToken(std::string_view addr);

/// The line with the page's token taken out, whether or not it is known
/// yet: the value of every "t=" that starts a word or a query key, every
/// token-like setting's value (base::hideSecretValues), and each of
/// `tokens` wherever it stands, become "***". Every line the wizard logs
/// about the page goes through this.
[[nodiscard]] std::string redactPreview(std::string_view line, const std::vector<std::string>& tokens = {});

/// The line action of one page, for startPreview. An announcement is logged
/// as "texture page: listening" (never its address) and its address handed
/// to `announced` (on the reader task; the caller keeps the first); every
/// other line is logged as "texture page: LINE" with any token the page has
/// announced taken out.
[[nodiscard]] runner::LineFunc previewLines(std::function<void(const std::string&)> log,
                                            std::function<void(const std::string& addr)> announced);

/// Where the texture page stands.
enum class previewState { none, starting, open, stopping };

/// One running texture page (the window holds it in a shared_ptr).
struct preview {
  previewProc proc;                 ///< set before any task that reads it starts
  std::string url;                  ///< the announced address; GUI thread only
  std::filesystem::path conf;       ///< the saved choices to watch
  base::Scope stop;                 ///< ends once, by `end`; ends the watch

  /// Ends `stop` unless it has ended already (safe from any task).
  void end() const { stop.cancel(); }
};

/// The state: the current page's (starting until it has an address, then
/// open), else stopping while a stop runs, else none.
[[nodiscard]] previewState previewStateOf(const preview* current, bool stopping);

/// The saved choices' modification time, the zero time (min) when the file
/// cannot be read.
[[nodiscard]] std::filesystem::file_time_type texSavedTime(const std::filesystem::path& conf);

/// One pass of the watch: when `conf`'s modification time can be read and
/// is after `last`, moves `last` on and gives true.
[[nodiscard]] bool previewPoll(const std::filesystem::path& conf, std::filesystem::file_time_type& last);

/// The watch task: a pass every `period` until `stop` ends; `saved` runs
/// (on this task) for every new save.
void watchSaved(const std::filesystem::path& conf, std::filesystem::file_time_type last,
                std::chrono::milliseconds period, const base::Scope& stop, const std::function<void()>& saved);

/// What the stop order needs, all copies.
struct previewStop {
  std::string addr;  ///< empty while the page had not announced it: no quit request
  std::function<base::Status(const std::string& addr)> quit;  ///< quitPreview by default
  previewProc proc;
  std::chrono::milliseconds grace{3000};
  std::function<void(const std::string&)> log;  ///< lines already redacted
};

/// Stops the page, blocking: the quit request (when the address is known),
/// then up to `grace` for the process to end, a cancel, `grace` again, a
/// kill, `grace` a last time. Returns as soon as the process has ended, and
/// in any case after the last wait, so it never hangs on the page. Each
/// failure is logged ("texture page: quit: …", "texture page: stop: …",
/// "texture page: still running after the kill").
void stopPage(const previewStop& s);

/// stopPage on a task of its own; the returned scope ends when it is done.
[[nodiscard]] base::Scope stopPageAsync(previewStop s);

/// Asks the page at `addr` to quit: POST "/quit" on its scheme, host and
/// port, body "{}", Content-Type application/json and X-Qln-Token with the
/// token; the whole request within `limit`. Only http://127.0.0.1 with a
/// port is asked (anything else is refused before connecting), never
/// through a proxy, and a redirect is not followed. A status other than 200
/// is the error "quit: 404 Not Found"; error texts never name the address.
[[nodiscard]] base::Status quitPreview(const std::string& addr,
                                       std::chrono::milliseconds limit = std::chrono::seconds(2));

}  // namespace ready
