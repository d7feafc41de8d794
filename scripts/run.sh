#!/usr/bin/env bash
# Builds the wizard alone (installing only what that needs) and starts it
# with its built-in game config, where the build put it with NOTICES.txt
# beside it. Arguments are passed on to the wizard.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
exec "$top/build/src/app/wizard" "$@"
