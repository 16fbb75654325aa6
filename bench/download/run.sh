#!/bin/bash
# Download speed, CPU and peak memory of the transfer channel against curl -o, on 100 MiB and
# 1 GiB files of random bytes from a private nginx on 127.0.0.1; then the whole pass of 1 GiB
# through the shown main window (page, transfer, save) against curl -o into the same folder,
# with the download folder on the writable folder's file system and on another one (tmpfs),
# and how late a 50 ms timer of the window fired at worst over the pass.
#   bench/download/run.sh [path/to/bench_download] [runs] [all|pass]
# Goals: transfer wall <= 0.5x curl, CPU <= 1.0x curl, peak memory <= 32 MiB; whole pass
# <= 0.6x curl, no lateness over 50 ms.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/bench/bench_download}
runs=${2:-3}
parts=${3:-all}  # "pass": the whole pass only
for tool in nginx curl /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$program" ] || { echo "not built: $program" >&2; exit 1; }

work=$(mktemp -d)
nginx_pid=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# nginx's workers run as nobody when started by root: they must be able to read the files.
mkdir -p "$work/www" "$work/out" "$work/nginx"
chmod 755 "$work" "$work/www"
head -c $((100 << 20)) /dev/urandom >"$work/www/100M.bin"
head -c $((1 << 30)) /dev/urandom >"$work/www/1G.bin"
chmod 644 "$work/www"/*.bin

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/nginx/nginx.conf" <<EOF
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
EOF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf"
for _ in $(seq 50); do [ -s "$work/nginx/nginx.pid" ] && break; sleep 0.1; done
nginx_pid=$(cat "$work/nginx/nginx.pid")

# One timed run: "wall_s cpu_s peak_kb", the output file checked against the source.
# The wall clock is read here: /usr/bin/time gives only hundredths of a second.
measure() {
  local name=$1 file=$2 start end
  shift 2
  rm -f "$work/out/$file"
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null
  end=$(date +%s%N)
  cmp -s "$work/www/$file" "$work/out/$file" || { echo "$name: wrong bytes in $file" >&2; exit 1; }
  rm -f "$work/out/$file"
  awk -v ns=$((end - start)) '{ printf "%.4f %.2f %s\n", ns / 1e9, $1 + $2, $3 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

[ "$parts" = pass ] || {
printf "%-6s %-8s %9s %9s %9s %9s %9s %9s\n" size client wall_s cpu_s peak_MiB \
  "wall/curl" "cpu/curl" "MiB/s"
for file in 100M.bin 1G.bin; do
  url="http://127.0.0.1:$port/$file"
  : >"$work/curl.txt"
  : >"$work/ours.txt"
  for _ in $(seq "$runs"); do
    measure curl "$file" curl -s -f -o "$work/out/$file" "$url" >>"$work/curl.txt"
    measure bench_download "$file" "$program" fetch "$url" "$work/out/$file" >>"$work/ours.txt"
  done
  mib=$(($(stat -c %s "$work/www/$file") >> 20))
  for client in curl ours; do
    wall=$(cut -d' ' -f1 "$work/$client.txt" | median)
    cpu=$(cut -d' ' -f2 "$work/$client.txt" | median)
    peak=$(cut -d' ' -f3 "$work/$client.txt" | median)
    [ "$client" = curl ] && { curl_wall=$wall; curl_cpu=$cpu; }
    awk -v s="${file%.bin}" -v c="$client" -v w="$wall" -v u="$cpu" -v p="$peak" \
      -v cw="$curl_wall" -v cu="$curl_cpu" -v m="$mib" 'BEGIN {
        printf "%-6s %-8s %9.3f %9.2f %9.1f %9.2f %9.2f %9.0f\n",
               s, c, w, u, p / 1024, w / cw, (cu > 0 ? u / cu : 0), m / w }'
  done
done
echo "goals: ours wall/curl <= 0.50, cpu/curl <= 1.00, peak <= 32 MiB"
}

# A whole pass as a user has it: the watch page typed into the shown main window, its page,
# the 1 GiB transfer and the save under its name in the download folder, with the window's own
# prompts; against curl -o of the same file into the same folder. And how late a 50 ms timer of
# the window fired at worst over the whole pass.
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "missing: xvfb-run (or a display)" >&2; exit 1; }
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
else
  display=()
fi
host=127.0.0.1:$port
escaped="http:\\/\\/$host"
printf '<html><head><title>YouTube - Bench clip</title></head><body>\nvar swf = {"fmt_url_map": "35|%s\\/none,5|%s\\/1G.bin", "x": 1};\n</body></html>\n' \
  "$escaped" "$escaped" >"$work/www/watch"
chmod 644 "$work/www/watch"
mkdir -p "$work/home/Documents" "$work/app"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share

# pass_case <label> <download folder>: medians of the runs, and the worst lateness of all.
pass_case() {
  local label=$1 folder=$2 start end line saved
  rm -rf "$work/home/Documents/Brisol Flv"
  if [ "$folder" = "$work/home/Documents/Brisol Flv" ]; then
    mkdir -p "$folder"
  else
    mkdir -p "$folder"
    ln -s "$folder" "$work/home/Documents/Brisol Flv"
  fi
  : >"$work/pass_curl.txt"
  : >"$work/pass_ours.txt"
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    curl -s -f -o "$folder/1G.bin" "http://$host/1G.bin"
    end=$(date +%s%N)
    rm -f "$folder/1G.bin"
    echo $((end - start)) | awk '{ printf "%.4f\n", $1 / 1e9 }' >>"$work/pass_curl.txt"
    line=$("${display[@]}" "$program" pass "http://$host/watch?v=benchbench1" "$work/app" 2>/dev/null)
    saved=${line##* saved }
    cmp -s "$work/www/1G.bin" "$saved" || { echo "pass: wrong bytes in $saved" >&2; exit 1; }
    [ -e "$work/app/Kelvaro.flv" ] && { echo "pass: the temporary file stayed" >&2; exit 1; }
    rm -f "$saved"
    echo "$line" >>"$work/pass_ours.txt"
    echo "  curl $(tail -1 "$work/pass_curl.txt") s; ours ${line% saved *}" >&2
  done
  local curl_wall ours_wall p99 worst
  curl_wall=$(median <"$work/pass_curl.txt")
  ours_wall=$(awk '{ print $2 }' "$work/pass_ours.txt" | median)
  p99=$(awk '{ print $8 }' "$work/pass_ours.txt" | sort -n | tail -1)
  worst=$(awk '{ print $10 }' "$work/pass_ours.txt" | sort -n | tail -1)
  awk -v l="$label" -v c="$curl_wall" -v o="$ours_wall" -v p="$p99" -v w="$worst" 'BEGIN {
    printf "%-22s %9.3f %9.3f %9.2f %11.1f %11.1f\n", l, c, o, o / c, p, w }'
}

echo
echo "whole pass of 1 GiB through the main window (goals: pass/curl <= 0.60, max late <= 50 ms):"
printf "%-22s %9s %9s %9s %11s %11s\n" download_folder curl_s pass_s pass/curl p99_late_ms max_late_ms
pass_case "same file system" "$work/home/Documents/Brisol Flv"
if [ -d /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$work")" ]; then
  shm=$(mktemp -d /dev/shm/dunmora-bench-XXXXXX)
  trap 'cleanup; rm -rf "$shm"' EXIT
  pass_case "other (tmpfs)" "$shm/Brisol Flv"
fi
