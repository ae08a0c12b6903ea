#!/usr/bin/env bash
# The tagger's main window against a command-line tagger from Debian (kid3-cli) on the same
# work, warm cache, every program on one CPU:
#   listing: a folder of COUNT tagged MP3 files until the last row shows; kid3-cli reads the
#            same tags of every file (select all, then the tags of each file in turn)
#   saving:  one field (the artist) changed on 100 files; the window's figure leaves out the
#            pauses made on purpose: 100 ms before each row, 1 ms per copied 4 KiB block
# Best of RUNS runs each; peak memory of a listing of COUNT and of COUNT/10 files. Writes
# docs/bench/tagger.md.
#
#   bench/compare-tagger.sh [COUNT]     (default 1000)
# Environment: RUNS (3), PIN_CPU (0), BUILD_DIR (build-rel), BENCH_WORK (a private temporary
# folder, removed afterwards unless given).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-1000}
runs=${RUNS:-3}
build=${BUILD_DIR:-$repo/build-rel}
saved=100
if [ -n "${BENCH_WORK:-}" ]; then
    work=$BENCH_WORK
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
pin=()
[ -n "${PIN_CPU-0}" ] && pin=(taskset -c "${PIN_CPU-0}")

"$repo/scripts/install-deps.sh"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target tagger_list_save >/dev/null
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME"

# The corpus: one lame-encoded master (3 s), copied and tagged by mutagen as ID3v2.3 with the
# seven fields, a cover, lyrics and a user text.
corpus() { # folder files
    mkdir -p "$1"
    [ -f "$work/master.mp3" ] || ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=3" -ac 2 \
        -ar 44100 -f wav - | lame --quiet -b 128 - "$work/master.mp3"
    /usr/bin/python3 - "$work/master.mp3" "$1" "$2" <<'PY'
import shutil, sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TCON, TYER, COMM, TRCK, APIC, USLT, TXXX
master, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
for i in range(count):
    path = f"{folder}/{i:04d} - Track {i}.mp3"
    shutil.copyfile(master, path)
    tags = ID3()
    for frame in (TIT2(encoding=3, text=f"Track {i}"), TPE1(encoding=3, text="Artist"),
                  TALB(encoding=3, text="Album"), TCON(encoding=3, text="Rock"),
                  TYER(encoding=3, text="1999"), COMM(encoding=3, lang="eng", desc="", text="c"),
                  TRCK(encoding=3, text=str(i + 1)),
                  APIC(encoding=0, mime="image/png", type=3, desc="", data=b"\x89PNG" + bytes(2000)),
                  USLT(encoding=3, lang="eng", desc="", text="la la"), TXXX(encoding=3, desc="K", text="v")):
        tags.add(frame)
    tags.save(path, v2_version=3)
PY
}

best() { sort -n | head -1; }
# Wall time of a command in milliseconds and its peak memory in KiB.
timed() { # command...
    /usr/bin/time -f "%e %M" -o "$work/time" "${pin[@]}" "$@" >"$work/stdout" 2>"$work/stderr" || {
        cat "$work/stderr" >&2
        return 1
    }
    awk '{printf "%.1f %d\n", $1 * 1000, $2}' "$work/time"
}

load=$(cut -d' ' -f1 /proc/loadavg)
corpus "$work/list" "$count"
corpus "$work/small" "$((count / 10))"
tagger="$build/bin/tagger_list_save"

# Warm the cache.
"$tagger" list "$work/list" >/dev/null
kid3-cli -c "select all" -c "get all" "$work/list" >/dev/null

window_list=() window_process=() window_peak=0 kid3_list_ms=() kid3_peak=0
for _ in $(seq "$runs"); do
    read -r ms window_peak < <(timed "$tagger" list "$work/list")
    window_process+=("$ms")
    window_list+=("$(awk '{print $2}' "$work/stdout")")
    read -r ms peak < <(timed kid3-cli -c "select all" -c "get all" -c "select first" -c "get" "$work/list")
    kid3_list_ms+=("$ms")
    kid3_peak=$peak
done
read -r _ window_small_peak < <(timed "$tagger" list "$work/small")
read -r _ kid3_small_peak < <(timed kid3-cli -c "select all" -c "get all" "$work/small")

window_save=() kid3_save=()
for run in $(seq "$runs"); do
    rm -rf "$work/save" && mkdir "$work/save" && cp "$work/small/"*.mp3 "$work/save/"
    line=$("${pin[@]}" "$tagger" save "$work/save" "$saved")
    window_save+=("$(awk '{print $2}' <<<"$line")")
    rm -rf "$work/save" && mkdir "$work/save" && cp "$work/small/"*.mp3 "$work/save/"
    read -r ms _ < <(timed kid3-cli -c "select all" -c "set artist 'Saved Artist $run'" -c "save" "$work/save")
    kid3_save+=("$ms")
done

wl=$(printf '%s\n' "${window_list[@]}" | best)
wp=$(printf '%s\n' "${window_process[@]}" | best)
kl=$(printf '%s\n' "${kid3_list_ms[@]}" | best)
ws=$(printf '%s\n' "${window_save[@]}" | best)
ks=$(printf '%s\n' "${kid3_save[@]}" | best)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

report="$repo/docs/bench/tagger.md"
cat >"$report" <<MD
# Trackwright against kid3-cli

\`bench/compare-tagger.sh $count\`, best of $runs runs, warm cache, one CPU. Files: one lame-encoded
3 s master, copied and tagged by mutagen (ID3v2.3: seven fields, a 2 KB cover, lyrics, a user
text). kid3-cli $(kid3-cli --help 2>&1 | head -1 | awk '{print $2}'). Load average when the run started: $load on
$(nproc) CPUs (a shared machine: every pause of a millisecond wakes late, which the save's
figure feels most).

| Work | Trackwright | kid3-cli | Trackwright / kid3-cli |
|---|---|---|---|
| list $count files until the last row shows, whole process | $wp ms | $kl ms | $(ratio "$wp" "$kl") |
| the same, the listing alone (inside the window's process) | $wl ms | | |
| save one field on $saved files (less the pauses made on purpose) | $ws ms | $ks ms | $(ratio "$ws" "$ks") |
| peak memory, listing $((count / 10)) files (whole process) | $window_small_peak KiB | $kid3_small_peak KiB | |
| peak memory, listing $count files (whole process) | $window_peak KiB | $kid3_peak KiB | |

Whole-process figures include start-up (for Trackwright: Qt, the component, an offscreen
main window). The listing alone and the save are timed inside Trackwright's process
(\`bench/tagger/tagger_list_save.cpp\`: the main window offscreen, from the start of the
listing until the last row is painted; from the save command until the last row is written);
kid3-cli's save is its whole process. The save pauses on purpose so that a person can follow
it and the system stays responsive: 100 ms before each row, and the writer 1 ms after each
4 KiB block it copies; the figure above leaves them out, so a real save of $saved rows of these
files takes more than $((saved / 10)) s longer. Each written file is also synced to disk before it replaces
the old one (kid3-cli does not sync).
MD
cat "$report"
