#!/usr/bin/env bash
# Builds the Debian package with cpack and has lintian, Debian's own package checker, check it:
# any error or warning fails.
#
#   scripts/check-package.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build-release, configured as the README's release build when it is not
# configured yet; CI passes the test build it has just built, whose package holds the same
# files and metadata.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSONO_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 >/dev/null
rm -f "$build"/sonoprobe_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/sonoprobe_*.deb)
lintian --fail-on error,warning "$package"
echo "lintian accepts $(basename "$package")"
