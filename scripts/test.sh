#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs the whole test
# suite; exits non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh" test
cd "$top/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 600
# Further suites (the Windows build under wine) hook in here.
for suite in "$top"/scripts/test.d/*.sh; do
  [ -e "$suite" ] || continue
  bash "$suite"
done
