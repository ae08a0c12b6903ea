#!/usr/bin/env bash
# The cost of settings in a console walk: `Sonoprobe -a -d` over FOLDERS folders (default 200)
# of one small file each, once with a small user hive and once with a hive of about 9 MB (a
# user whose other programs keep much in the registry). Every folder reads the settings again;
# the walk should cost about the same with either hive. Best of RUNS (3) runs, warm cache.
# Writes docs/bench/hive-walk.md.
#
#   bench/hive-walk.sh [FOLDERS]
#
# Environment: RUNS, BUILD_DIR (build-rel), BENCH_WORK (a private temporary folder, removed
# afterwards unless given).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
folders=${1:-200}
runs=${RUNS:-3}
build=${BUILD_DIR:-$repo/build-rel}
if [ -n "${BENCH_WORK:-}" ]; then
    work=$BENCH_WORK
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSONO_TESTS=OFF >/dev/null
cmake --build "$build" --target Sonoprobe SonoprobeCtrl dispcall -j2 >/dev/null

tree=$work/hive-walk
rm -rf "$tree"
for ((k = 0; k < folders; k++)); do
    mkdir -p "$tree/$(printf 'album%03d' "$k")"
    # A WAVE header of 8 kHz mono 8-bit audio without samples.
    printf 'RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00data\x00\x00\x00\x00' \
        >"$tree/$(printf 'album%03d' "$k")/track.wav"
done

export DISPLAY= WAYLAND_DISPLAY= XDG_DATA_HOME=$work/data
small=$work/config-small
large=$work/config-large
rm -rf "$small" "$large"
for config in "$small" "$large"; do
    XDG_CONFIG_HOME=$config "$build/bin/dispcall" --register "$build/bin/libSonoprobeCtrl.so"
done
# One setting in the small hive; in the large one also some 9 MB of other programs' keys,
# written as the registry writes them.
/usr/bin/python3 - "$small/Orvane/registry/current_user.reg" "$large/Orvane/registry/current_user.reg" <<'PY'
import sys
for path, fillers in ((sys.argv[1], 0), (sys.argv[2], 60000)):
  with open(path, "a", encoding="utf-8") as hive:
    hive.write('[Software\\Orvane\\Sonoprobe\\Settings]\n"FontSize"=dword:00000009\n')
    for k in range(fillers):
        hive.write('[Software\\Other\\Program%05d\\Recent]\n"File"="%s"\n"Count"=dword:%08x\n'
                   % (k, "/home/user/Documents/" + "x" * 90, k))
PY
hive_size=$(stat -c %s "$large/Orvane/registry/current_user.reg")

measure() { # CONFIG: best wall time in seconds
    local best="" start end elapsed
    XDG_CONFIG_HOME=$1 "$build/bin/Sonoprobe" -a -d "$tree/*.wav" >"$work/out.txt"
    for ((r = 0; r < runs; r++)); do
        start=$EPOCHREALTIME
        XDG_CONFIG_HOME=$1 "$build/bin/Sonoprobe" -a -d "$tree/*.wav" >/dev/null
        end=$EPOCHREALTIME
        elapsed=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || (($(echo "$elapsed < $best" | bc -l))); then best=$elapsed; fi
    done
    echo "$best"
}
small_time=$(measure "$small")
large_time=$(measure "$large")
reports=$(grep -c '^File      : ' "$work/out.txt" || true)

md=$repo/docs/bench/hive-walk.md
mkdir -p "$repo/docs/bench"
{
    echo "# Settings in a console walk"
    echo
    echo "\`Sonoprobe -a -d\` over $folders folders of one file each ($reports reports), warm cache,"
    echo "best of $runs runs; measured $(date -u +%Y-%m-%d) by \`bench/hive-walk.sh $folders\` on a"
    echo "$(nproc)-core machine shared with other work."
    echo
    echo "| User hive | Size (bytes) | Time (s) |"
    echo "|---|---:|---:|"
    printf '| small | %s | %.3f |\n' "$(stat -c %s "$small/Orvane/registry/current_user.reg")" "$small_time"
    printf '| large | %s | %.3f |\n' "$hive_size" "$large_time"
} >"$md"
cat "$md"
