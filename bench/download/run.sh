#!/bin/bash
# Download speed, CPU and peak memory of the transfer channel (bench_fetch) against curl -o, on
# 100 MiB and 1 GiB files of random bytes from a private nginx on 127.0.0.1; then the whole pass
# (bench_download pass) through the shown main window (page, transfer, save until the file is
# in place under its name) against curl -o into the same folder, with the download folder on
# the writable folder's file system and on another one (tmpfs), with the CPU of all its
# processes (the program and the X server that paints it), its peak memory and how late a
# 50 ms timer of the window fired at worst over the pass.
#   bench/download/run.sh [build/bench] [runs] [all|pass] [sizes of the pass, "1G 4G"]
# With BEFORE=<folder of another build's bench_fetch and bench_download>, that build runs too,
# in the same rounds, for a comparison in one session (its goals are not checked).
# nginx runs on cores 8-9, the clients and the X server on 2-5 (when the machine has them);
# rounds are interleaved; medians with the spread (lowest-highest); every file is checked by
# sha256. Goals: transfer wall <= 0.5x curl, CPU <= 1.0x curl, peak <= 32 MiB; whole pass
# <= 0.6x curl on one file system, <= 1.2x curl into tmpfs, no lateness over 50 ms. Exits 1
# when a goal is missed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../../build/bench}
runs=${2:-3}
parts=${3:-all}  # "pass": the whole pass only
pass_sizes=${4:-1G}
for tool in nginx curl /usr/bin/time python3 sha256sum; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
before=${BEFORE:-}
for program in bench_fetch bench_download; do
  [ -x "$bench/$program" ] || { echo "not built: $bench/$program" >&2; exit 1; }
  [ -z "$before" ] || [ -x "$before/$program" ] || { echo "not built: $before/$program" >&2; exit 1; }
done

server_cpus=() client_cpus=()
if [ "$(nproc)" -ge 10 ] && command -v taskset >/dev/null; then
  server_cpus=(taskset -c 8-9)
  client_cpus=(taskset -c 2-5)
fi

work=$(mktemp -d)
nginx_pid= xvfb_pid= shm=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$shm" ] && rm -rf "$shm"
  rm -rf "$work"
}
trap cleanup EXIT
missed=0

# nginx's workers run as nobody when started by root: they must be able to read the files.
mkdir -p "$work/www" "$work/out" "$work/nginx"
chmod 755 "$work" "$work/www"
declare -A sha
for size in 100M 1G $pass_sizes; do
  [ -e "$work/www/$size.bin" ] && continue
  head -c "$(numfmt --from=iec "$size")" /dev/urandom >"$work/www/$size.bin"
  sha[$size.bin]=$(sha256sum <"$work/www/$size.bin" | cut -d' ' -f1)
done
chmod 644 "$work/www"/*.bin

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/nginx/nginx.conf" <<CONF
daemon on;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
"${server_cpus[@]}" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf"
for _ in $(seq 50); do [ -s "$work/nginx/nginx.pid" ] && break; sleep 0.1; done
nginx_pid=$(cat "$work/nginx/nginx.pid")

check() {  # check <what> <source name> <file>
  [ "$(sha256sum <"$3" | cut -d' ' -f1)" = "${sha[$2]}" ] || { echo "$1: wrong bytes in $3" >&2; exit 1; }
}

# One timed run: "wall_s cpu_s peak_kb", the output file checked against the source.
# The wall clock is read here: /usr/bin/time gives only hundredths of a second.
measure() {
  local name=$1 file=$2 start end
  shift 2
  rm -f "$work/out/$file"
  start=$(date +%s%N)
  "${client_cpus[@]}" /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null
  end=$(date +%s%N)
  check "$name" "$file" "$work/out/$file"
  rm -f "$work/out/$file"
  awk -v ns=$((end - start)) '{ printf "%.4f %.2f %s\n", ns / 1e9, $1 + $2, $3 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f-%.2f", v[1], v[NR] }'; }
goal() {  # goal <label> <value> <limit>
  awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }' || { echo "MISSED: $1 $2 > $3"; missed=1; }
}

[ "$parts" = pass ] || {
printf "%-6s %-6s %9s %13s %7s %9s %9s %9s %7s\n" size client wall_s spread cpu_s peak_MiB \
  "wall/curl" "cpu/curl" "MiB/s"
for file in 100M.bin 1G.bin; do
  url="http://127.0.0.1:$port/$file"
  : >"$work/curl.txt"
  : >"$work/ours.txt"
  : >"$work/before.txt"
  for _ in $(seq "$runs"); do
    measure curl "$file" curl -s -f -o "$work/out/$file" "$url" >>"$work/curl.txt"
    measure bench_fetch "$file" "$bench/bench_fetch" "$url" "$work/out/$file" >>"$work/ours.txt"
    [ -z "$before" ] ||
      measure before "$file" "$before/bench_fetch" "$url" "$work/out/$file" >>"$work/before.txt"
  done
  mib=$(($(stat -c %s "$work/www/$file") >> 20))
  for client in curl ${before:+before} ours; do
    wall=$(cut -d' ' -f1 "$work/$client.txt" | median)
    range=$(cut -d' ' -f1 "$work/$client.txt" | spread)
    cpu=$(cut -d' ' -f2 "$work/$client.txt" | median)
    peak=$(cut -d' ' -f3 "$work/$client.txt" | median)
    [ "$client" = curl ] && { curl_wall=$wall; curl_cpu=$cpu; }
    awk -v s="${file%.bin}" -v c="$client" -v w="$wall" -v r="$range" -v u="$cpu" -v p="$peak" \
      -v cw="$curl_wall" -v cu="$curl_cpu" -v m="$mib" 'BEGIN {
        printf "%-6s %-6s %9.3f %13s %7.2f %9.1f %9.2f %9.2f %7.0f\n",
               s, c, w, r, u, p / 1024, w / cw, (cu > 0 ? u / cu : 0), m / w }'
  done
  goal "transfer $file wall/curl" "$(awk -v w="$wall" -v c="$curl_wall" 'BEGIN { print w / c }')" 0.5
  goal "transfer $file cpu/curl" "$(awk -v u="$cpu" -v c="$curl_cpu" 'BEGIN { print (c > 0 ? u / c : 0) }')" 1.0
  goal "transfer $file peak MiB" "$(awk -v p="$peak" 'BEGIN { print p / 1024 }')" 32
done
echo "goals: ours wall/curl <= 0.50, cpu/curl <= 1.00, peak <= 32 MiB"
}

# A whole pass as a user has it: the watch page typed into the shown main window, its page,
# the transfer and the save under its name in the download folder, with the window's own
# prompts; against curl -o of the same file into the same folder. One X server for all runs,
# so its CPU over each pass can be read from /proc.
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "missing: Xvfb (or a display)" >&2; exit 1; }
  for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  "${client_cpus[@]}" Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=:$n
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
# CPU seconds of a process so far (0 when it is not ours to read).
cpu_of() {
  [ -n "$1" ] && [ -r "/proc/$1/stat" ] || { echo 0; return; }
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); print ($12 + $13) / hz }' "/proc/$1/stat"
}
host=127.0.0.1:$port
mkdir -p "$work/home/Documents" "$work/app"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share

# one_pass <bench folder> <file>: the pass's own line, then its CPU, the X server's CPU over
# it and its peak memory.
one_pass() {
  local x0 x1 line saved
  x0=$(cpu_of "$xvfb_pid")
  line=$("${client_cpus[@]}" /usr/bin/time -f "%U %S %M" -o "$work/time" \
    "$1/bench_download" pass "http://$host/watch?v=benchbench1" "$work/app" 2>/dev/null)
  x1=$(cpu_of "$xvfb_pid")
  saved=${line##* saved }
  check pass "$2" "$saved"
  [ -e "$work/app/Kelvaro.flv" ] && { echo "pass: the temporary file stayed" >&2; exit 1; }
  rm -f "$saved"
  echo "$line $(awk -v x="$(awk -v a="$x0" -v b="$x1" 'BEGIN { print b - a }')" \
    '{ print "cpu_s", $1 + $2, "x_cpu_s", x, "peak_kb", $3 }' "$work/time")"
}

# pass_case <label> <download folder> <size> <goal>: medians of the runs, and the worst lateness.
pass_case() {
  local label=$1 folder=$2 size=$3 limit=$4 start end line saved x0 x1 file=$3.bin
  escaped="http:\\/\\/$host"
  printf '<html><head><title>YouTube - Bench clip</title></head><body>\nvar swf = {"fmt_url_map": "35|%s\\/none,5|%s\\/%s", "x": 1};\n</body></html>\n' \
    "$escaped" "$escaped" "$file" >"$work/www/watch"
  chmod 644 "$work/www/watch"
  rm -rf "$work/home/Documents/Brisol Flv"
  mkdir -p "$folder"
  [ "$folder" = "$work/home/Documents/Brisol Flv" ] || ln -s "$folder" "$work/home/Documents/Brisol Flv"
  : >"$work/pass_curl.txt"
  : >"$work/pass_ours.txt"
  : >"$work/pass_before.txt"
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "${client_cpus[@]}" curl -s -f -o "$folder/$file" "http://$host/$file"
    end=$(date +%s%N)
    check curl "$file" "$folder/$file"
    rm -f "$folder/$file"
    echo $((end - start)) | awk '{ printf "%.4f\n", $1 / 1e9 }' >>"$work/pass_curl.txt"
    one_pass "$bench" "$file" >>"$work/pass_ours.txt"
    echo "  curl $(tail -1 "$work/pass_curl.txt") s; ours $(tail -1 "$work/pass_ours.txt" | sed 's/ saved .* cpu_s/ cpu_s/')" >&2
    if [ -n "$before" ]; then
      one_pass "$before" "$file" >>"$work/pass_before.txt"
      echo "  before $(tail -1 "$work/pass_before.txt" | sed 's/ saved .* cpu_s/ cpu_s/')" >&2
    fi
  done
  local curl_wall ours_wall worst who
  field() { awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) print $(i + 1) }' "$work/pass_$who.txt"; }
  curl_wall=$(median <"$work/pass_curl.txt")
  for who in ${before:+before} ours; do
    ours_wall=$(field pass_s | median)
    worst=$(field max_late_ms | sort -n | tail -1)
    awk -v l="$label $size${before:+ $who}" -v c="$curl_wall" -v cs="$(spread <"$work/pass_curl.txt")" \
      -v o="$ours_wall" -v os="$(field pass_s | spread)" -v w="$worst" \
      -v u="$(field cpu_s | median)" -v x="$(field x_cpu_s | median)" \
      -v p="$(field peak_kb | median)" 'BEGIN {
      printf "%-27s %7.3f %11s %7.3f %11s %9.2f %7.1f %7.2f %7.2f %8.1f\n",
             l, c, cs, o, os, o / c, w, u, x, p / 1024 }'
  done
  goal "pass $label $size pass/curl" "$(awk -v o="$ours_wall" -v c="$curl_wall" 'BEGIN { print o / c }')" "$limit"
  goal "pass $label $size max late ms" "$worst" 50
}

echo
echo "whole pass through the main window (goals: pass/curl <= 0.60 on one file system, <= 1.20 into tmpfs, max late <= 50 ms):"
printf "%-27s %7s %11s %7s %11s %9s %7s %7s %7s %8s\n" download_folder curl_s spread pass_s \
  spread pass/curl late_ms cpu_s x_cpu_s peak_MiB
for size in $pass_sizes; do
  pass_case "same file system" "$work/home/Documents/Brisol Flv" "$size" 0.6
  if [ -d /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$work")" ]; then
    shm=$(mktemp -d /dev/shm/dunmora-bench-XXXXXX)
    pass_case "other (tmpfs)" "$shm/Brisol Flv" "$size" 1.2
    rm -rf "$shm"
    shm=
  fi
done
exit $missed
