#!/bin/bash
# The wall time of a second start that finds a running copy, hands its command line over and
# ends: `dunmora` (a plain start, " " handed over) and `flaviora` (a file), 21 interleaved
# starts each against a copy started first, pinned to cores 2-5; medians with their spread.
# Goal: median <= 50 ms for both; exits 1 when it is missed or a start does not end with 0.
# Run under a display (xvfb-run is used when there is none):
#   bench/startup/run.sh [build/AppFolder] [runs]
set -euo pipefail
app=$(realpath "${1:-build/AppFolder}")
runs=${2:-21}
if [ -z "${DISPLAY:-}" ] && [ -z "${BENCH_STARTUP_DISPLAY:-}" ]; then
  exec env BENCH_STARTUP_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$app" "$runs"
fi
for program in dunmora flaviora; do
  [ -x "$app/$program" ] || { echo "not built: $app/$program" >&2; exit 1; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$HOME" "$work/run" && chmod 700 "$work/run" && export XDG_RUNTIME_DIR="$work/run"
pin=(taskset -c 2-5)
clip="$work/clip.txt"
echo "not a video" >"$clip"

# The first copies, each until it holds its rendezvous (a socket in the runtime folder).
for program in dunmora flaviora; do
  before=$(find "$work/run" -type s | wc -l)
  arguments=()
  [ "$program" = flaviora ] && arguments=("$clip")
  "$app/$program" "${arguments[@]}" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    [ "$(find "$work/run" -type s | wc -l)" -gt "$before" ] && break
    sleep 0.05
  done
  [ "$(find "$work/run" -type s | wc -l)" -gt "$before" ] || { echo "$program did not start" >&2; exit 1; }
done
sleep 1

# Wall time in ms of one second start of $1 (with the arguments after it).
second_start() {
  local start end
  start=$(date +%s%N)
  if ! "${pin[@]}" "$app/$1" "${@:2}" >/dev/null 2>&1; then
    echo "the second start of $1 failed" >&2
    exit 1
  fi
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

: >"$work/dunmora.txt"
: >"$work/flaviora.txt"
for _ in $(seq "$runs"); do
  second_start dunmora >>"$work/dunmora.txt"
  second_start flaviora "$clip" >>"$work/flaviora.txt"
done
missed=0
for program in dunmora flaviora; do
  read -r median low high < <(sort -n "$work/$program.txt" |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }')
  echo "$program second start, hand-over and end: median $median ms ($low-$high) of $runs" \
    "(goal <= 50 ms)"
  [ "$median" -le 50 ] || missed=1
done
exit "$missed"
