#!/usr/bin/env bash
# The smoke run of one benchmark program, as the test command runs it: every
# benchmark of the program once (VT_BENCH_SMOKE=1, bench/support/smoke.h,
# and no minimum time), its times not looked at. It fails when the program
# exits with an error or crashes, when a benchmark reports an error, or when
# no benchmark ran.
#
#   smoke.sh PROGRAM RESULTS-FILE [display]
#
# With "display" the program draws into a window: it takes the X display
# ctest gave it, as the window tests do (tests/support/display_slot.cpp),
# or, run without ctest's resource file, waits for its turn on $DISPLAY; with
# no display at all it is skipped (exit 77).
set -u
program="$1"
results="$2"
log="$results.log"

if [ "${3:-}" = display ]; then
  if [ -n "${CTEST_RESOURCE_GROUP_COUNT:-}" ] && [ -n "${CTEST_RESOURCE_GROUP_0_DISPLAY:-}" ]; then
    given="${CTEST_RESOURCE_GROUP_0_DISPLAY#*id:}"
    export DISPLAY=":${given%%,*}"
  elif [ -n "${DISPLAY:-}" ]; then
    # The window tests' lock on this display, held until this script ends.
    exec 9>"/tmp/.vt-window-tests-$(printf '%s' "$DISPLAY" | tr ':/' '__')"
    flock 9
  else
    echo "no display: the drawing benchmarks of $(basename "$program") are not run"
    exit 77
  fi
fi

rm -f "$results"
rc=0
VT_BENCH_SMOKE=1 "$program" --benchmark_min_time=0 --benchmark_out="$results" --benchmark_out_format=json \
  >"$log" 2>&1 || rc=$?
if [ "$rc" -ne 0 ]; then
  tail -n 40 "$log"
  if [ "$rc" -gt 128 ] && [ "$rc" -le 192 ]; then
    echo "$(basename "$program") crashed (signal $((rc - 128)))"
  else
    echo "$(basename "$program") exited with $rc"
  fi
  exit 1
fi
python3 - "$results" "$(basename "$program")" <<'EOF'
import json
import sys

path, program = sys.argv[1], sys.argv[2]
try:
    with open(path) as f:
        runs = json.load(f).get("benchmarks", [])
except (OSError, ValueError) as e:
    sys.exit(f"{program} left no readable results in {path}: {e}")
failed = [r for r in runs if r.get("error_occurred")]
for r in failed:
    print(f"{program}: {r.get('name')}: error: {r.get('error_message', '')}")
if not runs:
    sys.exit(f"{program} ran no benchmark")
if failed:
    sys.exit(1)
print(f"{program}: {len(runs)} benchmarks ran once, none reported an error")
EOF
