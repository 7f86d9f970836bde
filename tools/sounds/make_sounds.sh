#!/usr/bin/env bash
# Synthesizes the game's interface, environment and creature sounds and the
# looping underwater music with sox, and encodes them with oggenc.
# Every sound in data/sfx/ comes from a recipe below; run this script again
# after changing one. Deterministic: sox's random sources get a fixed seed.
# Usage: tools/sounds/make_sounds.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
OUT=data/sfx
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT/ui" "$OUT/environmental" "$OUT/creatures"

RATE=22050
# sox with a fixed random seed (-R), mono, 16-bit at $RATE.
synth() { local out=$1; shift; sox -R -n -r "$RATE" -c 1 -b 16 "$out" "$@"; }
# Encodes a WAV as a small Ogg Vorbis file and drops the comment tags.
ogg() { oggenc -Q -q 1 -s 1 --resample "$RATE" -o "$2" "$1"; }
make_ogg() { local name=$1; shift; synth "$TMP/s.wav" "$@"; ogg "$TMP/s.wav" "$OUT/$name"; }

# -- interface ----------------------------------------------------------------
# A soft high tick for hovering a button.
make_ogg ui/click_hover.ogg   synth 0.04 sine 2400 fade q 0.002 0.04 0.03 vol 0.5
# A rounder double click for pressing one.
make_ogg ui/click_select.ogg  synth 0.09 sine 1400:700 fade q 0.003 0.09 0.06 vol 0.7
make_ogg ui/category_open.ogg synth 0.18 sine 500:1200 fade q 0.01 0.18 0.1 vol 0.5
make_ogg ui/brain_open.ogg    synth 0.35 sine 220:660 sine 330:990 remix - fade q 0.02 0.35 0.2 vol 0.5
make_ogg ui/brain_close.ogg   synth 0.35 sine 660:220 sine 990:330 remix - fade q 0.02 0.35 0.2 vol 0.5
make_ogg ui/limb_place.ogg    synth 0.12 sine 300:150 fade q 0.002 0.12 0.1 vol 0.8
make_ogg ui/limb_remove.ogg   synth 0.15 brownnoise vol 0.5 fade q 0.002 0.15 0.12 lowpass 800
make_ogg ui/cell_ablate.ogg   synth 0.2 whitenoise vol 0.3 fade q 0.001 0.2 0.18 highpass 2000
make_ogg ui/live_splash.ogg   synth 0.6 pinknoise vol 0.5 fade q 0.01 0.6 0.5 lowpass 1500
make_ogg ui/OPEN_CASE_01.ogg  synth 0.25 square 90:60 vol 0.4 fade q 0.005 0.25 0.2 lowpass 900
make_ogg ui/MECHANISM_04.ogg  synth 0.3 square 40 vol 0.4 fade q 0.005 0.3 0.1 lowpass 1200 tremolo 30 90
make_ogg ui/LOAD_CASSETTE_02.ogg synth 0.4 brownnoise fade q 0.01 0.4 0.3 bandpass 600 200 vol 0.7
make_ogg ui/CASSETTE_RATTLE_25.ogg synth 0.3 whitenoise tremolo 25 100 bandpass 1800 400 fade q 0.01 0.3 0.2 vol 0.4
make_ogg ui/TAPE_LOOP_02.ogg  synth 1.0 pinknoise vol 0.2 lowpass 3000 tremolo 2 20
# Two plain PCM clicks (8-bit mono and 16-bit mono).
synth "$TMP/c.wav" synth 0.05 sine 900:300 fade q 0.001 0.05 0.04 vol 0.8
sox -R "$TMP/c.wav" -b 8 -e unsigned-integer "$OUT/ui/clickimpact.wav"
synth "$OUT/ui/clickhighimpact.wav" synth 0.05 sine 2200:900 fade q 0.001 0.05 0.04 vol 0.8

# -- environment and creatures ------------------------------------------------
make_ogg environmental/beacon_capture_1.ogg synth 0.5 sine 523 sine 659 remix - fade q 0.01 0.5 0.3 vol 0.5
make_ogg environmental/beacon_capture_2.ogg synth 0.7 sine 659 sine 784 remix - fade q 0.01 0.7 0.4 vol 0.5
make_ogg environmental/egg_crack.ogg synth 0.15 whitenoise fade q 0.001 0.15 0.14 bandpass 2500 800 vol 0.7
make_ogg environmental/water_current.ogg synth 2.0 brownnoise vol 0.5 lowpass 400 tremolo 0.5 40 fade q 0.2 2.0 0.2
make_ogg creatures/eat_1.ogg synth 0.12 sine 180:90 fade q 0.005 0.12 0.08 vol 0.8
make_ogg creatures/eat_2.ogg synth 0.14 sine 220:100 fade q 0.005 0.14 0.09 vol 0.8
# The larynx call "hum" (a limb's throat): a short rising two-tone hum, PCM.
synth "$OUT/creatures/call_hum.wav" synth 0.4 sine 160:200 sine 240:300 remix - tremolo 12 40 fade q 0.03 0.4 0.15 vol 0.7

# -- music --------------------------------------------------------------------
# A slow 8-second underwater drone: two detuned low chords over filtered
# noise, faded at both ends by the same amount so the loop joins smoothly.
sox -R -n -r "$RATE" -c 1 -b 16 "$TMP/pad.wav" synth 8 sine 55 sine 82.5 sine 110.3 sine 164.8 remix - \
    tremolo 0.25 30 vol 0.4
sox -R -n -r "$RATE" -c 1 -b 16 "$TMP/sea.wav" synth 8 brownnoise vol 0.25 lowpass 300 tremolo 0.125 60
sox -R -m "$TMP/pad.wav" "$TMP/sea.wav" "$TMP/music.wav" reverb 60 fade h 0.5 8 0.5 norm -3
ogg "$TMP/music.wav" "$OUT/Uluru_underwater.ogg"

ls -l "$OUT" "$OUT"/*/
