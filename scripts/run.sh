#!/usr/bin/env bash
# Builds the wizard (installing what is missing) and starts it with its
# built-in game config. Arguments are passed on to the wizard.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
exec "$top/build/src/app/wizard" "$@"
