#!/bin/bash
# The resumable upload of the service of today over https: wall time and peak memory of the
# upload session sending a 1 GiB file of random bytes to the loopback stand-in of the service,
# uncut and cut every 200 MiB, against curl -T sending the same file uncut to the same stand-in;
# and the most a 50 ms timer was late: of the session's thread headless, and of the shown upload
# window (bench_resumable_window beside it, under xvfb-run without a display) during a cut upload.
#   bench/upload/run_resumable.sh [path/to/bench_resumable] [runs]
# Goals: cut wall <= 1.2x uncut, uncut wall <= 1.1x curl, peak <= 48 MiB, timer late <= 50 ms.
# The program and curl run on cores 2-5, the stand-in on 8-9; runs interleave.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/bench/bench_resumable}
runs=${2:-5}
for tool in curl /usr/bin/time taskset; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
window_program=$(dirname "$program")/bench_resumable_window
for built in "$program" "$window_program"; do
  [ -x "$built" ] || { echo "not built: $built" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# No keyring is read: the bench's tokens are its own.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent

head -c $((1 << 30)) /dev/urandom >"$work/1G.bin"
size=$(stat -c %s "$work/1G.bin")

serve() {  # folder cut_every; its port lands in $work/<folder>/port
  mkdir -p "$work/$1"
  taskset -c 8-9 "$program" serve "$work/$1" "$2" >"$work/$1/port" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$1/port" ] && break; sleep 0.1; done
}
serve uncut 0
serve cut $((200 << 20))
uncut_port=$(cat "$work/uncut/port")
cut_port=$(cat "$work/cut/port")

# One timed run: "wall_s cpu_s peak_kb late_ms".
measure() {
  local start end late
  start=$(date +%s%N)
  late=$(/usr/bin/time -f "%U %S %M" -o "$work/time" taskset -c 2-5 "$@" 2>/dev/null | tail -n 1)
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v late="${late:-0}" \
    '{ printf "%.4f %.2f %s %s\n", ns / 1e9, $1 + $2, $3, late }' "$work/time"
}

curl_upload() {
  local base="https://127.0.0.1:$uncut_port" location
  location=$(curl -s -f -D - -o /dev/null --cacert "$work/uncut/ca.pem" -X POST \
    -H "Authorization: Bearer canary-access-1" -H "Content-Type: application/json" \
    -H "X-Upload-Content-Length: $size" -H "X-Upload-Content-Type: video/*" -d '{}' \
    "$base/upload?uploadType=resumable&part=snippet,status" |
    tr -d '\r' | awk 'tolower($1) == "location:" { print $2 }')
  curl -s -f -o /dev/null --cacert "$work/uncut/ca.pem" -H "Expect:" \
    -H "Authorization: Bearer canary-access-1" -T "$work/1G.bin" "$location"
  echo 0
}

: >"$work/curl.txt"
: >"$work/uncut.txt"
: >"$work/cut.txt"
for _ in $(seq "$runs"); do
  measure bash -c "$(declare -f curl_upload); uncut_port=$uncut_port work=$work size=$size curl_upload" >>"$work/curl.txt"
  measure env QT_QPA_PLATFORM=offscreen "$program" send "$uncut_port" "$work/uncut/ca.pem" "$work/1G.bin" >>"$work/uncut.txt"
  measure env QT_QPA_PLATFORM=offscreen "$program" send "$cut_port" "$work/cut/ca.pem" "$work/1G.bin" >>"$work/cut.txt"
done

window_cmd=(taskset -c 2-5 "$window_program" "$cut_port" "$work/cut/ca.pem" "$work/1G.bin")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  window_cmd=(xvfb-run -a "${window_cmd[@]}")
elif [ -z "${DISPLAY:-}" ]; then
  window_cmd=(env QT_QPA_PLATFORM=offscreen "${window_cmd[@]}")
fi
window_late=0
for _ in 1 2 3; do
  late=$("${window_cmd[@]}" 2>/dev/null | tail -n 1)
  window_late=$((late > window_late ? late : window_late))
done
echo "window: a 50 ms timer was late at most $window_late ms over 3 cut uploads"

stat_of() {  # file column -> "median min max"
  cut -d' ' -f"$2" "$1" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%s %s %s\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
printf "%-7s %22s %9s %12s %12s\n" client "wall_s med (min-max)" cpu_s peak_MiB late_ms_max
for client in curl uncut cut; do
  read -r wall wmin wmax < <(stat_of "$work/$client.txt" 1)
  read -r cpu _ _ < <(stat_of "$work/$client.txt" 2)
  read -r peak _ pmax < <(stat_of "$work/$client.txt" 3)
  read -r _ _ late < <(stat_of "$work/$client.txt" 4)
  printf "%-7s %8.3f (%.3f-%.3f) %9.2f %12.1f %12s\n" "$client" "$wall" "$wmin" "$wmax" "$cpu" \
    "$(awk -v p="$pmax" 'BEGIN { print p / 1024 }')" "$late"
  eval "${client}_wall=$wall ${client}_peak=$pmax ${client}_late=$late"
done
ok=$(awk -v c="$curl_wall" -v u="$uncut_wall" -v x="$cut_wall" -v pu="$uncut_peak" \
  -v px="$cut_peak" -v lu="$uncut_late" -v lx="$cut_late" -v lw="$window_late" 'BEGIN {
  printf "cut/uncut %.2f (<= 1.20), uncut/curl %.2f (<= 1.10), peak %.1f MiB (<= 48), late %d ms headless, %d ms window (<= 50)\n",
    x / u, u / c, (pu > px ? pu : px) / 1024, (lu > lx ? lu : lx), lw > "/dev/stderr"
  print (x / u <= 1.2 && u / c <= 1.1 && pu <= 48 * 1024 && px <= 48 * 1024 && lu <= 50 && lx <= 50 && lw <= 50) }')
[ "$ok" = 1 ] || { echo "goal missed" >&2; exit 1; }
echo "goals met"
