#!/usr/bin/env bash
# Installs whatever Debian packages are missing (nothing when all are there),
# then configures and builds into build/. Usage: scripts/setup.sh [test]
# Without "test" only the wizard is built, with only what that needs; with
# it, also what the test suite needs, and every target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

lists=(scripts/packages-build.txt)
[ "${1:-}" = test ] && lists+=(scripts/packages-test.txt)

missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n')

# npm comes with some Node.js builds; Debian's own packages only when it is absent.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Project-specific extra steps (icons from npm, the Windows toolchain) hook in
# here; each is quick when its work is already done.
for hook in scripts/setup.d/*.sh; do
  [ -e "$hook" ] || continue
  bash "$hook" "${1:-}"
done

if [ "${1:-}" = test ]; then
  # Configured again each time (quick), so a build folder first made
  # without GoogleTest gets its tests now that it is installed.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIZARD_TESTS=ON
  cmake --build build --parallel "$(nproc)"
else
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build build --parallel "$(nproc)" --target wizard
fi
