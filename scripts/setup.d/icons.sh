#!/usr/bin/env bash
# Installs the pinned outline icon package into icons/node_modules with
# 'npm ci' (which checks the lock file's integrity hashes). Quick when the
# installed copy already matches the lock file.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
stamp=icons/node_modules/.package-lock.json
if [ -f "$stamp" ] && [ -f icons/node_modules/@tabler/icons/icons/outline/circle-check.svg ] \
   && [ ! icons/package-lock.json -nt "$stamp" ]; then
  exit 0
fi
echo "setup: installing the outline icons (npm ci --prefix icons)"
npm ci --prefix icons --ignore-scripts --no-audit --no-fund
