#!/bin/bash
# Upload wall time and peak memory of the upload session against curl sending the same body
# (POST, streamed from the file) to the same loopback sink, on 100 MiB and 1 GiB files of random
# bytes; then how late a 50 ms timer of the upload window fires during the 1 GiB upload.
#   bench/upload/run.sh [path/to/bench_upload] [runs]
# bench_upload drives the upload session headless (the logic the window runs, with Qt Core and
# Network only); bench_upload_window, beside it, drives the shown window for the timer.
# Goals: wall <= 1.1x curl, peak memory <= 48 MiB for both sizes, p99 lateness < 50 ms.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/bench/bench_upload}
runs=${2:-5}
for tool in curl /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
window_program=$(dirname "$program")/bench_upload_window
for built in "$program" "$window_program"; do
  [ -x "$built" ] || { echo "not built: $built" >&2; exit 1; }
done

work=$(mktemp -d)
sink_pid=
cleanup() {
  [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

head -c $((100 << 20)) /dev/urandom >"$work/100M.bin"
head -c $((1 << 30)) /dev/urandom >"$work/1G.bin"

QT_QPA_PLATFORM=offscreen "$program" sink >"$work/port" &
sink_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
host="http://127.0.0.1:$port"

# One timed run: "wall_s cpu_s peak_kb".
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) '{ printf "%.4f %.2f %s\n", ns / 1e9, $1 + $2, $3 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf "%-6s %-8s %9s %9s %9s %9s %9s\n" size client wall_s cpu_s peak_MiB "wall/curl" "MiB/s"
for file in 100M.bin 1G.bin; do
  : >"$work/curl.txt"
  : >"$work/ours.txt"
  for _ in $(seq "$runs"); do
    measure curl -s -f -o /dev/null -X POST -H "Expect:" -T "$work/$file" \
      "$host/feeds/api/users/bench/uploads" >>"$work/curl.txt"
    measure "$program" send "$host" "$work/$file" >>"$work/ours.txt"
  done
  mib=$(($(stat -c %s "$work/$file") >> 20))
  for client in curl ours; do
    wall=$(cut -d' ' -f1 "$work/$client.txt" | median)
    cpu=$(cut -d' ' -f2 "$work/$client.txt" | median)
    peak=$(cut -d' ' -f3 "$work/$client.txt" | median)
    [ "$client" = curl ] && curl_wall=$wall
    awk -v s="${file%.bin}" -v c="$client" -v w="$wall" -v u="$cpu" -v p="$peak" \
      -v cw="$curl_wall" -v m="$mib" 'BEGIN {
        printf "%-6s %-8s %9.3f %9.2f %9.1f %9.2f %9.0f\n", s, c, w, u, p / 1024, w / cw, m / w }'
  done
done
echo "goals: ours wall/curl <= 1.10, peak <= 48 MiB"

window_cmd=("$window_program" "$host" "$work/1G.bin")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  window_cmd=(xvfb-run -a "${window_cmd[@]}")
elif [ -z "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
echo "50 ms timer in the upload window during the 1 GiB upload (goal: p99_late_ms < 50):"
for _ in 1 2 3; do
  "${window_cmd[@]}" 2>/dev/null
done
