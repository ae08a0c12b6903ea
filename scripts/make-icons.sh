#!/usr/bin/env bash
# Draws the programs' icon into data/icons/hicolor/<n>x<n>/apps/orvane-sonoprobe.png, the files
# that installing puts into the icon theme.
#   scripts/make-icons.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target WriteIconFiles -j2 >/dev/null
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
  "$build/bin/WriteIconFiles" "$root/data/icons" orvane-sonoprobe
