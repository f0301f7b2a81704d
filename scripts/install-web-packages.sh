#!/usr/bin/env bash
# Installs the web application's pinned packages when they are missing or older than the lock
# file. scripts/setup.sh and the build both call it, so a fresh clone installs them once.
set -euo pipefail
web="$(cd "$(dirname "$0")/../web" && pwd)"
installed="$web/node_modules/.package-lock.json"
if [ -f "$installed" ] && ! [ "$web/package-lock.json" -nt "$installed" ]; then
  exit 0
fi
echo "== npm ci"
cd "$web"
npm ci --no-audit --no-fund
