#!/bin/sh
# Runs "$@" on a session bus of its own with a keyring of its own, unlocked with an empty
# password, in a home of its own: the user's bus and keyring are never reached.
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chmod 700 "$home"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" DUNMORA_TEST_KEYRING=1
dbus-run-session -- sh -c \
  'printf "\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 && exec "$@"' \
  sh "$@"
