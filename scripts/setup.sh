#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine (as root) and the web application's pinned
# packages. Safe to run again: it only installs what is absent.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libwebkit2gtk-4.1-dev libgtk-3-dev libsqlite3-dev sqlite3 libbrotli-dev nlohmann-json3-dev
  libcups2-dev cups cups-client cups-daemon libgtest-dev libgmock-dev clang-format
  clang libclang-rt-14-dev
  nodejs npm xvfb xauth dbus-x11 chromium fonts-dejavu-core xdotool zint zbar-tools
  poppler-utils qpdf zbar-tools xclip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A machine that already has Node.js from elsewhere does not need Debian's.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs/}"); missing=("${missing[@]/npm/}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scripts/install-web-packages.sh
