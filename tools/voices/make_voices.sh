#!/usr/bin/env bash
# Records the voice lines of a line set with espeak-ng and encodes them with
# oggenc: every row of data/lines/<set>.csv (TAB columns id, name, seconds,
# subtitle) gets data/lines/<set>/<id>.ogg spoken from its subtitle, and its
# seconds column is rewritten to the recording's length rounded up to whole
# seconds. Run again after changing a subtitle.
# Usage: tools/voices/make_voices.sh [set]   (default: passage)
set -euo pipefail
cd "$(dirname "$0")/../.."
SET=${1:-passage}
CSV=data/lines/$SET.csv
OUT=data/lines/$SET
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

# A slow, low English voice; espeak-ng is deterministic for a given text.
VOICE=(-v en-gb -s 135 -p 35 -a 120)

: > "$TMP/new.csv"
while IFS=$'\t' read -r id name seconds subtitle || [ -n "$id" ]; do
  [ -z "$id" ] && continue
  espeak-ng "${VOICE[@]}" -w "$TMP/line.wav" -- "$subtitle"
  # A touch of room: a short low-passed echo, then mono 22050 Hz.
  sox "$TMP/line.wav" -r 22050 -c 1 "$TMP/room.wav" gain -6 lowpass 5000 echo 0.8 0.6 60 0.25 norm -3
  oggenc -Q -q 1 -o "$OUT/$id.ogg" "$TMP/room.wav"
  length=$(soxi -D "$TMP/room.wav")
  secs=$(awk -v l="$length" 'BEGIN { s = int(l); if (s < l) s++; print s }')
  printf '%s\t%s\t%s\t%s\n' "$id" "$name" "$secs" "$subtitle" >> "$TMP/new.csv"
done < "$CSV"
cp "$TMP/new.csv" "$CSV"
