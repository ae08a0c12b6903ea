#!/usr/bin/env bash
# Takes the screenshots of the tagger's Undo Last Save in docs/screenshots/ on a virtual X
# display with a window manager: its question, its message about a file changed after the
# save, and the Options menu with Keep File Times. The tagger runs on a folder of MP3 files
# made by ffmpeg and tagged by mutagen, with settings and a journal of its own.
#   scripts/take-undo-screenshots.sh [BUILD_DIR]      (default: build-screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-screenshots}
out="$root/docs/screenshots"
for tool in Xvfb openbox xdotool python3 ffmpeg; do
  command -v "$tool" >/dev/null || {
    echo "Missing $tool: apt-get install xvfb openbox xdotool python3 ffmpeg python3-mutagen"
    exit 1
  }
done
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DSONO_TESTS=OFF >/dev/null
cmake --build "$build" --target Trackwright -j2 >/dev/null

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
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" ASAN_OPTIONS=detect_leaks=0
mkdir -p "$XDG_CONFIG_HOME"

# What is on the screen, without the black around the windows.
snap() { # name
  python3 "$root/scripts/xwd-to-png.py" "$work/Xvfb_screen0" "$out/$1.png" 0 0 1280 860
}
retry() {
  for _ in $(seq 20); do "$@" 2>/dev/null && return 0; sleep 0.3; done
  "$@"
}

music="$work/Music/Harbour"
mkdir -p "$music"
ffmpeg -v error -f lavfi -i sine=frequency=440:duration=2 -ac 2 -c:a libmp3lame -b:a 128k \
  "$work/tone.mp3"
tag() { # file title artist
  cp "$work/tone.mp3" "$1"
  /usr/bin/python3 -c 'import sys
from mutagen.easyid3 import EasyID3
t = EasyID3()
t["title"], t["artist"], t["album"] = sys.argv[2], sys.argv[3], "Harbour"
t.save(sys.argv[1], v2_version=3)' "$1" "$2" "$3"
}
tag "$music/01 Morning Light.mp3" "Morning Light" "Anna Vale"
tag "$music/02 Paper Boats.mp3" "Paper Boats" "Anna Vale"
tag "$music/03 Salt Air.mp3" "Salt Air" "Anna Vale"

"$build/bin/Trackwright" "$music/" &
pids+=($!)
main=$(retry xdotool search --sync --onlyvisible --name "Orvane's Trackwright" | head -1)
retry xdotool windowsize --sync "$main" 1000 520
retry xdotool windowmove --sync "$main" 0 0
retry xdotool windowactivate --sync "$main"
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$main")"

# Every row gets a new artist from the Artist field, and Save Tags writes them.
save_artist() { # artist
  xdotool mousemove --window "$main" 600 140 click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool mousemove --window "$main" 200 $((HEIGHT - 45)) click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key --clearmodifiers alt+s
  sleep 2
}
undo() {
  xdotool mousemove --window "$main" 600 140 click 1
  xdotool key --clearmodifiers ctrl+z
  sleep 1
}

save_artist "Anna Vale & Friends"
undo
snap tagger-undo-question
xdotool key --clearmodifiers Return
sleep 1.5

save_artist "The Harbour Band"
tag "$music/02 Paper Boats.mp3" "Paper Boats" "Retagged Elsewhere"
undo
xdotool key --clearmodifiers Return
sleep 1.5
snap tagger-undo-changed
xdotool key --clearmodifiers Return
sleep 1

xdotool key --clearmodifiers alt+o
sleep 0.7
snap tagger-keep-file-times
xdotool key --clearmodifiers Escape
