#!/bin/bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and
# runs the whole suite under them, display tests on an Xvfb server of their own.
#   scripts/sanitize.sh [ctest args]
# Arguments go to ctest (for example -R queue). A finding fails its test; the report is in the
# test's output. Leaks inside Qt's and the system's own libraries are suppressed by
# tests/sanitize/lsan.supp; a leak in the project's code still fails.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-sanitize"
jobs=${DUNMORA_SANITIZE_JOBS:-6}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDUNMORA_SANITIZE=address,undefined
cmake --build "$build" -j"$jobs"

# Qt's own code does not free everything at exit (its plugin loader, fontconfig, the GL and
# PulseAudio start-up); those reports name only system libraries and are suppressed.
# detect_odr_violation=0: Qt's plugins and the test executables both carry Qt's inline
# statics, which ASan would report as a definition in two places.
# new_delete_type_mismatch=0: Qt WebEngine 6.4's Chromium frees an object with the size of its
# base when a page closes; ASan cannot suppress that report by library, only turn it off.
export ASAN_OPTIONS="detect_leaks=1:detect_odr_violation=0:new_delete_type_mismatch=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Full unwinding at each allocation: the system libraries have no frame pointers, and a
# leak report that stops at them cannot be matched to a suppression.
export LSAN_OPTIONS="suppressions=$top/tests/sanitize/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
# Chromium's sandbox cannot start with ASan's shadow memory in the process.
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"

cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j"${DUNMORA_SANITIZE_TEST_JOBS:-8}" "$@"
