#!/usr/bin/env bash
# Runs one of the asset generators the build makes, into a scratch folder,
# and compares what it writes with the committed files it made: a generator
# that no longer runs, or no longer makes what the game ships, fails here
# rather than on the day someone needs it.
# Usage: tools/smoke-tools.sh BIN_DIR TOOL
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$1
TOOL=$2
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
DEJAVU=/usr/share/fonts/truetype/dejavu

# same MADE COMMITTED: the file the tool made matches the committed one.
same() {
  [ -s "$1" ] || { echo "$TOOL wrote no $1" >&2; exit 1; }
  cmp "$1" "$2" || { echo "$TOOL made $1 unlike the committed $2" >&2; exit 1; }
}

case "$TOOL" in
  effects)
    "$BIN/effects" "$TMP"
    for f in speedworm.png spark.png; do same "$TMP/$f" "data/gfx/effects/$f"; done ;;
  gridfont)
    "$BIN/gridfont" "$DEJAVU/DejaVuSansMono.ttf" 10 18 13 "$TMP/nacre2_font.png"
    same "$TMP/nacre2_font.png" data/nacre2_font.png ;;
  bmfont)
    "$BIN/bmfont" --font "$DEJAVU/DejaVuSans.ttf" --size 16 --name devarorav --out "$TMP" \
      --chars "32-126,160-255,0x2013,0x2014,0x2018,0x2019,0x201C,0x201D,0x2026,0x20AC"
    for f in devarorav.xml devarorav_0.png; do same "$TMP/$f" "data/gfx/fonts/$f"; done ;;
  gifmaker)
    "$BIN/gifmaker" "$TMP" >/dev/null
    for f in tests/scene2d/gif/fixtures/*.gif; do same "$TMP/$(basename "$f")" "$f"; done ;;
  vt_packer)
    (cd data && "$BIN/vt_packer" text . "$TMP/t.txt" "$TMP/t.csv" \
      munged_src/texts/hello.txt munged_src/texts/unicode.txt munged_src/texts/lines.txt)
    same "$TMP/t.txt" data/mungedText.txt
    same "$TMP/t.csv" data/mungedTextMap.csv ;;
  creaturemaker)
    # Every shipped creature as the maker writes it today: a file left with
    # an older text of a shipped script refuses the creatures loaded after it.
    "$BIN/creaturemaker" "$TMP" >/dev/null 2>&1
    for f in data/creatures/*.json; do same "$TMP/$(basename "$f")" "$f"; done ;;
  *)
    echo "smoke-tools.sh: no smoke run for $TOOL" >&2; exit 2 ;;
esac
echo "$TOOL: ok"
