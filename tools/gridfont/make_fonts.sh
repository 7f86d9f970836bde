#!/usr/bin/env bash
# Regenerates the renderer's grid fonts from DejaVu Sans Mono
# (fonts-dejavu-core). Usage: tools/gridfont/make_fonts.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
cmake --build "$BUILD" --target gridfont
# The canvas's default font: cells 10 x 18, glyphs 8 x 16.
"$BUILD/bin/gridfont" "$FONT" 10 18 13 data/nacre2_font.png
# The legacy module's metrics font: cells 8 x 14, glyphs 6 x 12.
"$BUILD/bin/gridfont" "$FONT" 8 14 10 data/nacre_font.png
