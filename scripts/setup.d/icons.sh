#!/usr/bin/env bash
# Installs the pinned outline icon package into icons/node_modules with
# 'npm ci' (which checks the lock file's integrity hashes). Quick when the
# installed copy is the locked version and not older than the lock file.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
stamp=icons/node_modules/.package-lock.json
installed=icons/node_modules/@tabler/icons/package.json
if [ -f "$stamp" ] && [ -f "$installed" ] && [ ! icons/package-lock.json -nt "$stamp" ]; then
  want=$(node -p "require('./icons/package-lock.json').packages['node_modules/@tabler/icons'].version" 2>/dev/null || true)
  have=$(node -p "require('./$installed').version" 2>/dev/null || true)
  if [ -n "$want" ] && [ "$want" = "$have" ]; then
    exit 0
  fi
fi
echo "setup: installing the outline icons (npm ci --prefix icons)"
npm ci --prefix icons --ignore-scripts --no-audit --no-fund
