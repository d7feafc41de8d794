// The window-start child mode of the benchmark program.
#pragma once

namespace bench {

/// The argument that makes the program a window child: "bare" or "wizard".
inline constexpr const char* windowChildFlag = "--window-child";
/// Shows that window, says "shown" on standard output at its first paint
/// and ends there.
int windowChild(const char* mode);

}  // namespace bench
