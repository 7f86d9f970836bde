#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Works on a machine with no display and no sound card: it starts its own
# virtual X display (Xvfb, Mesa's software OpenGL) and runs OpenAL Soft on its
# null backend unless a test asks for another.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

tools/install-deps.sh test

JOBS=$(nproc)

# Includes run only downward through the layers (cmake/VtSubsystems.cmake).
python3 tools/check-layers.py

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVT_SANITIZE=ON -DVT_BUILD_GAME=OFF -DVT_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"

# A private X display for the window tests.
XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then DISP=":$n"; break; fi
done
Xvfb "$DISP" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 50); do
  xdpyinfo -display "$DISP" >/dev/null 2>&1 && break
  sleep 0.1
done

export DISPLAY="$DISP"
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null

status=0
(cd build && ctest --output-on-failure -j "$JOBS" --timeout 600) || status=1
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$JOBS" -L unit --timeout 600) || status=1

# Every fuzz target for a short bounded time (tools/fuzz.sh, build-fuzz/),
# up to nproc at once.
if command -v clang++ >/dev/null 2>&1; then
  tools/fuzz.sh all "${VT_FUZZ_SECONDS:-20}" || status=1
else
  echo "clang++ not found: fuzz targets not run" >&2
fi

if [ "$status" -eq 0 ]; then echo "all tests passed"; fi
exit "$status"
