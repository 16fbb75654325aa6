#!/bin/sh
# Builds the libFuzzer harnesses' replay programs with clang, ASan and UBSan into build-replay/
# and runs each over its seed and regression inputs (tests/fuzz/corpus/<name>), so a harness
# that stops building or an input that crashes again fails the tests.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-replay"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DDUNMORA_FUZZ=ON >/dev/null
targets=$(cd "$top/tests/fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_\(.*\)\.cpp$/replay_\1/')
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $targets
cd "$build"
exec ctest --output-on-failure -j"$(nproc)" -R '^replay_'
