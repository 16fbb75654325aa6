#!/bin/sh
# Installs what is missing, builds, and runs every test. Tests that need a display run on an
# Xvfb server of their own; the others use Qt's offscreen platform. Without arguments the fuzz
# harnesses' inputs are replayed too (scripts/replay-fuzz.sh); arguments go to ctest.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" test
"$top/scripts/build.sh"
cd "$top/build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j"$(nproc)" "$@"
if [ $# -eq 0 ]; then "$top/scripts/replay-fuzz.sh"; fi
