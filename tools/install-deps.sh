#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need.
# Idempotent: does nothing when everything is there already.
# Usage: install-deps.sh [play|test]
set -euo pipefail

PKGS=(
  build-essential cmake pkg-config
  libglfw3-dev libepoxy-dev libgl1-mesa-dev libgl1-mesa-dri
  libopenal-dev libopenal1 libstb-dev libbox2d-dev libcurl4-openssl-dev
  libpugixml-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.4-dev  # only for tools/zuzev-bench, the ZuzeV-Lua speed comparison
  xvfb xauth xdotool x11-utils
  fonts-dejavu-core libfreetype-dev
  sox libsox-fmt-all vorbis-tools espeak-ng
)
# The desktop's folder dialog is only needed to play, not to test.
if [ "${1:-}" = "play" ]; then PKGS+=(zenity); fi
# The fuzz targets (tools/fuzz.sh): clang with its libFuzzer and sanitizer
# runtimes.
if [ "${1:-}" = "test" ]; then PKGS+=(clang libclang-rt-14-dev); fi
# The linker the test command's builds link with.
if [ "${1:-}" = "test" ]; then PKGS+=(lld); fi
# The layout check of the test command (tools/check-format.sh).
if [ "${1:-}" = "test" ]; then PKGS+=(clang-format); fi
# The pool tests' HTTPS stand-in (tests/pool/pool_stub.py): python3, and
# openssl, which makes its throw-away certificates at test time.
if [ "${1:-}" = "test" ]; then PKGS+=(python3 openssl); fi

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
