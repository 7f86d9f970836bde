#!/usr/bin/env bash
# Regenerates the game's bitmap fonts in data/gfx/fonts/ from the DejaVu fonts
# that Debian ships (package fonts-dejavu-core).
# Usage: make-fonts.sh [path to the built bmfont tool]
set -euo pipefail
cd "$(dirname "$0")/../.."
TOOL=${1:-build/bin/bmfont}
DEJAVU=/usr/share/fonts/truetype/dejavu
OUT=data/gfx/fonts
# Printable ASCII, Latin-1 letters and signs, and the dashes, quotes,
# ellipsis and euro sign that typed or pasted text often carries.
CHARS="32-126,160-255,0x2013,0x2014,0x2018,0x2019,0x201C,0x201D,0x2026,0x20AC"

mkdir -p "$OUT"
rm -f "$OUT"/devarorav*.xml "$OUT"/devarorav*.png
"$TOOL" --font "$DEJAVU/DejaVuSans.ttf"               --size 16 --name devarorav       --out "$OUT" --chars "$CHARS"
"$TOOL" --font "$DEJAVU/DejaVuSans-Bold.ttf"          --size 16 --name devarorav_bold  --out "$OUT" --chars "$CHARS"
"$TOOL" --font "$DEJAVU/DejaVuSans.ttf"               --size 12 --name devarorav_small --out "$OUT" --chars "$CHARS"
# The compact variant for dense panels and part lists: condensed bold.
"$TOOL" --font "$DEJAVU/DejaVuSansCondensed-Bold.ttf" --size 13 --name devaroravPcs    --out "$OUT" --chars "$CHARS"
