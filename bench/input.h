// What the benchmarks feed: a generated build log, written once to a file,
// and `cat` of that file through a pipe as the yardstick.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

/// The number of lines of the generated log.
inline constexpr int logLines = 1'000'000;

/// A build log of `logLines` lines of about 74 bytes: mostly tool output,
/// indented tool output that starts like a step line, and now and then a
/// plan, a stage header, a step start, end or percentage; a few lines end in
/// "\r\n" or a lone "\r" (a redrawn counter).
const std::string& log();
/// The same log as lines (without endings).
const std::vector<std::string>& logLinesText();
/// A folder of this run's own, made at the first call.
const std::filesystem::path& tempDir();
/// The log written to a file in it (once per process).
const std::filesystem::path& logFile();
/// Removes that folder when it was made.
void removeTemporaries();

/// Runs `cat FILE` with its output into a pipe that this process reads in
/// 64 KiB reads and throws away; seconds from start to the end of the child.
double catSeconds(const std::filesystem::path& file);

/// Median of a list of seconds.
double median(std::vector<double> v);

}  // namespace bench
