#!/usr/bin/env bash
# Cross compiles the Windows code and its tests (tests/windows) with
# mingw-w64 and runs them under wine, without a display. The build and the
# wine prefix live in build/windows (WIZARD_WINDOWS_BUILD to move them).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bash "$top/scripts/setup.d/windows.sh" test
out=${WIZARD_WINDOWS_BUILD:-$top/build/windows}

if [ ! -f "$out/build.ninja" ]; then
  cmake -S "$top/tests/windows" -B "$out" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$out" --parallel "$(nproc)"

wine=$(command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -z "$wine" ] && wine=$(command -v wine || true)
if [ -z "$wine" ]; then
  echo "windows tests: wine is not installed" >&2
  exit 1
fi
wineserver=$(command -v wineserver || true)
[ -z "$wineserver" ] && wineserver=$(dirname "$wine")/wineserver64

export WINEPREFIX="$out/wineprefix" WINEARCH=win64 WINEDEBUG=-all
# No display, no Mono or Gecko prompts: console programs only.
export WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=""
unset WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "windows tests: preparing the wine prefix"
  timeout 300 "$wine" wineboot -i </dev/null >"$out/wineboot.log" 2>&1 || {
    cat "$out/wineboot.log" >&2
    exit 1
  }
  "$wineserver" -w || true
fi

echo "windows tests: running under $("$wine" --version 2>/dev/null || echo wine)"
set +e
(cd "$out" && timeout 900 "$wine" ./test_windows.exe --gtest_brief=1 </dev/null)
rc=$?
set -e
"$wineserver" -k 2>/dev/null || true
exit $rc
