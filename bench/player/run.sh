#!/bin/bash
# The player's CPU over the play of a 1280x720 H.264 clip (every thread of it) against mpv's
# plain X11 output and VLC's, at the player's 320x270 window and full screen on a 1280x720
# screen, interleaved rounds, medians with their spread. Goals at 1280x720: at most 1.0x
# `mpv --vo=x11`, at most 1.5x `cvlc --vout=xcb_x11`. Then 1080p full screen on a 1920x1080
# screen keeps 30 frames a second (bench_player_fps), the CPU of a paused player over 10 s
# (none beyond its own 1 s timer), and the wall time of second starts that hand a file over
# and end. Exits 1 when a goal is missed.
#   bench/player/run.sh [AppFolder] [rounds] [seconds]
# Runs its own Xvfb and openbox (pinned to cores 8-9; the players to 2-5) and its own session
# bus. FLAVIORA_BEFORE=path/to/another/flaviora adds that build to every round, for a before
# and after. Needs Xvfb, openbox, xdotool, mpv, VLC with its X11 outputs, playerctl, ffmpeg
# with libx264 (`scripts/install-deps.sh bench`). VLC refuses root: as root it runs as nobody.
set -eu
app="$(realpath "${1:-build/AppFolder}")"
rounds="${2:-5}"
seconds="${3:-15}"
player="$app/flaviora"
fps_bench="${FPS_BENCH:-$(dirname "$app")/bench/bench_player_fps}"
before="${FLAVIORA_BEFORE:-}"
work="$(mktemp -d)"
chmod 755 "$work"
x_pids=()
cleanup() {
  kill $(jobs -p) 2>/dev/null || true
  for p in "${x_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
mkdir -p "$HOME" "$work/run" "$work/vlc" && chmod 700 "$work/run" && export XDG_RUNTIME_DIR="$work/run"
[ "$(id -u)" -eq 0 ] && chown nobody "$work/vlc"
failed=0

clip() {  # size rate seconds path
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=$1:rate=$2:duration=$3" \
    -f lavfi -i "sine=f=440:duration=$3" -c:v libx264 -preset veryfast -pix_fmt yuv420p \
    -c:a aac "$4"
  chmod 644 "$4"
}
clip 1280x720 30 $((seconds + 8)) "$work/720.mp4"
clip 1920x1080 30 20 "$work/1080.mp4"

# An X server of `size` with a window manager, pinned away from the players.
start_x() {
  exec 3>"$work/display"
  taskset -c 8-9 Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -ac 2>/dev/null &
  x_pids+=($!)
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$work/display")"
  taskset -c 8-9 openbox >/dev/null 2>&1 &
  x_pids+=($!)
  sleep 0.5
}
stop_x() {
  for p in "${x_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  x_pids=()
  sleep 0.5
}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# Starts `name` on `clip` at `size` (small: the player's 1x window, its picture 311x235;
# full: the whole screen); sets pid.
start_one() {
  local name="$1" size="$2" clip="$3" exe
  case "$name" in
    flaviora | before)
      exe="$player"
      [ "$name" = before ] && exe="$before"
      taskset -c 2-5 "$exe" "$clip" >/dev/null 2>&1 &
      pid=$!
      local window
      window=$(xdotool search --sync --onlyvisible --pid "$pid" --name . | head -1)
      if [ "$size" = full ]; then
        # As a user does: the right button over the picture, then "Pantalla Completa".
        sleep 1
        xdotool mousemove --window "$window" 150 100 click 3
        sleep 0.5
        xdotool mousemove_relative 30 10 click 1
        # Away from the picture, so the control bar goes.
        sleep 0.5
        xdotool mousemove 0 0
      fi
      ;;
    mpv)
      local geometry=(--geometry=311x235)
      [ "$size" = full ] && geometry=(--fs)
      taskset -c 2-5 mpv --no-config --really-quiet --vo=x11 --ao=null --no-osc "${geometry[@]}" \
        "$clip" >/dev/null 2>&1 &
      pid=$!
      ;;
    vlc)
      local geometry=(--width=311 --height=235)
      [ "$size" = full ] && geometry=(--fullscreen)
      local as=()
      [ "$(id -u)" -eq 0 ] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
      HOME="$work/vlc" taskset -c 2-5 "${as[@]}" cvlc --quiet --vout=xcb_x11 --aout=adummy \
        --no-video-title-show "${geometry[@]}" "$clip" >/dev/null 2>&1 &
      pid=$!
      ;;
  esac
}

# CPU seconds of the player and of the X server over `seconds` of play.
measure() {
  local name="$1" size="$2" p0 p1 x0 x1
  start_one "$name" "$size" "$work/720.mp4"
  # Past the start and, full screen, past the control bar's 3 s.
  sleep 4
  p0=$(ticks "$pid"); x0=$(ticks "$xvfb")
  sleep "$seconds"
  p1=$(ticks "$pid"); x1=$(ticks "$xvfb")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$(echo "scale=2; ($p1 - $p0) / $hz" | bc) $(echo "scale=2; ($x1 - $x0) / $hz" | bc)"
}

# "median (min-max)" of the numbers given.
spread() {
  local sorted n
  sorted=($(printf '%s\n' "$@" | sort -n))
  n=${#sorted[@]}
  local median
  if ((n % 2)); then
    median=${sorted[$((n / 2))]}
  else
    median=$(echo "scale=2; (${sorted[$((n / 2 - 1))]} + ${sorted[$((n / 2))]}) / 2" | bc)
  fi
  echo "$median (${sorted[0]}-${sorted[$((n - 1))]})"
}
median_of() { spread "$@" | cut -d' ' -f1; }

start_x 1280x720
names=(flaviora mpv vlc)
[ -n "$before" ] && names+=(before)
declare -A cpu xcpu
for round in $(seq "$rounds"); do
  # Each round in another order, so a slow spell of the machine falls on each in turn.
  order=("${names[@]:round % ${#names[@]}}" "${names[@]:0:round % ${#names[@]}}")
  for size in small full; do
    for name in "${order[@]}"; do
      read -r p x <<<"$(measure "$name" "$size")"
      cpu[$name.$size]+="$p "
      xcpu[$name.$size]+="$x "
      echo "round $round $size $name: ${p} s CPU, X server ${x} s" >&2
    done
  done
done
stop_x

echo "CPU over ${seconds} s of a 1280x720 30 fps H.264 play, medians (min-max) of $rounds rounds:"
for size in small full; do
  label="320x270 window (picture 311x235)"
  [ "$size" = full ] && label="1280x720 full screen"
  echo "  $label:"
  for name in "${names[@]}"; do
    echo "    $name: $(spread ${cpu[$name.$size]}) s; X server $(spread ${xcpu[$name.$size]}) s"
  done
  f=$(median_of ${cpu[flaviora.$size]})
  m=$(median_of ${cpu[mpv.$size]})
  v=$(median_of ${cpu[vlc.$size]})
  to_mpv=$(echo "scale=2; $f / $m" | bc)
  to_vlc=$(echo "scale=2; $f / $v" | bc)
  if [ "$size" = full ]; then
    echo "    ratio: ${to_mpv}x mpv (goal <= 1.0), ${to_vlc}x VLC (goal <= 1.5)"
    [ "$(echo "$to_mpv <= 1.0" | bc)" = 1 ] || failed=1
    [ "$(echo "$to_vlc <= 1.5" | bc)" = 1 ] || failed=1
  else
    echo "    ratio: ${to_mpv}x mpv, ${to_vlc}x VLC"
  fi
  if [ -n "$before" ]; then
    echo "    after / before: $(echo "scale=2; $f / $(median_of ${cpu[before.$size]})" | bc)"
  fi
done

start_x 1920x1080
if [ -x "$fps_bench" ]; then
  taskset -c 2-5 "$fps_bench" "$work/1080.mp4" 2>/dev/null || failed=1
else
  echo "no $fps_bench: 1080p frame rate not measured" && failed=1
fi

# The rest under a session bus of its own, for playerctl.
dbus-run-session -- bash -s "$player" "$work/720.mp4" <<'EOF' || failed=1
set -eu
player="$1" clip="$2"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
"$player" "$clip" 2>/dev/null & pid=$!
sleep 3
playerctl -p flaviora pause
sleep 1
before=$(ticks $pid); sleep 10; after=$(ticks $pid)
paused=$(echo "scale=2; ($after - $before) / $hz" | bc)
echo "paused 10 s: ${paused} s CPU (goal <= 0.05)"
miss=0
[ "$(echo "$paused <= 0.05" | bc)" = 1 ] || miss=1
median() { echo $(( $(printf '%s\n' "$@" | sort -n | sed -n 10,11p | paste -sd+ | bc) / 2 )); }
hand_over() {
  local start
  start=$(date +%s%N)
  "$player" "$clip" 2>/dev/null
  echo $(( ($(date +%s%N) - start) / 1000000 ))
}
for spacing in 2 0; do
  times=()
  for _ in $(seq 20); do
    sleep "$spacing"
    times+=($(hand_over))
  done
  m=$(median "${times[@]}")
  echo "second start hands over and ends, ${spacing} s apart: median $m ms of 20" \
    "(goal <= 150 ms; all: ${times[*]})"
  [ "$m" -le 150 ] || miss=1
done
sleep 3
echo "after the hand-overs: $(playerctl -p flaviora status) $(playerctl -p flaviora metadata title)"
kill $pid; wait $pid 2>/dev/null || true
exit $miss
EOF
stop_x
[ "$failed" = 0 ] && echo "all goals met" || echo "a goal was missed"
exit "$failed"
