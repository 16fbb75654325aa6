#!/bin/bash
# Upload wall time and peak memory of the upload session against curl sending the same body
# (POST, streamed from the file) to the same loopback sink, on 100 MiB and 1 GiB files of random
# bytes, over plain http and over https; then how late a 50 ms timer of the upload window fires
# during the 1 GiB upload.
#   bench/upload/run.sh [path/to/bench_upload] [runs] [all|http|https]
# bench_upload drives the upload session headless (the logic the window runs, with Qt Core and
# Network only); bench_upload_window, beside it, drives the shown window for the timer. The
# https sink serves a certificate of a throwaway authority made here by openssl, which both
# clients are told to trust. Clients run on cores 2-5, the sink on 8-9.
# Goals: wall <= 1.1x curl, peak memory <= 48 MiB for every size and scheme, p99 lateness
# < 50 ms. Exits 1 when a goal is missed or an upload fails.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/bench/bench_upload}
runs=${2:-5}
modes=${3:-all}
[ "$modes" = all ] && modes="http https"
for tool in curl /usr/bin/time openssl taskset; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
window_program=$(dirname "$program")/bench_upload_window
for built in "$program" "$window_program"; do
  [ -x "$built" ] || { echo "not built: $built" >&2; exit 1; }
done

clients=(taskset -c 2-5)
server=(taskset -c 8-9)
work=$(mktemp -d)
sink_pids=()
cleanup() {
  for pid in "${sink_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
missed=0

head -c $((100 << 20)) /dev/urandom >"$work/100M.bin"
head -c $((1 << 30)) /dev/urandom >"$work/1G.bin"

# A throwaway authority and a certificate it signed for 127.0.0.1.
make_ca() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
    -subj "/CN=bench upload authority" -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\n' >"$work/server.ext"
  openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
    -CAcreateserial -days 1 -extfile "$work/server.ext" -out "$work/server.pem" 2>/dev/null
}

# Starts a sink (extra arguments: its certificate and key) and sets `port` to its port.
start_sink() {
  local port_file=$work/port.$#
  QT_QPA_PLATFORM=offscreen "${server[@]}" "$program" sink "$@" >"$port_file" &
  sink_pids+=($!)
  for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
  [ -s "$port_file" ] || { echo "the sink did not start" >&2; exit 1; }
  port=$(cat "$port_file")
}

# One timed run: "wall_s cpu_s peak_kb"; a failed upload ends the benchmark.
measure() {
  local start end
  start=$(date +%s%N)
  if ! /usr/bin/time -f "%U %S %M" -o "$work/time" "${clients[@]}" "$@" >/dev/null; then
    echo "failed: $*" >&2
    exit 1
  fi
  end=$(date +%s%N)
  awk -v ns=$((end - start)) '{ printf "%.4f %.2f %s\n", ns / 1e9, $1 + $2, $3 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f-%.3f", v[1], v[NR] }'; }

# Every size through curl and the session, interleaved; records a missed goal.
compare() {
  local scheme=$1 host=$2
  shift 2
  local curl_extra=("$@") ca=()
  [ ${#curl_extra[@]} -gt 0 ] && ca=("$work/ca.pem")
  for file in 100M.bin 1G.bin; do
    : >"$work/curl.txt"
    : >"$work/ours.txt"
    for _ in $(seq "$runs"); do
      measure curl -s -f -o /dev/null -X POST -H "Expect:" "${curl_extra[@]}" -T "$work/$file" \
        "$host/feeds/api/users/bench/uploads" >>"$work/curl.txt"
      measure "$program" send "$host" "$work/$file" "${ca[@]}" >>"$work/ours.txt"
    done
    local mib=$(($(stat -c %s "$work/$file") >> 20)) curl_wall=
    for client in curl ours; do
      local wall cpu peak range
      wall=$(cut -d' ' -f1 "$work/$client.txt" | median)
      range=$(cut -d' ' -f1 "$work/$client.txt" | spread)
      cpu=$(cut -d' ' -f2 "$work/$client.txt" | median)
      peak=$(cut -d' ' -f3 "$work/$client.txt" | median)
      [ "$client" = curl ] && curl_wall=$wall
      awk -v sc="$scheme" -v s="${file%.bin}" -v c="$client" -v w="$wall" -v r="$range" \
        -v u="$cpu" -v p="$peak" -v cw="$curl_wall" -v m="$mib" 'BEGIN {
          printf "%-6s %-5s %-6s %9.3f %-13s %7.2f %9.1f %9.2f %7.0f\n",
                 sc, s, c, w, r, u, p / 1024, w / cw, m / w }'
      if [ "$client" = ours ]; then
        local worst_peak
        worst_peak=$(cut -d' ' -f3 "$work/ours.txt" | sort -n | tail -1)
        if awk -v w="$wall" -v cw="$curl_wall" -v p="$worst_peak" \
          'BEGIN { exit !(w > 1.10 * cw || p > 48 * 1024) }'; then
          echo "  missed: $scheme ${file%.bin} wall/curl <= 1.10 and peak <= 48 MiB" >&2
          missed=1
        fi
      fi
    done
  done
}

printf "%-6s %-5s %-6s %9s %-13s %7s %9s %9s %7s\n" scheme size client wall_s "(spread)" \
  cpu_s peak_MiB "wall/curl" "MiB/s"
window_host=
window_ca=()
for mode in $modes; do
  case $mode in
    http)
      start_sink
      compare http "http://127.0.0.1:$port"
      window_host=${window_host:-http://127.0.0.1:$port}
      ;;
    https)
      make_ca
      start_sink "$work/server.pem" "$work/server.key"
      compare https "https://127.0.0.1:$port" --cacert "$work/ca.pem"
      if [ -z "$window_host" ]; then
        window_host=https://127.0.0.1:$port
        window_ca=("$work/ca.pem")
      fi
      ;;
    *)
      echo "unknown mode: $mode (all, http, https)" >&2
      exit 2
      ;;
  esac
done
echo "goals: ours wall/curl <= 1.10, peak <= 48 MiB"

window_cmd=("${clients[@]}" "$window_program" "$window_host" "$work/1G.bin" "${window_ca[@]}")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  window_cmd=(xvfb-run -a "${window_cmd[@]}")
elif [ -z "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
echo "50 ms timer in the upload window during the 1 GiB upload (goal: p99_late_ms < 50):"
for _ in 1 2 3; do
  if ! line=$("${window_cmd[@]}" 2>/dev/null); then
    echo "the upload through the window failed" >&2
    exit 1
  fi
  echo "$line"
  p99=$(sed -n 's/.*p99_late_ms \([0-9.]*\).*/\1/p' <<<"$line")
  awk -v p="$p99" 'BEGIN { exit !(p >= 50) }' && { echo "  missed: p99 lateness" >&2; missed=1; }
done
exit "$missed"
