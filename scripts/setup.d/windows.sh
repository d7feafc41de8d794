#!/usr/bin/env bash
# Installs the Windows cross compiler (mingw-w64, posix threads) and wine,
# which the test suite uses to build and run the Windows code. Only for
# 'setup.sh test'; quick when both are there.
set -euo pipefail
[ "${1:-}" = test ] || exit 0
missing=()
for pkg in g++-mingw-w64-x86-64-posix wine64; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing ${missing[*]} for the Windows tests"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
