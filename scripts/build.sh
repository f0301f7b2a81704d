#!/usr/bin/env bash
# Builds into build/: the targets named (scripts/run.sh names only the program), else all of
# them (the program, the stdio driver, the tests, benches and probes).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build --target "$@"
else
  cmake --build build
fi
