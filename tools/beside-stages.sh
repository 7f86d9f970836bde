#!/usr/bin/env bash
# The stages that ran beside the normal tests of tools/test.sh (the
# sanitizer build, then its tests), as the stage table records them: one
# "NAME|SECONDS|EXIT-STATUS" line each, read from the file the two write
# their ends to (build-asan/beside.times).
#
# A stage that should have ended but wrote no end is given as failed
# (status 1): the build always, the tests whenever the build passed. So is
# an end whose line is cut short or garbled. Work that was killed, or never
# ran, must fail the run, not pass it unseen.
#
#     beside-stages.sh TIMES-FILE
set -uo pipefail

BUILD="build (sanitizer, beside)"
TESTS="tests (sanitizer, beside)"

build_rc=""
tests_seen=0
while IFS='|' read -r name secs rc extra || [ -n "$name" ]; do
  [ -n "$name" ] || continue
  if ! [[ "$secs" =~ ^[0-9]+$ && "$rc" =~ ^[0-9]+$ && -z "$extra" ]]; then
    echo "the end of '$name' beside the tests is garbled: '$name|$secs|$rc${extra:+|$extra}'" >&2
    secs=0
    rc=1
  fi
  case "$name" in
    "$BUILD") build_rc="$rc" ;;
    "$TESTS") tests_seen=1 ;;
  esac
  echo "$name|$secs|$rc"
done < <(cat "${1:?usage: beside-stages.sh TIMES-FILE}" 2>/dev/null)

if [ -z "$build_rc" ]; then
  echo "the sanitizer build beside the tests never recorded its end" >&2
  echo "$BUILD|0|1"
elif [ "$build_rc" -eq 0 ] && [ "$tests_seen" -eq 0 ]; then
  echo "the sanitizer tests beside the normal tests never recorded their end" >&2
  echo "$TESTS|0|1"
fi
exit 0
