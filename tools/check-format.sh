#!/usr/bin/env bash
# Fails, listing them, when C++ sources tracked by git differ from the layout
# that .clang-format describes. `tools/check-format.sh --fix` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is not installed (tools/install-deps.sh test)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 clang-format -i
  exit 0
fi
# clang-format names each file that differs in a warning; collect the names.
differ=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 clang-format --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$differ" ]; then
  echo "check-format: these files differ from .clang-format (tools/check-format.sh --fix rewrites them):" >&2
  echo "$differ" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
