#!/bin/sh
# Takes the AppStream screenshots of the real windows under a private Xvfb server and writes
# them to data/desktop/screenshots/. Needs a built AppFolder (scripts/build.sh), xvfb,
# xdotool, imagemagick and ffmpeg.
# Usage: scripts/make_screenshots.sh [AppFolder]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
app=${1:-$top/build/AppFolder}
out=$top/data/desktop/screenshots
mkdir -p "$out"
home=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$home"' EXIT

export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
# A runtime folder of its own, so no running copy takes the programs' hand-off.
export XDG_RUNTIME_DIR="$home/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp &
export DISPLAY="$display"
sleep 1
command -v openbox >/dev/null && { openbox & sleep 1; }

# Waits for a window named $1 (a regular expression; of process $3 when given) and writes it as
# $2. Any other window of that process (the no-connection message on a machine without a
# network) is answered with Enter.
shoot() {
  id=""
  for _ in $(seq 150); do
    for w in $(xdotool search --onlyvisible ${3:+--pid "$3"} --name . 2>/dev/null); do
      if xdotool getwindowname "$w" | grep -q "$1"; then id=$w; else xdotool key --window "$w" Return; fi
    done
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window named $1" >&2; exit 1; }
  sleep 1
  import -window "$id" -frame "$2"
  echo "wrote $2"
}

"$app/dunmora" & pid=$!
shoot '^Brisol Q. T. N. ' "$out/main-window.png" "$pid"
kill "$pid" 2>/dev/null || true

# The player on a generated clip, a moment into it.
ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440 \
  -t 20 -c:v libx264 -pix_fmt yuv420p -c:a aac "$home/Muestra.mp4"
"$app/flaviora" "$home/Muestra.mp4" & pid=$!
sleep 3
shoot '^Muestra' "$out/player-window.png"
kill "$pid" 2>/dev/null || true
