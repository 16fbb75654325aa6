#!/bin/sh
# Installs what is missing, builds the programs, and starts dunmora from build/AppFolder.
# Needs a desktop session (an X or Wayland display).
set -eu
# Without a display Qt aborts with a page of advice about reinstalling; one line says it better.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): start it from a desktop session." >&2
  exit 1
fi
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" run
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the programs and their data; the tests build with scripts/test.sh.
cmake --build "$top/build" -j"$(nproc)" --target dunmora flaviora dunhook app_folder_data
exec "$top/build/AppFolder/dunmora" "$@"
