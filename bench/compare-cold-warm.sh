#!/usr/bin/env bash
# Console mode over a library that is not in the page cache, and over a large warm one, side
# by side with the floor program and the peers that read a whole folder in one process:
#   cold  COLD files (default 1000), the page cache dropped before every run of every program
#         (writing /proc/sys/vm/drop_caches needs root: without it the script says so and stops)
#   warm  WARM names (default 10000): hard links of the same files, after one warm-up run
# Sonoprobe runs twice: as shipped (reading ahead while it reports) and with
# SONOPROBE_READAHEAD=0, the sequential reader it was before. ffprobe starts once per file and
# is left out (over a hundred times the floor's time on a warm cache, bench/compare-peers.sh).
# Every program runs on the same CPU; times are whole processes, best of RUNS runs, and every
# ratio is to the floor program's time of the same run. Writes docs/bench/cold-warm.md and
# docs/bench/cold-warm.png.
#
#   bench/compare-cold-warm.sh [COLD [WARM]]
#
# Environment: RUNS (3), PIN_CPU (0; empty for no pinning), BUILD_DIR (build-rel), BENCH_WORK
# (a private temporary folder, removed afterwards unless given; a corpus made there before is
# used again), SECONDS_PER_FILE (10).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cold_count=${1:-1000}
warm_count=${2:-10000}
runs=${RUNS:-3}
cores=$(nproc)
build=${BUILD_DIR:-$repo/build-rel}
seconds=${SECONDS_PER_FILE:-10}
if [ -n "${BENCH_WORK:-}" ]; then
    work=$BENCH_WORK
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
python=/usr/bin/python3

if [ "$(id -u)" -ne 0 ] || ! [ -w /proc/sys/vm/drop_caches ]; then
    echo "The cold runs drop the page cache, which needs root (/proc/sys/vm/drop_caches)." >&2
    exit 1
fi

"$repo/scripts/install-deps.sh"
for package in libimage-exiftool-perl mediainfo libtag1-dev gnuplot-nox bc; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package"
done

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSONO_TESTS=OFF >/dev/null
cmake --build "$build" --target Sonoprobe SonoprobeCtrl dispcall -j2 >/dev/null
mkdir -p "$work/bin"
cc -O2 -Wall -Wextra -o "$work/bin/floor" "$repo/bench/floor.c"
c++ -O2 -Wall -Wextra -o "$work/bin/taglib_reader" "$repo/bench/taglib_reader.cc" \
    $(pkg-config --cflags --libs taglib)

corpus=$work/corpus
if [ ! -f "$corpus/manifest.tsv" ] || [ "$(wc -l <"$corpus/manifest.tsv")" -ne "$cold_count" ]; then
    echo "Making $cold_count files..." >&2
    "$repo/scripts/make-encoder-corpus.sh" --seconds "$seconds" "$corpus" "$cold_count" \
        >/dev/null 2>"$work/corpus.log"
fi
warm=$work/warm
rm -rf "$warm"
mkdir -p "$warm"
mapfile -t names < <(ls "$corpus/audio")
for ((k = 0; k < warm_count; k++)); do
    name=${names[k % ${#names[@]}]}
    ln "$corpus/audio/$name" "$warm/$(printf '%05d' "$k")-$name"
done

export DISPLAY= WAYLAND_DISPLAY= XDG_DATA_HOME=$work/data
config=$work/config
rm -rf "$config"
XDG_CONFIG_HOME=$config "$build/bin/dispcall" --register "$build/bin/libSonoprobeCtrl.so"
pin=${PIN_CPU-0}
[ -z "$pin" ] || taskset -cp "$pin" $$ >/dev/null

tools=(floor Sonoprobe Sonoprobe-sequential TagLib mutagen exiftool mediainfo)
command_for() { # TOOL FOLDER: the command line in the array `command`
    case $1 in
    floor) command=("$work/bin/floor" "$2") ;;
    Sonoprobe) command=(env XDG_CONFIG_HOME="$config" "$build/bin/Sonoprobe" -a "$2/*.*") ;;
    Sonoprobe-sequential)
        command=(env XDG_CONFIG_HOME="$config" SONOPROBE_READAHEAD=0 "$build/bin/Sonoprobe" -a
            "$2/*.*")
        ;;
    TagLib) command=("$work/bin/taglib_reader" "$2") ;;
    mutagen) command=("$python" "$repo/bench/mutagen_reader.py" "$2") ;;
    exiftool) command=(exiftool -q "$2") ;;
    mediainfo) command=(mediainfo "$2") ;;
    esac
}

# measure TOOL FOLDER cold|warm: the best wall time of $runs runs, in seconds.
measure() {
    local best="" start end elapsed command
    command_for "$1" "$2"
    [ "$3" = cold ] || "${command[@]}" >/dev/null 2>&1 || true
    for ((r = 0; r < runs; r++)); do
        if [ "$3" = cold ]; then
            sync
            echo 3 >/proc/sys/vm/drop_caches
        fi
        start=$EPOCHREALTIME
        "${command[@]}" >/dev/null 2>&1 || true
        end=$EPOCHREALTIME
        elapsed=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || (($(echo "$elapsed < $best" | bc -l))); then
            best=$elapsed
        fi
    done
    echo "$best"
}

# The reports must not change with reading ahead, cold or warm.
command_for Sonoprobe "$corpus/audio"
sync
echo 3 >/proc/sys/vm/drop_caches
"${command[@]}" >"$work/ahead.txt" 2>&1 || true
command_for Sonoprobe-sequential "$corpus/audio"
"${command[@]}" >"$work/sequential.txt" 2>&1 || true
cmp -s "$work/ahead.txt" "$work/sequential.txt" ||
    echo "warning: the reports differ with and without reading ahead" >&2

declare -A cold_time warm_time
for tool in "${tools[@]}"; do
    echo "Measuring $tool..." >&2
    cold_time[$tool]=$(measure "$tool" "$corpus/audio" cold)
    warm_time[$tool]=$(measure "$tool" "$warm" warm)
done

mkdir -p "$repo/docs/bench"
md=$repo/docs/bench/cold-warm.md
data=$work/cold-warm.dat
ratio() { echo "$1 / $2" | bc -l; }
{
    echo "# Console mode on a cold and on a warm page cache"
    echo
    echo "Cold: $cold_count encoder-made files of $seconds s (\`scripts/make-encoder-corpus.sh\`), the"
    echo "page cache dropped before every run. Warm: $warm_count names (hard links of the same files)"
    echo "after a warm-up run. Measured $(date -u +%Y-%m-%d) by \`bench/compare-cold-warm.sh"
    echo "$cold_count $warm_count\` on a $cores-core virtual machine shared with other work (its disk"
    echo "is virtual too); whole processes, best of $runs runs; ratios to the floor program's time."
    [ -z "$pin" ] || echo "Every program runs on CPU $pin."
    echo "Sonoprobe-sequential is Sonoprobe with SONOPROBE_READAHEAD=0 (no reading ahead)."
    echo
    echo "| Program | Cold (s) | Cold, ratio to floor | Warm (s) | Warm, ratio to floor | Warm, files per second |"
    echo "|---|---:|---:|---:|---:|---:|"
    for tool in "${tools[@]}"; do
        printf '| %s | %.3f | %.2f | %.3f | %.2f | %.0f |\n' "$tool" "${cold_time[$tool]}" \
            "$(ratio "${cold_time[$tool]}" "${cold_time[floor]}")" "${warm_time[$tool]}" \
            "$(ratio "${warm_time[$tool]}" "${warm_time[floor]}")" \
            "$(ratio "$warm_count" "${warm_time[$tool]}")"
    done
    echo
    echo "![Time as a ratio to the floor program, cold and warm](cold-warm.png)"
} >"$md"
for tool in "${tools[@]}"; do
    printf '%s %s %s\n' "$tool" "$(ratio "${cold_time[$tool]}" "${cold_time[floor]}")" \
        "$(ratio "${warm_time[$tool]}" "${warm_time[floor]}")"
done >"$data"
gnuplot <<GNUPLOT
set terminal pngcairo size 900,420 font ",10"
set output "$repo/docs/bench/cold-warm.png"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set logscale y
set grid ytics
set xtics rotate by -30
set ylabel "time / floor program's time (lower is better)"
set title "$cold_count files on a cold cache, $warm_count names on a warm cache"
set key top left
plot "$data" using 2:xtic(1) title "cold" linecolor rgb "#70a0d0", \
     "" using 3 title "warm" linecolor rgb "#102040"
GNUPLOT
cat "$md"
