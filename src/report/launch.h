// Starting a program the way the system's shell does, without waiting.
#pragma once

#include <filesystem>

#include "base/error.h"

namespace report {

/// Starts `program` without arguments in its own folder, as a double-click
/// would: on Windows through the shell's "open" verb, so a setup program
/// that asks for administrator rights gets its prompt. The player declining
/// that prompt gives an error holding `base::errCanceled`. Elsewhere it
/// starts nothing and says so.
[[nodiscard]] base::Status shellStart(const std::filesystem::path& program);

}  // namespace report
