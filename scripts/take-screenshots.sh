#!/usr/bin/env bash
# Takes the viewer's screenshots in docs/screenshots/ on a virtual X display with a window
# manager, so that captions and frames show: the information window for a tagged MP3 and for a
# WAVE without tags, the text window, the About box, the tag editor and the code page dialog,
# and the information window and About box under a dark desktop palette; and the tagger's: its
# main window with a folder listed, its progress window, the dialogs of its commands and the
# playlist text window.
#   scripts/take-screenshots.sh [BUILD_DIR] [viewer|tagger|all]   (default: build-screenshots all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-screenshots}
shots=${2:-all}
out="$root/docs/screenshots"
tools=(Xvfb openbox xdotool python3 qt6ct)

missing=()
for tool in "${tools[@]}"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if ((${#missing[@]})); then
  echo "Installing the display tools: xvfb openbox xdotool python3 qt6ct"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    xvfb openbox xdotool python3 qt6ct
fi

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DSONO_TESTS=OFF >/dev/null
targets=(Sonoprobe Trackwright)
[ "$shots" = viewer ] && targets=(Sonoprobe)
[ "$shots" = tagger ] && targets=(Trackwright)
cmake --build "$build" --target "${targets[@]}" -j2 >/dev/null
viewer="$build/bin/Sonoprobe"
tagger="$build/bin/Trackwright"

work=$(mktemp -d)
pids=()
cleanup() {
  # Newest first: the viewer and the window manager before the display they live on.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The screen: a black root window, its frame buffer kept as an XWD file in $work.
display=:$((90 + RANDOM % 500))
Xvfb "$display" -screen 0 1280x860x24 -br -nocursor -nolisten tcp -fbdir "$work" &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable &
pids+=($!)
sleep 1

# Settings of their own, so the shots do not depend on (or change) the user's.
export XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS=detect_leaks=0
mkdir -p "$XDG_CONFIG_HOME"

# Cuts the part of the screen that is not black, inside the given area, into a PNG.
snap() { # name left top right bottom
  python3 "$root/scripts/xwd-to-png.py" "$work/Xvfb_screen0" "$out/$1.png" "$2" "$3" "$4" "$5"
}

# xdotool gives up when a window vanishes while it looks at it; windows come and go at start.
retry() {
  for _ in $(seq 20); do "$@" 2>/dev/null && return 0; sleep 0.3; done
  "$@"
}

# Starts the viewer, waits until a window with that title is shown and painted.
start() { # title arguments...
  local title=$1
  shift
  "$viewer" "$@" &
  pids+=($!)
  retry xdotool search --sync --onlyvisible --name "$title" >/dev/null
  sleep 1.5
}

stop_last() {
  kill "${pids[-1]}" 2>/dev/null || true
  wait "${pids[-1]}" 2>/dev/null || true
  unset 'pids[-1]'
  sleep 0.5
}

mp3="$root/samples/tagged-cbr.mp3"
wav="$root/samples/mono-22050.wav"
mkdir -p "$out"
if [ "$shots" != tagger ]; then

start "Sonoprobe ver" "$mp3"
snap main-window-mp3 0 0 1280 860
stop_last

start "Sonoprobe ver" "$wav"
snap main-window-wav 0 0 1280 860
stop_last

start "Audio File Text Information" -t -x "$mp3"
snap text-window 0 0 1280 860
stop_last

about_box() { # name
  start "Sonoprobe ver" "$mp3"
  main=$(retry xdotool search --onlyvisible --name "Sonoprobe ver" | head -1)
  retry xdotool windowactivate --sync "$main"
  xdotool key --clearmodifiers alt+h b
  about=$(retry xdotool search --sync --onlyvisible --name "About Sonoprobe" | head -1)
  retry xdotool windowmove --sync "$about" 900 300
  sleep 1
  snap "$1" 880 250 1280 860
  stop_last
}
about_box about-box

# A dark desktop palette, as a user's desktop sets it: qt6ct's "darker" colour scheme.
mkdir -p "$XDG_CONFIG_HOME/qt6ct"
cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<'CONF'
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
export QT_QPA_PLATFORMTHEME=qt6ct
start "Sonoprobe ver" "$mp3"
snap main-window-dark 0 0 1280 860
stop_last
about_box about-box-dark
unset QT_QPA_PLATFORMTHEME

# The dialogs of the "Options" menu, each opened from the keyboard over the window of the MP3,
# which moves out of the way first.
options_dialog() { # name title keys...
  local name=$1 title=$2
  shift 2
  start "Sonoprobe ver" "$mp3"
  main=$(retry xdotool search --onlyvisible --name "Sonoprobe ver" | head -1)
  retry xdotool windowmove --sync "$main" 0 0
  retry xdotool windowactivate --sync "$main"
  xdotool key --clearmodifiers alt+o
  sleep 0.5
  xdotool key --clearmodifiers "$@"
  dialog=$(retry xdotool search --sync --onlyvisible --name "$title" | head -1)
  retry xdotool windowmove --sync "$dialog" 820 300
  sleep 1
  snap "$name" 700 0 1280 860
  stop_last
}

options_dialog tag-editor "Audio File Tags" e
options_dialog code-page "Select Codepage" Down Return
fi

[ "$shots" = viewer ] && exit 0

# The tagger on a folder of fourteen tagged copies of the sample MP3.
music="$work/Music/Various"
mkdir -p "$music"
/usr/bin/python3 - "$mp3" "$music" <<'PY'
import shutil, sys
from mutagen.id3 import ID3, TALB, TCON, TIT2, TPE1, TRCK, TYER
source, folder = sys.argv[1:]
songs = [("Morning Light", "Anna Vale", "Harbour", "Pop"), ("Paper Boats", "Anna Vale", "Harbour", "Pop"),
         ("Night Train", "The Low Roads", "Junction", "Rock"), ("Signal Fire", "The Low Roads", "Junction", "Rock"),
         ("Blue Hour", "Mira Sol", "Tides", "Jazz"), ("Salt Air", "Mira Sol", "Tides", "Jazz"),
         ("Кукушка", "Кино", "Чёрный альбом", "Rock"), ("Северный ветер", "Кино", "Чёрный альбом", "Rock"),
         ("Static", "Fold", "Noise Floor", "Electronic"), ("Drift", "Fold", "Noise Floor", "Electronic"),
         ("Cedar", "Hollow Pine", "Woodwork", "Folk"), ("Lantern", "Hollow Pine", "Woodwork", "Folk"),
         ("Undertow", "Grey Atlas", "Currents", "Ambient"), ("Last Call", "Grey Atlas", "Currents", "Ambient")]
for i, (title, artist, album, genre) in enumerate(songs):
    path = f"{folder}/{i + 1:02d} {title}.mp3"
    shutil.copyfile(source, path)
    tags = ID3()
    for frame in (TIT2(encoding=1, text=title), TPE1(encoding=1, text=artist), TALB(encoding=1, text=album),
                  TCON(encoding=1, text=genre), TYER(encoding=1, text=str(2001 + i // 2)),
                  TRCK(encoding=1, text=str(i + 1))):
        tags.add(frame)
    tags.save(path, v2_version=3)
PY

# Narrower columns than the defaults, so that the read-only Length and Bitrate show too.
mkdir -p "$XDG_CONFIG_HOME/Orvane/registry"
{
  echo '[Software\Orvane\Trackwright\Columns Width]'
  column=0
  for width in 30 130 110 100 100 70 45 85 55 90 20; do
    printf '"%d"=dword:%08x\n' "$column" "$width"
    column=$((column + 1))
  done
} >"$XDG_CONFIG_HOME/Orvane/registry/current_user.reg"

"$tagger" "$music" &
pids+=($!)
main=$(retry xdotool search --sync --onlyvisible --name "Trackwright" | head -1)
retry xdotool windowmove --sync "$main" 0 0
retry xdotool windowsize --sync "$main" 1180 720
retry xdotool windowactivate --sync "$main"
sleep 1.5
# Screen places in the window's layout, with its frame at the top left corner of the screen
# under openbox: the list's rows are 17 pixels high, the first one's middle at y 143.
row_y() { echo $((143 + 17 * $1)); }
click_row() { # row [modifier]
  # Far enough in time from the last click not to make a double click.
  sleep 0.6
  xdotool mousemove --sync 500 "$(row_y "$1")"
  if [ -n "${2:-}" ]; then xdotool keydown "$2" click 1 keyup "$2"; else xdotool click 1; fi
  sleep 0.3
}
# Rows 2 to 5 get a new album through the field below the list, which marks them.
click_row 1
click_row 4 shift
xdotool mousemove --sync 400 719 click --repeat 3 1
xdotool type --delay 20 "Road Songs"
# Then rows 8 to 10 are selected.
click_row 7
xdotool key --clearmodifiers shift+Down shift+Down
sleep 1
snap tagger-main-window 0 0 1280 860

# Saving: every row gets a comment, then all are written, 100 ms apart.
click_row 0
xdotool key --clearmodifiers ctrl+a
sleep 0.3
xdotool mousemove --sync 950 694 click --repeat 3 1
xdotool type --delay 20 "Summer mix"
xdotool key --clearmodifiers alt+s
sleep 0.7
snap tagger-progress 0 0 1280 860
sleep 2
stop_last

# The dialogs of the commands over rows 1 to 3 of the same folder. The main window moves to the
# right edge, so that each dialog shows alone in the left part of the screen.
"$tagger" "$music" &
pids+=($!)
main=$(retry xdotool search --sync --onlyvisible --name "Trackwright" | head -1)
retry xdotool windowmove --sync "$main" 0 0
retry xdotool windowsize --sync "$main" 1180 720
retry xdotool windowactivate --sync "$main"
sleep 1.5
click_row 0
xdotool key --clearmodifiers shift+Down shift+Down
retry xdotool windowmove --sync "$main" 1300 0
command_dialog() { # key
  retry xdotool windowactivate --sync "$main"
  xdotool key --clearmodifiers "$1"
  sleep 1
  dialog=$(xdotool getactivewindow)
  retry xdotool windowmove --sync "$dialog" 20 120
  sleep 0.5
}
command_dialog alt+f
xdotool type --delay 20 "<#T> - <#A> - <#N>"
sleep 0.5
snap tagger-format 0 0 860 860
xdotool key Escape
command_dialog alt+n
snap tagger-renumber 0 0 860 860
xdotool key Escape
command_dialog alt+c
xdotool type --delay 20 "feat."
xdotool key Tab
xdotool type --delay 20 "ft."
sleep 0.5
snap tagger-corrections 0 0 860 860
xdotool key Escape
# Create Playlist first asks whether to take every row: Enter says Yes.
command_dialog alt+p
xdotool key Return
sleep 1
dialog=$(xdotool getactivewindow)
retry xdotool windowmove --sync "$dialog" 20 120
sleep 1
snap tagger-save-playlist 0 0 860 860
xdotool key Return
sleep 1
command_dialog alt+w
xdotool type --delay 20 "Album.pls"
xdotool key Return
sleep 1.5
dialog=$(xdotool getactivewindow)
retry xdotool windowmove --sync "$dialog" 20 120
sleep 1
snap tagger-playlist-text 0 0 860 860
xdotool key Escape
stop_last
