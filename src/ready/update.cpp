// The update's texts and choices.
#include "ready/update.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.h"
#include "ready/sizes.h"
#include "runner/grammar.h"

namespace ready {

// Turns plan records and wizard state into the wording and row choices for updating an earlier
// build: which builds can be offered, why one cannot, what is kept or changed, and how large the
// update is. baseRows sends each recorded build through rowOf, which settles its usability and
// detail text; preselect and changesBase then work on the finished rows. Versions and update IDs
// from a plan pass through oneLine before they are shown, so a control character in them cannot
// break the line. No state is kept between calls except one compiled pattern in cannotText.
std::string cutChars(std::string_view s, size_t n) {
  size_t at = 0;
  for (size_t count = 0; count < n && at < s.size(); ++count) {
    const auto lead = static_cast<unsigned char>(s[at]);
    // The lead byte gives the length of a UTF-8 character: 0xC3 shifted right by 5 is 6, so two
    // bytes. A stray continuation byte or an invalid lead counts as one character of one byte.
    size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 1;
    // A sequence cut off by the end of the text counts as one byte. This keeps the reads below in
    // range and `at` from passing s.size(), which substr needs.
    if (at + len > s.size()) len = 1;
    for (size_t i = 1; i < len; ++i)
      if ((static_cast<unsigned char>(s[at + i]) & 0xc0) != 0x80) {
        // Only the lead of a broken sequence is consumed, so the byte that broke it is judged
        // afresh as a possible lead.
        len = 1;
        break;
      }
    at += len;
  }
  return std::string(s.substr(0, at));
}

namespace {

// Characters that start a line of their own (next line, the line and
// paragraph separators) or reorder what is read around them (the marks,
// embeddings, overrides and isolates of bidirectional text).
bool escapedRune(char32_t r) {
  return r == 0x85 || r == 0x2028 || r == 0x2029 || r == 0x061C || r == 0x200E || r == 0x200F ||
         (r >= 0x202A && r <= 0x202E) || (r >= 0x2066 && r <= 0x2069);
}

}  // namespace

// Escapes in one pass what would break or reorder a displayed line. The result is for reading, not
// for decoding: a backslash already in the text passes unchanged.
std::string oneLine(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += fmt::format("\\x{:02x}", c);
    } else if (c >= 0xc2 && c <= 0xef) {
      // Every rune to escape has two or three bytes; others pass unchanged.
      const size_t n = c < 0xe0 ? 2 : 3;
      char32_t r = c & (n == 2 ? 0x1f : 0x0f);
      // `whole` is tested before each read in the loop, so a sequence cut off at the end is never
      // read past the text.
      bool whole = i + n <= s.size();
      for (size_t k = 1; whole && k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        whole = (d & 0xc0) == 0x80;
        r = (r << 6) | (d & 0x3f);
      }
      if (whole && escapedRune(r)) {
        out += fmt::format("\\u{:04x}", static_cast<uint32_t>(r));
        // The loop's own ++i steps over the last byte of the rune.
        i += n - 1;
      } else {
        // Only the lead is copied here; its continuation bytes reach the last branch on the
        // following passes.
        out += static_cast<char>(c);
      }
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool native(const model::State& st, std::string_view host) {
  const std::vector<std::string> builds = st.Builds();
  return std::ranges::find(builds, host) != builds.end();
}

// The host wins whenever it is among the builds, even if st.Target names another platform.
std::string hereTarget(const model::State& st, std::string_view host) {
  return native(st, host) ? std::string(host) : st.Target;
}

// The first code with a wording of its own decides the sentence, so the order of `codes` matters;
// unknown codes are skipped. With none known, the joined reasons are shown instead.
std::string cannotText(const std::vector<std::string>& codes, const std::vector<std::string>& why) {
  const std::string cause = oneLine(base::join(why, "; "));
  for (const auto& code : codes) {
    if (code == "share") {
      // The percentage exists only in the reason text: "would be 85%" yields "(85%)". The static
      // reference means the pattern is compiled once.
      static const RE2& share = runner::mustCompile(R"(would be (\d+%))");
      std::string pct;
      if (RE2::PartialMatch(cause, share, &pct))
        return fmt::format("This update would be most of the full installer ({}).", pct);
      return "This update would be most of the full installer.";
    }
    if (code == "hud_keep")
      return "The device's tweaks cannot be made again the same here. Tick the box to make them new, or clear them.";
    if (code == "hud_guard")
      return "That build has tweaks, and this update does not say whether to keep them. Tick the box to make them "
             "new, or clear them.";
    if (code == "game_files") return "That build was made from other game files, so it can't be updated.";
    if (code == "data_layout") return "The game data layout changed since that build, so it can't be updated.";
    if (code == "game_deletes") return "This update would remove game files that build has, so it is not made.";
    if (code == "same_version") return "Nothing changed since that build.";
  }
  if (cause.empty()) return "An update cannot be made for that build.";
  return fmt::format("It cannot take this update ({}).", cause);
}

std::string tweaksText(const runner::PlanTweaks& t, const packTable& words) {
  // A texture pack takes precedence when both packs are recorded; basePack uses the same order.
  const char* key = t.TexturePack ? "texture_pack" : t.HudPack ? "hud_pack" : nullptr;
  if (!key) return "no tweaks";
  const runner::PlanPack& pack = t.TexturePack ? *t.TexturePack : *t.HudPack;
  auto w = words.find(key);
  // A pack missing from the table is shown by its plan key.
  std::string text = w == words.end() ? std::string(key) : w->second.name;
  if (pack.Scale > 0) text += fmt::format(", {}x", pack.Scale);
  return text;
}

std::string basesWaiting(std::string_view what) {
  return fmt::format("Waiting for {} to finish downloading; then the wizard lists the builds made here.",
                     what.empty() ? std::string_view("the build tools") : what);
}

std::string sizedAbout(int64_t bytes) {
  return bytes > 0 ? " · update about " + sizeText(bytes) : std::string();
}

baseRow rowOf(std::string label, const runner::PlanBase& base, std::string arg, const packTable& words) {
  baseRow row{.label = std::move(label), .arg = std::move(arg), .base = base};
  row.usable = base.Usable && !row.arg.empty();
  // all_of is true for an empty list, so without the first test a base with no codes would count
  // as having the same code.
  const bool sameCode = !base.WhyCodes.empty() && std::ranges::all_of(base.WhyCodes, [](const std::string& c) {
    return c == "same_version";
  });
  if (base.ID.empty()) {
    row.detail = "Its record cannot be read.";
  } else if (sameCode && !row.arg.empty()) {
    // Overrides base.Usable: when same_version is the only objection, the build can still be
    // chosen to change its tweaks.
    row.usable = true;
    row.detail = fmt::format("Update ID {} · {} · the code is the same: an update to it changes its tweaks",
                             oneLine(base.ID),
                             tweaksText(base.Tweaks, words));
  } else if (base.Usable) {
    row.detail =
        fmt::format("Update ID {} · {}{}", oneLine(base.ID), tweaksText(base.Tweaks, words), sizedAbout(base.PatchSize));
  } else {
    row.detail = cannotText(base.WhyCodes, base.Why);
  }
  return row;
}

// The install row, present only for a native build, goes first, and preselect relies on that. The
// other rows keep the plan's order; a null plan gives no rows.
std::vector<baseRow> baseRows(const runner::Plan* builds, bool native, const packTable& words) {
  std::vector<baseRow> rows;
  if (!builds) return rows;
  if (builds->Output && builds->Output->Installed && native) {
    const runner::PlanBase& in = *builds->Output->Installed;
    baseRow row =
        rowOf(fmt::format("This computer's install · {}", oneLine(verText(in.Version))), in, in.Path, words);
    // An empty path is an empty argument, so rowOf has already left the row unusable; this
    // replaces its detail with the origin.
    if (in.Path.empty()) {
      row.usable = false;
      row.detail = fmt::format("It cannot take this update ({}).", oneLine(in.Origin));
    }
    row.install = true;
    rows.push_back(std::move(row));
  }
  // Ten characters of a stamp such as 2024-05-01T09:30 leave the date. The first 12 characters of
  // the hash become the row's argument, the form `patchFrom` must have to match in changesBase.
  for (const auto& b : builds->Bases)
    rows.push_back(rowOf(fmt::format("{}, made {}", oneLine(verText(b.Version)), oneLine(cutChars(b.Made, 10))), b,
                         cutChars(b.Sha256, 12), words));
  return rows;
}

// Gives a row index, so a result holding 0 is a real choice and differs from nullopt. An earlier
// choice in `patchFrom` is left alone. A native build takes only its usable install row; otherwise
// a row is taken only when it is the sole one, so two usable rows select nothing.
std::optional<size_t> preselect(const std::vector<baseRow>& rows, bool native, std::string_view patchFrom) {
  if (!patchFrom.empty() || rows.empty()) return std::nullopt;
  if (native) {
    if (rows[0].install && rows[0].usable) return 0;
    return std::nullopt;
  }
  if (rows.size() == 1 && rows[0].usable) return 0;
  return std::nullopt;
}

// Both keys are always present, so hasPack has to look at the values rather than at whether the
// map is empty.
std::map<std::string, bool> baseHas(const runner::PlanBase& base) {
  return {{"hud_pack", base.Tweaks.HudPack.has_value()}, {"texture_pack", base.Tweaks.TexturePack.has_value()}};
}

packBadge basePack(const runner::PlanTweaks& t, const packTable& words) {
  const char* key = t.TexturePack ? "texture_pack" : t.HudPack ? "hud_pack" : nullptr;
  if (!key) return {"no tweaks", false};
  const runner::PlanPack& pack = t.TexturePack ? *t.TexturePack : *t.HudPack;
  auto w = words.find(key);
  std::string text = w == words.end() ? std::string(key) : w->second.name;
  if (pack.Scale > 0) text += fmt::format(" {}×", pack.Scale);
  return {text, true};
}

bool hasPack(const std::optional<std::map<std::string, bool>>& has) {
  return has && std::ranges::any_of(*has, [](const auto& kv) { return kv.second; });
}

// The base named by the plan wins over the chosen row. The pointer refers into `changesPlan` or
// `rows` and must not outlive them.
const runner::PlanBase* changesBase(const runner::Plan* changesPlan, const std::vector<baseRow>& rows,
                                    std::string_view patchFrom) {
  if (changesPlan && changesPlan->Output && changesPlan->Output->Base) return &*changesPlan->Output->Base;
  // The empty test keeps "nothing chosen" from matching a row whose argument is empty.
  for (const auto& r : rows)
    if (!patchFrom.empty() && r.arg == patchFrom) return &r.base;
  return nullptr;
}

// For another device the note is only a conditional warning, raised by any of four tweak flags.
// For a native build it quotes the first override the plan reports.
std::string overrideNote(const model::State& st, const runner::Plan* plan, bool native,
                         std::string_view configPath) {
  if (!native) {
    for (const auto& f : st.Flags())
      if (f == "--hud-pack" || f == "--keep-hud-pack" || f == "--texture-preset" || f == "--keep-texture-pack")
        return "If your config.toml on the device sets pack under [textures], it overrides this. The installer will "
               "say so.";
    return {};
  }
  if (plan && !plan->ConfigOverrides.empty()) {
    const runner::PlanOverride& o = plan->ConfigOverrides.front();
    return fmt::format(
        "Your config.toml ({}) sets {} = {}, which overrides this build's choice. Remove that line to use it.",
        configPath, oneLine(o.Key), base::quote(o.Value));
  }
  return {};
}

std::string updateDevice(std::string_view platform, const runner::PlanBase* base, std::string_view baseFile) {
  if (base) return fmt::format("{} · {}, update ID {}", platform, oneLine(verText(base->Version)), oneLine(base->ID));
  if (!baseFile.empty()) return fmt::format("{} · from the device: {}", platform, oneLine(baseFile));
  return std::string(platform);
}

// Later flags overwrite earlier ones, so of two flags that change tweaks only the last is named.
std::pair<std::string, std::string> tweakChanges(const model::Args& flags, const packTable& words) {
  std::string kept, changed;
  for (const auto& f : flags)
    for (const auto& [flag, t] : model::Tweaks()) {
      auto w = words.find(t.Plan);
      // A named fallback lets `pw` refer to either entry without a copy; it repeats the plan key
      // for every wording.
      const packWords none{t.Plan, t.Plan, t.Plan};
      const packWords& pw = w == words.end() ? none : w->second;
      if (f == t.Keep) kept = pw.name;
      else if (f == flag) changed = pw.renew;
      else if (f == t.Clear) changed = pw.removes;
    }
  return {kept, changed};
}

std::string updateChanges(const model::Args& flags, const packTable& words) {
  auto [kept, changed] = tweakChanges(flags, words);
  std::vector<std::string> lines;
  if (!kept.empty()) lines.push_back("Keeps: " + kept);
  if (!changed.empty()) lines.push_back("Changes: " + changed);
  return lines.empty() ? std::string("Keeps: no tweaks") : base::join(lines, "\n");
}

std::string removesText(int count) {
  if (count == 1) return "Removes 1 game file from that build.";
  return fmt::format("Removes {} game files from that build.", count);
}

std::vector<planLine> updateLines(const runner::Plan* first, const runner::PlanBase* changesBase) {
  std::vector<planLine> lines;
  if (!first || !first->Output) return lines;
  const runner::PlanOutput& out = *first->Output;
  if (out.Kind == "none") {
    lines.push_back({cannotText(out.WhyCodes, {out.Why}), true});
  } else if (out.Kind == "patch") {
    // The file counts of the plan's own base come first; `changesBase` is asked only when that
    // base is absent or has none.
    const runner::PlanGameFiles* files = nullptr;
    if (out.Base && out.Base->GameFiles) files = &*out.Base->GameFiles;
    else if (changesBase && changesBase->GameFiles) files = &*changesBase->GameFiles;
    if (files && files->Deleted > 0) lines.push_back({removesText(files->Deleted)});
    if (out.PatchSize > 0) lines.push_back({"Update size: about " + sizeText(out.PatchSize)});
  }
  return lines;
}

// The plan's base ID replaces that of `base` unless it is empty. The size comes only from the plan
// and is left out when below 1.
std::string updateFor(std::string_view device, const runner::PlanBase* base, const runner::Plan* plan) {
  std::string id = base ? base->ID : std::string();
  int64_t size = 0;
  if (plan && plan->Output) {
    if (plan->Output->Base && !plan->Output->Base->ID.empty()) id = plan->Output->Base->ID;
    size = plan->Output->PatchSize;
  }
  std::string line = fmt::format("For {} with update ID {}", device, oneLine(id));
  if (size >= 1) line += " · about " + sizeText(size);
  return line;
}

// A refusal with the code "disk" does not count as a refused update, nor does any refusal when no
// update was asked for.
bool refusedUpdate(bool update, const std::vector<std::string>& lines) {
  if (!update) return false;
  const std::string code = runner::grammar::refusedCode(lines);
  return !code.empty() && code != "disk";
}

}  // namespace ready
