#!/bin/bash
# The player against mpv on a 60 s 1280x720 H.264 clip: CPU over the whole play, every thread of
# it, the picture drawn by the player itself under its control bar (goal: at most 1.5x mpv), CPU of a paused player over 10 s (goal: none beyond its own 1 s timer), and the
# wall time of a second start that hands its file over and ends, 2 s apart and back to back
# (goal: median at most 150 ms each).
# Run under a display and a session bus:
#   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bench/player/run.sh [AppFolder]
# Needs mpv, playerctl and ffmpeg (with libx264).
set -eu
app="${1:-build/AppFolder}"
player="$(realpath "$app")/flaviora"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
mkdir -p "$work/run" && chmod 700 "$work/run" && export XDG_RUNTIME_DIR="$work/run"
clip="$work/clip.mp4"
ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=60 \
  -f lavfi -i sine=f=440:duration=60 -c:v libx264 -preset veryfast -pix_fmt yuv420p \
  -c:a aac "$clip"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# CPU seconds of process $1 over the next $2 seconds.
cpu_over() {
  local before after
  before=$(ticks "$1"); sleep "$2"; after=$(ticks "$1")
  echo "scale=2; ($after - $before) / $hz" | bc
}

"$player" "$clip" 2>/dev/null & pid=$!
sleep 1
flaviora_cpu=$(cpu_over $pid 59)
kill $pid; wait $pid 2>/dev/null || true

# The same play: the same window size, sound decoded and dropped as the player's is here.
mpv --no-config --really-quiet --ao=null --geometry=311x235 "$clip" & pid=$!
sleep 1
mpv_cpu=$(cpu_over $pid 59)
kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
echo "play 60 s: flaviora ${flaviora_cpu} s CPU, mpv ${mpv_cpu} s CPU," \
  "ratio $(echo "scale=2; $flaviora_cpu / $mpv_cpu" | bc) (goal <= 1.5)"

"$player" "$clip" 2>/dev/null & pid=$!
sleep 3
playerctl -p flaviora pause
sleep 1
paused_cpu=$(cpu_over $pid 10)
echo "paused 10 s: ${paused_cpu} s CPU (goal: about 0)"

# Median of the 20 wall times given, in ms.
median() { echo $(( $(printf '%s\n' "$@" | sort -n | sed -n 10,11p | paste -sd+ | bc) / 2 )); }
# Wall time in ms of one second start that hands the clip over and ends.
hand_over() {
  local start
  start=$(date +%s%N)
  "$player" "$clip" 2>/dev/null
  echo $(( ($(date +%s%N) - start) / 1000000 ))
}
times=()
for _ in $(seq 20); do
  # Each hand-off starts a new play in the running player; let it settle as a user would.
  sleep 2
  times+=($(hand_over))
done
echo "second start hands over and ends, 2 s apart: median $(median "${times[@]}") ms of 20" \
  "(goal <= 150 ms; all: ${times[*]})"
# Back to back: each one lands while the last one's file is still loading.
times=()
for _ in $(seq 20); do times+=($(hand_over)); done
echo "second start hands over and ends, back to back: median $(median "${times[@]}") ms of 20" \
  "(goal <= 150 ms; all: ${times[*]})"
# The last file handed over plays.
sleep 3
echo "after the hand-overs: $(playerctl -p flaviora status) $(playerctl -p flaviora metadata title)"
kill $pid; wait $pid 2>/dev/null || true
