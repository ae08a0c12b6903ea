#!/usr/bin/env bash
# Writes docs/bench/codepage-detection.md: how the tag code page detector reads the real-name
# data set under an English locale, beside ICU's general detector.
# Usage: bench/codepages/run.sh [build folder, default build-test]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-test}"
cmake --build "$build" -j2 --target codepage_detection >/dev/null
out="$root/docs/bench/codepage-detection.md"
{
    echo "# Code page detection of tag text"
    echo
    echo "Data set: tests/fixtures/codepages/legacy-names.tsv, real artists, albums and titles"
    echo "in 1250 (Polish, Czech, Hungarian, Croatian, Serbian Latin), 1251 (Russian, Ukrainian,"
    echo "Bulgarian), KOI8-R, 1253 (Greek), 1254 (Turkish), 1255 (Hebrew), 1256 (Arabic),"
    echo "874 (Thai), 932 (Japanese), 936 (Simplified Chinese), 949 (Korean),"
    echo "950 (Traditional Chinese), Western names with accents in 1252 and ASCII names. A file"
    echo "reads right when its title, artist and album all decode exactly as written. Locale"
    echo "en_US.UTF-8, the user's page \"Defined by System\" (1252). Made by bench/codepages/run.sh."
    echo
    echo "The detector's letter statistics and shape rules were tuned while this data set grew:"
    echo "it is the set they were checked on, not a held-out one."
    echo
    LANG=en_US.UTF-8 LC_ALL= LC_CTYPE= "$build/bin/codepage_detection"
} >"$out"
echo "Wrote $out"
