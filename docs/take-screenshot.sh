#!/usr/bin/env bash
# Pictures the main window, the About box, the Allophones window and the Reader for the user guide, on a
# virtual X display with a window manager, so that the pictures show the windows as a desktop
# frames them.
# Needs: xvfb openbox xdotool x11-utils (Debian packages). Run from the source folder after
# configuring: docs/take-screenshot.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target tellora-gui tellora_phonemes grab-screen >/dev/null

# The pictures show a fresh start: no options of the user's, no sound card needed.
export TELLORA_CONFIG=/nonexistent/tellora.ini SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export TELLORA_PHONEMES=$PWD/$build/phonemes
export DISPLAY=:77
Xvfb "$DISPLAY" -screen 0 1280x720x24 -nolisten tcp &
xvfb=$!
pids=($xvfb)
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
sleep 1
openbox &
pids+=($!)
sleep 1

# Saves the window named $1, with the frame that the window manager puts round it, as $2.
grab() {
  local id info
  id=$(xdotool search --sync --name "$1" | head -n 1)
  sleep 0.5
  info=$(xwininfo -frame -id "$id")
  field() { awk -v key="$1" -F': *' '$1 ~ key {print $2}' <<<"$info"; }
  local left top
  left=$(field "Relative upper-left X")
  top=$(field "Relative upper-left Y")
  "$build/docs/grab-screen" "$2" $(($(field "Absolute upper-left X") - left)) \
    $(($(field "Absolute upper-left Y") - top)) $(($(field "Width") + 2 * left)) \
    $(($(field "Height") + top + left))
  echo "wrote $2"
}

"$build/app/tellora-gui" &
pids+=($!)
main=$(xdotool search --sync --name "Tellora - SP0256")
xdotool windowactivate --sync "$main"
xdotool type --delay 30 "Hello, world. I am Tellora."  # the focus starts in the input box
xdotool key Return
sleep 0.5  # pictured while it speaks, with Speak turned into Stop
grab "Tellora - SP0256" docs/main-window.png

xdotool key alt+h
sleep 0.5
xdotool key Up Return
grab "About Tellora" docs/about-box.png
xdotool key Return

# The Allophones window, with a word written by hand in its code line, once the speech has ended.
sleep 3
xdotool key alt+o
sleep 0.5
xdotool key a
xdotool search --sync --name "^Allophones$" >/dev/null
xdotool key alt+c
xdotool type --delay 30 "HH1 EH LL AX OW"
grab "^Allophones$" docs/allophones-window.png
xdotool key Escape

# The Reader on a text, pictured while it reads, the word being heard marked.
xdotool key ctrl+q
"$build/app/tellora-gui" bench/data/prose.txt &
pids+=($!)
reader=$(xdotool search --sync --name "prose.txt - Tellora Reader")
xdotool windowactivate --sync "$reader"
xdotool key alt+s
sleep 1.6
grab "prose.txt - Tellora Reader" docs/reader-window.png
xdotool key Escape ctrl+w
