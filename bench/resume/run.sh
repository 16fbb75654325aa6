#!/bin/bash
# A 1 GiB transfer cut every 100 MiB (ten cuts) against the same transfer uncut, from one
# loopback server in the same run, through the main transfer channel.
#   bench/resume/run.sh [path/to/bench_resume] [runs]
# Each file is checked byte for byte. The cut runs wait 0 ms before resuming (the cost of
# resuming itself: goal <= 1.2x uncut), then one run waits as the program does (1 s per cut).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/bench/bench_resume}
runs=${2:-5}
[ -x "$program" ] || { echo "not built: $program" >&2; exit 1; }
command -v python3 >/dev/null || { echo "missing: python3" >&2; exit 1; }

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www" "$work/out"
head -c $((1 << 30)) /dev/urandom >"$work/www/1G.bin"
python3 "$here/cut_server.py" "$work/www" "$work/port" $((100 << 20)) &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

# One timed run: "wall_s resumes", the file checked against the source.
measure() {
  local path=$1 wait_ms=$2 start end resumes
  rm -f "$work/out/1G.bin"
  start=$(date +%s%N)
  resumes=$("$program" "http://127.0.0.1:$port/$path/1G.bin" "$work/out/1G.bin" "$wait_ms")
  end=$(date +%s%N)
  cmp -s "$work/www/1G.bin" "$work/out/1G.bin" || { echo "$path: wrong bytes" >&2; exit 1; }
  rm -f "$work/out/1G.bin"
  echo "$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }') ${resumes#resumes }"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/whole.txt"
: >"$work/cut.txt"
for _ in $(seq "$runs"); do
  measure whole 0 >>"$work/whole.txt"
  measure cut 0 >>"$work/cut.txt"
done
whole=$(cut -d' ' -f1 "$work/whole.txt" | median)
cut_wall=$(cut -d' ' -f1 "$work/cut.txt" | median)
resumes=$(cut -d' ' -f2 "$work/cut.txt" | median)
waited=$(measure cut 1000)
printf "%-28s %8s %8s\n" run wall_s resumes
printf "%-28s %8.3f %8d\n" "uncut (median of $runs)" "$whole" 0
printf "%-28s %8.3f %8d\n" "cut, no wait (median)" "$cut_wall" "$resumes"
printf "%-28s %8.3f %8d\n" "cut, 1 s wait per cut" ${waited}
awk -v c="$cut_wall" -v w="$whole" 'BEGIN { printf "cut / uncut: %.2f (goal <= 1.20)\n", c / w;
  exit (c / w <= 1.2 ? 0 : 1) }'
