// The records of the build command line's JSON answers and their readers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace runner {

/// The host the command line saw.
struct DoctorHost {
  std::string OS;      ///< "os"
  std::string Arch;    ///< "arch"
  std::string Python;  ///< "python"
};

/// The computer's resources, in the host check's answer.
struct Resources {
  std::optional<int> Cores;             ///< "cores"
  std::optional<int64_t> MemTotal;      ///< "mem_total", bytes
  std::optional<int64_t> MemAvailable;  ///< "mem_available", bytes
  std::optional<int64_t> DiskFree;      ///< "disk_free", bytes on the build folder's disk
  std::optional<int64_t> DiskNeed;      ///< "disk_need", bytes a build needs there
  int Jobs = 0;                         ///< "jobs"
  int GenJobs = 0;                      ///< "gen_jobs"
  std::optional<int64_t> GenJobBytes;   ///< "gen_job_bytes"
  std::optional<std::string> GenJobSource;  ///< "gen_job_source"
  std::vector<std::string> Warnings;    ///< "warnings"
};

/// The host check's answer (`doctor --json`).
///
///   auto d = runner::ParseDoctor(out);
///   auto [ok, why] = d->Target("windows");
struct Doctor {
  DoctorHost Host;                       ///< "host"
  std::vector<std::string> Lines;        ///< "lines": "key: value", continuations begin with a blank
  std::vector<std::string> Targets;      ///< "targets"
  std::map<std::string, std::string> Blocked;  ///< "blocked"
  std::map<std::string, std::vector<std::string>> Blockers;  ///< "blockers": required; empty list = buildable
  std::vector<std::string> Problems;     ///< "problems"
  std::string Next;                      ///< "next"
  std::optional<runner::Resources> Resources;  ///< "resources"

  /// Whether target `t` can be built, and what stops it; a target the
  /// answer does not list is "not a target of this game".
  [[nodiscard]] std::pair<bool, std::vector<std::string>> Target(std::string_view t) const;
};

struct PlanStage {
  std::string Stage;                 ///< "stage"
  std::string Action;                ///< "action"
  std::vector<std::string> Why;      ///< "why"
  std::optional<double> EstimateS;   ///< "estimate_s"
};

struct PlanPack {
  std::string Sha256;  ///< "sha256"
  int Scale = 0;       ///< "scale"
  int Entries = 0;     ///< "entries"
};

struct PlanTweaks {
  std::optional<PlanPack> HudPack;      ///< "hud_pack"
  std::optional<PlanPack> TexturePack;  ///< "texture_pack"
};

struct PlanGameFiles {
  int Changed = 0;  ///< "changed"
  int New = 0;      ///< "new"
  int Deleted = 0;  ///< "deleted"
};

/// An earlier build an update could start from.
struct PlanBase {
  std::string Version;                 ///< "version"
  std::string Made;                    ///< "made"
  std::string Sha256;                  ///< "sha256"
  std::string ID;                      ///< "id"
  int64_t Size = 0;                    ///< "size"
  int64_t PatchSize = 0;               ///< "patch_size"
  bool Usable = false;                 ///< "usable"
  std::vector<std::string> Why;        ///< "why"
  std::vector<std::string> WhyCodes;   ///< "why_codes"
  PlanTweaks Tweaks;                   ///< "tweaks"
  std::optional<PlanGameFiles> GameFiles;  ///< "game_files"
  bool Seed = false;                   ///< "seed_config"
  std::string Origin;                  ///< "origin"
  std::string Path;                    ///< "path"
};

/// What the build will make.
struct PlanOutput {
  std::string Kind;                    ///< "kind"
  std::string Why;                     ///< "why"
  std::vector<std::string> WhyCodes;   ///< "why_codes"
  std::optional<PlanBase> Base;        ///< "base"
  int64_t PatchSize = 0;               ///< "patch_size"
  std::optional<PlanBase> Installed;   ///< "installed"
};

struct PlanImport {
  bool Needed = false;  ///< "needed"
  std::string Why;      ///< "why"
};

struct PlanOverride {
  std::string Key;    ///< "key"
  std::string Value;  ///< "value"
};

/// The verdict on the game's main file.
struct PlanXbe {
  std::string Sha256;                  ///< "sha256"
  std::string Verdict;                 ///< "verdict"
  std::vector<std::string> Sections;   ///< "sections"
  std::string Note;                    ///< "note"
  std::string Why;                     ///< "why"
  std::string Release;                 ///< "release"
  std::string ReferenceRelease;        ///< "reference_release"
  bool OtherRelease = false;           ///< "other_release"
};

struct PlanDisk {
  std::string Path;                       ///< "path"
  std::optional<int64_t> Free;            ///< "free"
  int64_t Need = 0;                       ///< "need"
  std::map<std::string, int64_t> Stages;  ///< "stages": bytes per stage
};

struct PlanPreset {
  std::optional<double> EstimateS;       ///< "estimate_s"
  double MB = 0;                         ///< "mb"
  std::vector<std::string> Unmeasured;   ///< "unmeasured"
};

struct PlanTexConfig {
  std::string Path;    ///< "path"
  std::string Sha256;  ///< "sha256"
};

struct PlanTextures {
  std::string Basis;                            ///< "basis"
  std::map<std::string, PlanPreset> Presets;    ///< "presets"
  std::optional<PlanTexConfig> Config;          ///< "config"
};

/// A build plan (`package ... --plan --json`, schema 1).
struct Plan {
  int Schema = 0;                               ///< "schema"
  std::string Target;                           ///< "target"
  std::string Version;                          ///< "version"
  std::vector<PlanStage> Stages;                ///< "stages"
  double EstimateS = 0;                         ///< "estimate_s"
  std::vector<std::string> Unknown;             ///< "unknown"
  std::vector<PlanBase> Bases;                  ///< "bases"
  int64_t FullSize = 0;                         ///< "full_size"
  std::optional<PlanOutput> Output;             ///< "output"
  PlanImport Import;                            ///< "import"
  std::vector<PlanOverride> ConfigOverrides;    ///< "config_overrides"
  std::optional<PlanXbe> Xbe;                   ///< "xbe"
  std::vector<PlanDisk> Disk;                   ///< "disk"
  std::optional<PlanTextures> Textures;         ///< "textures"
};

/// The risk a plan sees in the game's main file: "release", "code",
/// "unknown", or empty when there is none (or no plan).
[[nodiscard]] std::string XbeRisk(const Plan* plan);

/// The font check's answer (`wizard font --json`).
struct Font {
  std::string Font;    ///< "font": the font the game needs
  bool Found = false;  ///< "found"
  std::string Path;    ///< "path": where it was found
};

/// One fix action found in the host check's lines.
struct Action {
  std::string Kind;     ///< "clt", "brew" or "sudo"
  std::string Command;  ///< the command to run
  bool operator==(const Action&) const = default;
};

/// The fix actions named in `lines`, in line order, each command once.
[[nodiscard]] std::vector<Action> Actions(const std::vector<std::string>& lines);

/// Readers of the answers, from a command's whole standard output: text
/// before the first "{" is dropped, one JSON value is read, the rest is
/// ignored.
[[nodiscard]] base::Result<Doctor> ParseDoctor(std::string_view out);
[[nodiscard]] base::Result<Plan> ParsePlan(std::string_view out);
[[nodiscard]] base::Result<Font> ParseFont(std::string_view out);
/// The clean answer: bytes freed.
[[nodiscard]] base::Result<int64_t> ParseClean(std::string_view out);
/// The first JSON value of `out` as raw bytes (for the game config reader).
[[nodiscard]] base::Result<std::string> FirstDocument(std::string_view out);

}  // namespace runner
