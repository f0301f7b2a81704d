#!/usr/bin/env bash
# Fuzzes the shop-network request reader with libFuzzer for the given seconds (default 600),
# starting from the reader's test table. Usage: scripts/fuzz-lan-request.sh [seconds] [build dir]
# The corpus grows in <build dir>/fuzz/corpus; a finding is written there as crash-*.
# Exits 77 (skipped) when clang or its libFuzzer is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=$(cd "${2:-$root/build}" && pwd)
out=$build/fuzz
mkdir -p "$out/corpus"

if ! command -v clang++ >/dev/null; then
  echo "skipped: clang++ is not installed (scripts/setup.sh installs it)"
  exit 77
fi
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$out/probe.cc"
if ! clang++ -fsanitize=fuzzer "$out/probe.cc" -o "$out/probe" 2>/dev/null; then
  echo "skipped: this clang has no libFuzzer (libclang-rt-14-dev on Debian 12)"
  exit 77
fi

sources=(
  tests/fuzz/lan_request_fuzz.cc
  src/lan/request_reader.cc src/lan/request_routing.cc
  src/lib/utf8_text.cc src/lib/unicode_trim.cc
  src/platform/linux/host/sockets.cc src/platform/linux/host/os_error.cc
)
newest=$(cd "$root" && ls -t "${sources[@]}" src/lan/*.hh tests/support/lan_request_cases.hh | head -1)
if [ ! -x "$out/lan_request_fuzz" ] || [ "$root/$newest" -nt "$out/lan_request_fuzz" ]; then
  (cd "$root" && clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -I src -I src/lib "${sources[@]}" -o "$out/lan_request_fuzz")
fi
"$build/tests/write_lan_request_seeds" "$out/seeds"
cd "$out"
./lan_request_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus seeds
