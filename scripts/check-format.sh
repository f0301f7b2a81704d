#!/usr/bin/env bash
# Fails when a file differs from what the formatters would write: clang-format (the checked-in
# .clang-format) for the host's C++, Prettier (web/.prettierrc.json) for the web application.
# With no arguments it checks every tracked file; given files, only those (used by its own test).
# With --write it formats instead of checking.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=check
if [ "${1:-}" = "--write" ]; then mode=write; shift; fi

cpp=() web=()
if [ $# -gt 0 ]; then
  for f in "$@"; do
    case "$f" in
      *.cc|*.hh|*.c|*.h) cpp+=("$f") ;;
      *) web+=("$f") ;;
    esac
  done
else
  # New files count before they are added, so formatting ahead of a commit reaches them.
  mapfile -t cpp < <(git ls-files --cached --others --exclude-standard '*.cc' '*.hh' '*.c' '*.h')
  mapfile -t web < <(git ls-files --cached --others --exclude-standard 'web/*.ts' 'web/*.tsx' 'web/*.css' 'web/*.json' 'web/*.html' \
    | grep -v '^web/package-lock.json$' | sed 's|^web/||')
fi

status=0
if [ ${#cpp[@]} -gt 0 ]; then
  if [ $mode = write ]; then
    clang-format --style="file:$PWD/.clang-format" -i "${cpp[@]}"
  elif ! clang-format --style="file:$PWD/.clang-format" --dry-run --Werror "${cpp[@]}"; then
    echo "format: run scripts/check-format.sh --write (clang-format)" >&2
    status=1
  fi
fi
if [ ${#web[@]} -gt 0 ]; then
  prettier=("$PWD/web/node_modules/.bin/prettier" --config "$PWD/web/.prettierrc.json")
  if [ $# -gt 0 ]; then
    files=("${web[@]}")
  else
    cd web && files=("${web[@]}")
  fi
  if [ $mode = write ]; then
    "${prettier[@]}" --write --log-level warn "${files[@]}"
  elif ! "${prettier[@]}" --check --log-level warn "${files[@]}"; then
    echo "format: run scripts/check-format.sh --write (Prettier)" >&2
    status=1
  fi
fi
exit $status
