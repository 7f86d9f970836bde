#!/usr/bin/env bash
# Makes the small packed data set in data/ from the sources in
# data/munged_src/: "mungedText" (texts), "mungedSVG" (SVG sources) and
# "mungedPNG" (an image sheet), each with its CSV map. The entries are named
# by their paths relative to data/, as the game asks for them.
# Usage: tools/packer/make_test_pack.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
g++ -std=c++20 -O2 tools/packer/packer.cpp -I/usr/include/stb -lstb -o "$TMP/vt_packer"

# Two tiny solid cells as binary PPM images (read by stb_image).
cell() { # name width height r g b
    { printf 'P6\n%d %d\n255\n' "$2" "$3"
      for _ in $(seq 1 $(($2 * $3))); do printf "\\x$(printf %02x "$4")\\x$(printf %02x "$5")\\x$(printf %02x "$6")"; done
    } > "data/munged_src/png/$1"
}
cell red.ppm 4 3 205 59 47
cell blue.ppm 2 5 94 191 216
cell gold.ppm 6 2 232 171 49

"$TMP/vt_packer" text data data/mungedText.txt data/mungedTextMap.csv \
    munged_src/texts/hello.txt munged_src/texts/unicode.txt munged_src/texts/lines.txt
"$TMP/vt_packer" text data data/mungedSVG.txt data/mungedSVGMap.csv \
    munged_src/svg/square.svg munged_src/svg/dot.svg
"$TMP/vt_packer" png data data/mungedPNG.png data/mungedPNGMap.csv \
    munged_src/png/red.ppm munged_src/png/blue.ppm munged_src/png/gold.ppm
cat data/mungedTextMap.csv data/mungedSVGMap.csv data/mungedPNGMap.csv
