#!/usr/bin/env bash
# Sets up what is missing, builds the program alone (scripts/test.sh builds the rest), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh dafrel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "== no display: starting Dafrel under Xvfb (a virtual screen)"
  exec xvfb-run -a -s "-screen 0 1366x900x24" build/dafrel
fi
exec build/dafrel
