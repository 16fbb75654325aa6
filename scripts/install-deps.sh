#!/bin/sh
# Installs the Debian 12 packages that building, running and testing need.
# Calls apt-get only when a package is missing; that needs root (or sudo).
# Usage: scripts/install-deps.sh [run|test|bench|package]   (default: run)
set -eu

# libx11-dev: the test support library, built with everything else, finds X11.
# libswscale-dev: the player converts its frames with it.
build="build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins \
qt6-multimedia-dev qt6-webengine-dev libx11-dev zlib1g-dev libswscale-dev"
# The upload's sign-in in the browser and its refresh token in the keyring.
build="$build qt6-networkauth-dev qtkeychain-qt6-dev"
# qt6-wayland: the windows on a Wayland session.
run="ffmpeg gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly \
gstreamer1.0-libav xdg-utils qt6-translations-l10n qt6-wayland"
# dbus: dbus-run-session gives the player's tests a private session bus.
test="xvfb xauth dbus openssl desktop-file-utils appstream playerctl"
# gnome-keyring: the upload's keyring test runs its own on a private session bus.
test="$test gnome-keyring"
# yt-dlp: the fallback for pages the program cannot read is tested with the real one.
test="$test yt-dlp"
# clang and its fuzzer and sanitizer runtimes: the fuzz harnesses' replays (scripts/replay-fuzz.sh).
test="$test clang libclang-rt-14-dev"
# What the tray and Wayland tests stand on: an XEmbed tray, a headless Wayland compositor,
# X clicks and window facts.
test="$test trayer weston xdotool x11-utils"
# What the benchmarks in bench/ compare against and measure with (bench/README.md).
# aria2: the resume benchmark's peer.
# The player's benchmark runs its own X server and window manager, and VLC's X11 outputs.
bench="nginx-light curl time python3 mpv vlc-bin vlc-plugin-base vlc-plugin-video-output aria2 \
xvfb openbox xdotool"
# What scripts/build-deb.sh needs beside the build packages.
package="debhelper dpkg-dev fakeroot lintian"

wanted="$build $run"
[ "${1:-run}" = test ] && wanted="$wanted $test"
[ "${1:-run}" = bench ] && wanted="$wanted $test $bench"
[ "${1:-run}" = package ] && wanted="$wanted $package"

missing=""
for p in $wanted; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing missing packages:$missing"
if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "Missing packages:$missing; run this script as root or install sudo." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update -q
# shellcheck disable=SC2086
$as_root apt-get install -y -q --no-install-recommends $missing
