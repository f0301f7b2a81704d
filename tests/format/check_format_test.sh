#!/usr/bin/env bash
# The format check passes well-formatted files and fails on a badly formatted one of each kind.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf 'int add(int a, int b) { return a + b; }\n' >"$work/good.cc"
printf 'int add( int a,int b ){return a+b;}\n' >"$work/bad.cc"
printf 'export const total = (a: number, b: number): number => a + b;\n' >"$work/good.ts"
printf 'export const total=(a:number,b:number):number=>{return a+b}\n' >"$work/bad.ts"

failures=0
expect() {
  local want=$1; shift
  "$root/scripts/check-format.sh" "$@" >/dev/null 2>&1
  local got=$?
  if { [ "$want" = pass ] && [ $got -ne 0 ]; } || { [ "$want" = fail ] && [ $got -eq 0 ]; }; then
    echo "expected $want for $*, exit code $got"
    failures=$((failures + 1))
  fi
}
expect pass "$work/good.cc" "$work/good.ts"
expect fail "$work/bad.cc"
expect fail "$work/bad.ts"
expect fail "$work/good.cc" "$work/bad.ts"
exit $failures
