#!/usr/bin/env bash
# Takes the tagger's main window at its default size and at its minimum size (900 by 450) on a
# virtual X display with a window manager, over a folder whose tracks read "n/total", so that
# the labels, the track, length and bitrate cells and the mark column can be checked by eye:
# docs/screenshots/tagger-default-size.png and tagger-minimum-size.png.
#   scripts/take-layout-screenshots.sh [BUILD_DIR]   (default: build-screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-screenshots}
out="$root/docs/screenshots"
for tool in Xvfb openbox xdotool python3 lame ffmpeg; do
  if ! command -v "$tool" >/dev/null; then
    echo "Missing $tool: apt-get install xvfb openbox xdotool python3 python3-mutagen lame ffmpeg"
    exit 1
  fi
done

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DSONO_TESTS=OFF >/dev/null
cmake --build "$build" --target Trackwright SonoprobeCtrl -j2 >/dev/null
tagger="$build/bin/Trackwright"

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 500))
Xvfb "$display" -screen 0 1280x860x24 -br -nocursor -nolisten tcp -fbdir "$work" &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable &
pids+=($!)
sleep 1
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export ASAN_OPTIONS=detect_leaks=0
mkdir -p "$XDG_CONFIG_HOME"

retry() {
  for _ in $(seq 20); do "$@" 2>/dev/null && return 0; sleep 0.3; done
  "$@"
}
snap() { # name left top right bottom
  python3 "$root/scripts/xwd-to-png.py" "$work/Xvfb_screen0" "$out/$1.png" "$2" "$3" "$4" "$5"
}

# Fifteen encoder-made files of an album, tracks "n/15", one of them with a name to edit.
music="$work/Music/Harbour"
mkdir -p "$music"
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=2 -ac 2 -y "$work/tone.wav"
lame --quiet -V 4 "$work/tone.wav" "$work/tone.mp3"
/usr/bin/python3 - "$work/tone.mp3" "$music" <<'PY'
import shutil, sys
from mutagen.id3 import ID3, TALB, TCON, TIT2, TPE1, TRCK, TYER
source, folder = sys.argv[1:]
titles = ["Morning Light", "Paper Boats", "Night Train", "Signal Fire", "Blue Hour", "Salt Air",
          "Static", "Drift", "Cedar", "Sea Glass", "Lantern", "Undertow", "Last Call", "Tide Pool",
          "Harbour Lights"]
for i, title in enumerate(titles):
    path = f"{folder}/{i + 1:02d} {title}.mp3"
    shutil.copyfile(source, path)
    tags = ID3()
    for frame in (TIT2(encoding=1, text=title), TPE1(encoding=1, text="Anna Vale"),
                  TALB(encoding=1, text="Harbour"), TCON(encoding=1, text="Pop"),
                  TYER(encoding=1, text="2004"), TRCK(encoding=1, text=f"{i + 1}/15")):
        tags.add(frame)
    tags.save(path, v2_version=3)
PY

"$tagger" "$music" &
pids+=($!)
main=$(retry xdotool search --sync --onlyvisible --name "Trackwright" | head -1)
retry xdotool windowmove --sync "$main" 0 0
retry xdotool windowactivate --sync "$main"
sleep 1.5
# Rows 10 to 12 are renumbered from the keyboard, which marks them.
click_row() { sleep 0.6; xdotool mousemove --sync 600 "$((143 + 17 * $1))" click 1; sleep 0.3; }
click_row 9
xdotool key --clearmodifiers shift+Down shift+Down
sleep 0.5
xdotool key --clearmodifiers alt+n
sleep 1.5
xdotool key --clearmodifiers Return
sleep 1.5
read -r _ _ width height < <(xdotool getwindowgeometry --shell "$main" | tr '\n' ' ' |
  sed -E 's/.*WIDTH=([0-9]+) HEIGHT=([0-9]+).*/x x \1 \2/'; echo)
echo "default size: $width x $height"
snap tagger-default-size 0 0 1280 860

retry xdotool windowsize --sync "$main" 900 450
sleep 1.5
snap tagger-minimum-size 0 0 1280 860
