#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs them.
#
#   tools/fuzz.sh                 every target for 20 seconds, up to nproc at once
#   tools/fuzz.sh TARGET SECONDS  one target (json, svg, script ...) for longer
#   tools/fuzz.sh all SECONDS     every target for SECONDS each
#   tools/fuzz.sh build           builds every target, runs none
#
# With FUZZ_BUILD set to a tree configured with -DVT_WITH_FUZZ=ON (the test
# command's sanitizer build), the targets are built and run there instead.
#
# Each target starts from its seeds in fuzz/corpus/<target>/ and keeps what
# it finds in build-fuzz/corpus/<target>/ (the tree is never written). A
# crash, a leak, a sanitizer report, a failed check, an input slower than one
# second or more than 2 GB of memory fails the run; the input that did it is
# kept as build-fuzz/artifacts/<target>-crash-... (or leak-, timeout-, oom-),
# and `build-fuzz/bin/fuzz_<target> <that file>` runs it again. The output of
# each target is in build-fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="$ROOT/build-fuzz"
OWN_TREE=1
if [ -n "${FUZZ_BUILD:-}" ]; then
  BUILD=$(cd "$FUZZ_BUILD" && pwd)
  OWN_TREE=0
fi

TARGET="${1:-all}"
SECONDS_EACH="${2:-20}"
JOBS="${FUZZ_JOBS:-$(nproc)}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed (tools/install-deps.sh test)" >&2
  exit 1
fi

CONFIGURE_OPTIONS=()
if command -v ccache >/dev/null 2>&1; then
  CONFIGURE_OPTIONS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# LLVM's linker when it is there (tools/install-deps.sh test installs it).
if command -v ld.lld >/dev/null 2>&1; then CONFIGURE_OPTIONS+=(-DVT_LINK_WITH_LLD=ON); fi
# One build at a time: runs of single targets may be started side by side.
mkdir -p "$BUILD"
exec 9>"$BUILD/.build-lock"
flock 9
if [ "$OWN_TREE" = 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_FUZZ=ON \
    -DVT_BUILD_GAME=OFF -DVT_BUILD_BENCH=OFF "${CONFIGURE_OPTIONS[@]}" >/dev/null
fi

if [ "$TARGET" = "all" ] || [ "$TARGET" = "build" ]; then
  TARGETS=()
  for src in fuzz/*.cpp; do TARGETS+=("$(basename "$src" .cpp)"); done
  cmake --build "$BUILD" -j "${BUILD_JOBS:-$JOBS}" --target fuzz_all
else
  if [ ! -f "fuzz/$TARGET.cpp" ]; then
    echo "fuzz: no target '$TARGET' (fuzz/$TARGET.cpp)" >&2
    exit 1
  fi
  TARGETS=("$TARGET")
  cmake --build "$BUILD" -j "${BUILD_JOBS:-$JOBS}" --target "fuzz_$TARGET"
fi

flock -u 9
exec 9>&-
[ "$TARGET" = "build" ] && exit 0

mkdir -p "$BUILD/artifacts" "$BUILD/logs"
# The script interpreter allows 1500 levels of evaluation; in an unoptimised
# build (the test command's sanitizer build) those frames need more than the
# usual 8 MB stack.
ulimit -s 65536

# One target: its working corpus first (new inputs go there), the seeds
# second (only read).
run_one() {
  local name="$1"
  local work="$BUILD/corpus/$name"
  local seeds="$ROOT/fuzz/corpus/$name"
  local dict=()
  mkdir -p "$work" "$seeds"
  [ -f "$ROOT/fuzz/$name.dict" ] && dict=(-dict="$ROOT/fuzz/$name.dict")
  if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$BUILD/bin/fuzz_$name" "$work" "$seeds" "${dict[@]}" \
      -max_total_time="$SECONDS_EACH" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
      -artifact_prefix="$BUILD/artifacts/$name-" -close_fd_mask=1 -print_final_stats=1 \
      >"$BUILD/logs/$name.log" 2>&1; then
    echo "fuzz: $name clean ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/logs/$name.log" | grep -o '[0-9]*$') runs in ${SECONDS_EACH}s)"
  else
    # A busy machine can stall one input past the second; such a timeout
    # counts only when the input is slow again when run alone.
    local slow
    slow=$(grep -o "Test unit written to .*timeout-[0-9a-f]*" "$BUILD/logs/$name.log" | sed 's/^Test unit written to //' || true)
    if [ -n "$slow" ] && ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error|FUZZ CHECK' "$BUILD/logs/$name.log"; then
      local again=0
      for _ in 1 2 3; do
        "$BUILD/bin/fuzz_$name" "$slow" -timeout=1 -rss_limit_mb=2048 -close_fd_mask=1 >>"$BUILD/logs/$name.log" 2>&1 || again=1
      done
      if [ "$again" -eq 0 ]; then
        echo "fuzz: $name clean, but one input timed out while the machine was busy and ran in time alone: $slow"
        return 0
      fi
    fi
    echo "fuzz: $name FAILED; reproducer in $BUILD/artifacts/, log $BUILD/logs/$name.log" >&2
    grep -E 'ERROR|FUZZ CHECK|SUMMARY|Test unit written' "$BUILD/logs/$name.log" | head -20 >&2 || true
    return 1
  fi
}
export -f run_one
export BUILD ROOT SECONDS_EACH

status=0
printf '%s\n' "${TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one "$1"' _ {} || status=1
exit "$status"
