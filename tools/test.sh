#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Works on a machine with no display and no sound card: it starts its own
# virtual X display (Xvfb, Mesa's software OpenGL) and runs OpenAL Soft on its
# null backend unless a test asks for another.
#
# At the end it prints how long each stage took, also when a stage failed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

# The cores this process may use (nproc follows taskset and cgroup limits).
JOBS=$(nproc)

# ---- stage clock ------------------------------------------------------------
STAGE_NAMES=()
STAGE_SECS=()
STAGE_RESULTS=()
RUN_START=$(date +%s)
# stage NAME COMMAND...: runs COMMAND, records its time and whether it passed.
# A failing stage marks the run failed but later stages still run, so one
# broken test does not hide the others.
status=0
stage() {
  local name="$1"; shift
  local t0 rc=0
  t0=$(date +%s)
  echo "== $name" >&2
  "$@" || rc=$?
  record "$name" $(( $(date +%s) - t0 )) "$rc"
}
# record NAME SECONDS EXIT-STATUS: one line of the stage table.
record() {
  STAGE_NAMES+=("$1")
  STAGE_SECS+=("$2")
  if [ "$3" -eq 0 ]; then STAGE_RESULTS+=("ok"); else STAGE_RESULTS+=("FAILED"); status=1; fi
  return 0
}
fmt_secs() { printf '%d:%02d' $(( $1 / 60 )) $(( $1 % 60 )); }
stage_table() {
  local total=$(( $(date +%s) - RUN_START )) i
  echo
  echo "Stage times ($JOBS jobs)"
  for i in "${!STAGE_NAMES[@]}"; do
    printf '  %-28s %7s  %s\n' "${STAGE_NAMES[$i]}" "$(fmt_secs "${STAGE_SECS[$i]}")" "${STAGE_RESULTS[$i]}"
  done
  printf '  %-28s %7s\n' "whole run" "$(fmt_secs "$total")"
}

# The tests that failed, each with the end of what it printed, gathered from
# ctest's log of each test stage: a long run's output is often read only from
# its end, where the stage table is.
FAILED_TREES=()
failed_tests() {
  local tree log name shown=0
  for tree in "${FAILED_TREES[@]}"; do
    log="$tree/Testing/Temporary/LastTest.log"
    [ -e "$tree/Testing/Temporary/LastTestsFailed.log" ] || continue
    while IFS=: read -r _ name; do
      echo
      echo "---- failed in $tree: $name (the end of its output; all of it is in $log)"
      if [ "$shown" -lt 6 ]; then
        awk -v t="$name" '$0 ~ "Testing: " && index($0, "Testing: " t) && length($0) == index($0, t) + length(t) - 1 {on=1; next}
             on && /^<end of output>/ {exit} on' "$log" >"$tree/failed-output.txt"
        # A share of a program's tests that crashed names no failed test:
        # the last one it started is the one.
        grep '^\[ RUN      \]' "$tree/failed-output.txt" | tail -n 1 | sed 's/^/(the last test it started) /' || true
        tail -n 40 "$tree/failed-output.txt"
      fi
      shown=$((shown + 1))
    done <"$tree/Testing/Temporary/LastTestsFailed.log"
  done
}

XVFB_PIDS=()
BESIDE_PID=""
finish() {
  local p
  for p in "${XVFB_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -z "$BESIDE_PID" ] || kill -- "-$BESIDE_PID" 2>/dev/null || true
  failed_tests
  stage_table
}
trap finish EXIT

# A build that fails stops the run: nothing after it could be trusted.
must() { stage "$@"; [ "${STAGE_RESULTS[-1]}" = ok ] || exit 1; }

must "dependencies" tools/install-deps.sh test

# Includes run only downward through the layers (cmake/VtSubsystems.cmake).
must "layer check" python3 tools/check-layers.py
# Sources follow the committed layout (.clang-format).
stage "format check" tools/check-format.sh

configure() { local dir="$1"; shift; cmake -S . -B "$dir" "$@" >/dev/null; }
build() { local dir="$1"; shift; cmake --build "$dir" -j "$JOBS" "$@"; }
# Both builds link with ld.lld and compile each test program's sources six
# to a unit (VT_TEST_UNITY). The normal build keeps the game's -O2 and
# its warnings, with line tables for debug information: full debug
# information costs a third more to compile, and a failing test's report
# needs only files and lines.
must "configure (normal)" configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_LINK_WITH_LLD=ON -DVT_TEST_UNITY=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
must "build (normal)" build build
# The sanitizer build makes only the test programs and the tools they start,
# with line tables for its reports rather than full debug information, and
# optimised as the sanitizers' own guide advises (-O1): unoptimised, its
# tests took three times the processor time they take now, far more than
# the optimisation adds to the build. Its test programs take a fifth of a second each to start,
# so each program's tests run in eight processes that share them out, not
# one process per test.
#
# With clang, the sanitizer build is also the fuzzing build: its libraries
# carry the fuzzers' coverage, and the fuzz targets are built beside the test
# programs, so no third tree compiles the libraries again.
SANITIZER_CC=()
SANITIZER_FUZZ=()
SANITIZER_TARGETS=(vt_tests)
if command -v clang++ >/dev/null 2>&1; then
  SANITIZER_CC=(CC=clang CXX=clang++)
  SANITIZER_FUZZ=(-DVT_WITH_FUZZ=ON)
  SANITIZER_TARGETS+=(fuzz_all)
else
  echo "clang++ not found: the sanitizer build uses the default compiler and no fuzz target is run" >&2
fi
must "configure (sanitizer)" env "${SANITIZER_CC[@]}" bash -c 'cmake -S . -B "$@" >/dev/null' _ build-asan \
  -DCMAKE_BUILD_TYPE=Debug -DVT_SANITIZE=ON \
  -DVT_BUILD_GAME=OFF -DVT_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DVT_TEST_BATCHES=8 -DVT_LINK_WITH_LLD=ON -DVT_TEST_UNITY=ON "${SANITIZER_FUZZ[@]}"

# The script interpreter allows 1500 levels of evaluation, which the game's
# optimised frames fit in the usual 8 MB stack many times over; frames with
# the sanitizers' red zones need more.
run_asan_tests() {
  (cd build-asan && ulimit -s 65536 && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$JOBS" -L unit --timeout 600)
}
# The sanitizer build and then its tests run beside the normal tests, at the
# lowest priority: the window tests mostly wait on the games they drive,
# which keep the cores their pictures need, and the sanitizer work takes the
# rest. Each of the two writes its output to a log in build-asan/ (build.log,
# tests.log), and its time and exit status to build-asan/beside.times.
beside() {
  local t0 rc=0
  t0=$(date +%s)
  cmake --build build-asan -j "$JOBS" --target "${SANITIZER_TARGETS[@]}" >build-asan/build.log 2>&1 || rc=$?
  echo "build (sanitizer, beside)|$(( $(date +%s) - t0 ))|$rc" >>build-asan/beside.times
  [ "$rc" -eq 0 ] || return 0
  t0=$(date +%s)
  rc=0
  run_asan_tests >build-asan/tests.log 2>&1 || rc=$?
  echo "tests (sanitizer, beside)|$(( $(date +%s) - t0 ))|$rc" >>build-asan/beside.times
}
# Waits for the sanitizer build and tests, and records how each went
# (tools/beside-stages.sh: a stage that never recorded its end, such as tests
# killed part way, is a failed one); a failed build shows the end of its log
# and stops the run.
beside_ends() {
  local name secs rc
  wait "$BESIDE_PID" || true
  BESIDE_PID=""
  while IFS='|' read -r name secs rc; do
    record "$name" "$secs" "$rc"
    if [ "$rc" -ne 0 ]; then
      case "$name" in
        build*) tail -n 80 build-asan/build.log >&2; exit 1 ;;
        *) FAILED_TREES+=(build-asan); tail -n 40 build-asan/tests.log >&2 ;;
      esac
    fi
  done < <(tools/beside-stages.sh build-asan/beside.times)
}

# Private X displays for the window tests. A window test needs a display to
# itself (a second game on it would take the first one's focus, pointer and
# keys); ctest hands the displays out from a resource file that lists their
# numbers (tests/support/display_slot.cpp points DISPLAY at the one a test
# got), and the unit tests run beside the window tests at a lower priority,
# so a game a window test drives keeps the cores its times need. One display
# by default ($VT_WINDOW_DISPLAYS sets another number): two games side by
# side fall behind the times their tests allow on a machine that is busy or
# has two cores.
WINDOW_DISPLAYS=${VT_WINDOW_DISPLAYS:-1}
DISPLAYS=()
n=90
while [ "${#DISPLAYS[@]}" -lt "$WINDOW_DISPLAYS" ] && [ "$n" -le 160 ]; do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PIDS+=($!)
    DISPLAYS+=("$n")
  fi
  n=$((n + 1))
done
ready=()
for d in "${DISPLAYS[@]}"; do
  for _ in $(seq 1 50); do
    if xdpyinfo -display ":$d" >/dev/null 2>&1; then ready+=("$d"); break; fi
    sleep 0.1
  done
done
DISPLAYS=("${ready[@]}")
[ "${#DISPLAYS[@]}" -gt 0 ] || { echo "no X display could be started for the window tests" >&2; exit 1; }
ids=""
for d in "${DISPLAYS[@]}"; do ids+="${ids:+, }{\"id\": \"$d\", \"slots\": 1}"; done
printf '{"version": {"major": 1, "minor": 0}, "local": [{"display": [%s]}]}\n' "$ids" >build/window-displays.json

export DISPLAY=":${DISPLAYS[0]}"
export VT_TESTS_YIELD_TO_WINDOWS=1
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null

# ctest starts the tests that took longest in the last run first, so no long
# one is left to run alone at the end of a stage; a fresh build has no last
# run and takes the times kept in tools/test-costs/ (the tests that took a
# second or more, per build) instead.
seed_costs() {
  local dir="$1/Testing/Temporary"
  if [ ! -e "$dir/CTestCostData.txt" ] && [ -e "$2" ]; then
    mkdir -p "$dir"
    cp "$2" "$dir/CTestCostData.txt"
  fi
}
seed_costs build tools/test-costs/normal.txt
seed_costs build-asan tools/test-costs/sanitizer.txt

rm -f build-asan/beside.times
set -m
nice -n 19 bash -c "$(declare -f beside run_asan_tests); JOBS=$JOBS; SANITIZER_TARGETS=(${SANITIZER_TARGETS[*]}); beside" &
BESIDE_PID=$!
set +m
echo "== build (sanitizer) and then its tests, beside the normal tests: their output is in build-asan/build.log and build-asan/tests.log" >&2

# The normal run includes the benchmarks' smoke run (label "bench"): each
# benchmark program once, briefly; one that reports an error or crashes fails
# it (bench/support/smoke.sh).
run_tests() {
  (cd build && ctest --output-on-failure -j "$JOBS" --timeout 600 --resource-spec-file window-displays.json) ||
    { FAILED_TREES+=(build); return 1; }
}
stage "tests (normal)" run_tests
beside_ends

# Every fuzz target for a short bounded time (tools/fuzz.sh, in the
# sanitizer build), up to $JOBS at once, five seconds each: enough for each
# target to run its seeds and try inputs around them, and short enough that
# the whole command keeps within its half hour on two cores. Longer fuzzing
# is tools/fuzz.sh's own run.
if [ "${#SANITIZER_FUZZ[@]}" -gt 0 ]; then
  stage "fuzz run" env FUZZ_BUILD=build-asan tools/fuzz.sh all "${VT_FUZZ_SECONDS:-5}"
fi

if [ "$status" -eq 0 ]; then echo "all tests passed"; fi
exit "$status"
