#!/bin/bash
# A 1 GiB transfer cut every 100 MiB (ten cuts) against the same transfer uncut, from one
# loopback server in the same run, through the main transfer channel with the program's own
# waits; and aria2c (one connection, no wait between tries) on the same cut file.
#   bench/resume/run.sh [path/to/bench_resume] [runs]
# Rounds are interleaved; the server runs on cores 8-9 and the clients on 2-5 when the machine
# has them. Each file is checked byte for byte. Goal: cut <= 1.5x uncut; exits 1 when missed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/bench/bench_resume}
runs=${2:-5}
[ -x "$program" ] || { echo "not built: $program" >&2; exit 1; }
command -v python3 >/dev/null || { echo "missing: python3" >&2; exit 1; }
have_aria2=$(command -v aria2c >/dev/null && echo 1 || echo 0)

# Pinned as the other benchmarks are, when there are cores enough.
server_cpus=() client_cpus=()
if [ "$(nproc)" -ge 10 ] && command -v taskset >/dev/null; then
  server_cpus=(taskset -c 8-9)
  client_cpus=(taskset -c 2-5)
fi

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www" "$work/out"
head -c $((1 << 30)) /dev/urandom >"$work/www/1G.bin"
"${server_cpus[@]}" python3 "$here/cut_server.py" "$work/www" "$work/port" $((100 << 20)) &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

# One timed run of a client: "wall_s", the file checked against the source.
timed() {
  local start end
  rm -f "$work/out/1G.bin"
  start=$(date +%s%N)
  "${client_cpus[@]}" "$@" >"$work/client.out"
  end=$(date +%s%N)
  cmp -s "$work/www/1G.bin" "$work/out/1G.bin" || { echo "$*: wrong bytes" >&2; exit 1; }
  rm -f "$work/out/1G.bin"
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}
ours() { timed "$program" "http://127.0.0.1:$port/$1/1G.bin" "$work/out/1G.bin"; }
aria2() {
  timed aria2c -q -x1 -s1 --max-tries=0 --retry-wait=0 --file-allocation=none \
    --allow-overwrite=true --auto-file-renaming=false -d "$work/out" -o 1G.bin \
    "http://127.0.0.1:$port/$1/1G.bin"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f-%.3f", v[1], v[NR] }'; }

: >"$work/whole.txt"
: >"$work/cut.txt"
: >"$work/aria2_whole.txt"
: >"$work/aria2_cut.txt"
for _ in $(seq "$runs"); do
  ours whole >>"$work/whole.txt"
  ours cut >>"$work/cut.txt"
  if [ "$have_aria2" = 1 ]; then
    aria2 whole >>"$work/aria2_whole.txt"
    aria2 cut >>"$work/aria2_cut.txt"
  fi
done
printf "%-24s %8s %13s\n" run wall_s spread
for name in whole cut aria2_whole aria2_cut; do
  [ -s "$work/$name.txt" ] || continue
  printf "%-24s %8.3f %13s\n" "$name" "$(median <"$work/$name.txt")" "$(spread <"$work/$name.txt")"
done
whole=$(median <"$work/whole.txt")
cut_wall=$(median <"$work/cut.txt")
if [ -s "$work/aria2_cut.txt" ]; then
  awk -v c="$cut_wall" -v a="$(median <"$work/aria2_cut.txt")" \
    'BEGIN { printf "cut / aria2c cut: %.2f\n", c / a }'
fi
awk -v c="$cut_wall" -v w="$whole" 'BEGIN { printf "cut / uncut: %.2f (goal <= 1.50)\n", c / w;
  exit (c / w <= 1.5 ? 0 : 1) }'
