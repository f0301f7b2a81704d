#!/usr/bin/env bash
# Fuzzes a part of the host with libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer) for
# the given seconds (default 600), starting from seeds written by its tests' helper.
# Usage: scripts/fuzz-host.sh target [seconds] [build dir], the targets being
#   lan_request     the shop-network request reader, seeded from its test table;
#   paired_devices  the server's read of the paired devices from a damaged or hand-made file.
# The corpus grows in <build dir>/fuzz/<target>/corpus; a finding is written there as crash-*.
# Exits 77 (skipped) when clang or its libFuzzer is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: scripts/fuzz-host.sh lan_request|paired_devices [seconds] [build dir]}
seconds=${2:-600}
build=$(cd "${3:-$root/build}" && pwd)
out=$build/fuzz/$target
mkdir -p "$out/corpus"

case $target in
  lan_request)
    sources=(
      tests/fuzz/lan_request_fuzz.cc
      src/lan/request_reader.cc src/lan/request_routing.cc
      src/lib/utf8_text.cc src/lib/unicode_trim.cc
      src/platform/linux/host/sockets.cc src/platform/linux/host/os_error.cc
    )
    headers=('src/lan/*.hh' tests/support/lan_request_cases.hh)
    libraries=()
    ;;
  paired_devices)
    sources=(
      tests/fuzz/paired_devices_fuzz.cc
      src/lib/paired_device_list.cc src/lib/db_connection.cc src/lib/json_rows.cc
      src/lib/command_args.cc src/lib/base64_text.cc src/lib/sqlite_values.cc
      src/lib/statement_cache.cc src/lib/sql_text.cc src/lib/utf8_text.cc
      src/platform/linux/host/files.cc src/platform/linux/host/os_error.cc
    )
    headers=(src/lib/paired_device_list.hh src/lib/db_connection.hh src/lan/paired_devices.hh)
    libraries=(-lsqlite3)
    ;;
  *)
    echo "unknown target: $target" >&2
    exit 2
    ;;
esac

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

fuzzer=$out/${target}_fuzz
# The header patterns are expanded in the source tree.
# shellcheck disable=SC2068
newest=$(cd "$root" && ls -t "${sources[@]}" ${headers[@]} | head -1)
if [ ! -x "$fuzzer" ] || [ "$root/$newest" -nt "$fuzzer" ]; then
  (cd "$root" && clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -I src -I src/lib "${sources[@]}" "${libraries[@]}" \
    -o "$fuzzer")
fi
"$build/tests/write_${target}_seeds" "$out/seeds"
cd "$out"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  corpus seeds
