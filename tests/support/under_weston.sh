#!/bin/sh
# Runs a command as a client of a headless Weston of its own, on a private runtime folder and
# socket, and stops the compositor afterwards. Usage: under_weston.sh command [args...]
set -eu
runtime=$(mktemp -d)
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-test \
  --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston=$!
trap 'kill $weston 2>/dev/null; wait $weston 2>/dev/null; rm -rf "$runtime"' EXIT
# The socket is there once Weston listens.
tries=0
while [ ! -S "$runtime/wayland-test" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 200 ] || ! kill -0 $weston 2>/dev/null; then
    cat "$runtime/weston.log" >&2
    exit 1
  fi
  sleep 0.05
done
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland "$@"
