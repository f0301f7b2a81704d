#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test layer: host (ctest), web (vitest through
# the stdio driver) and end to end (the program under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

export DAFREL_BUILD_DIR="$PWD/build"
mkdir -p test-artifacts
export DAFREL_ARTIFACTS="$PWD/test-artifacts"

echo "== host tests (ctest)"
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1366x900x24" ctest --test-dir build --output-on-failure -j2
else
  ctest --test-dir build --output-on-failure -j2
fi

echo "== web tests (vitest)"
(cd web && npx vitest run)

echo "== formatting (clang-format, Prettier)"
scripts/check-format.sh
