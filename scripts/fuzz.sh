#!/bin/bash
# Runs every libFuzzer harness for a given time, a few at once, and prints per harness the
# inputs run, the coverage reached and the findings.
#   scripts/fuzz.sh SECONDS [BUILD_DIR] [JOBS] [RUNS] [HARNESS...]
# BUILD_DIR (default build-fuzz) is configured with clang and -DDUNMORA_FUZZ=ON, for example
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DDUNMORA_FUZZ=ON
# and built here first. JOBS (default 3) harnesses run at a time, one core each. A harness
# also stops after RUNS inputs (default: no limit). Naming harnesses (extractors, registry, ...)
# runs only those. Corpora grow in BUILD_DIR/fuzz-work/<name>,
# seeded from tests/fuzz/corpus; crashes land in BUILD_DIR/fuzz-work/findings/<name>.
set -eu
seconds=${1:?usage: scripts/fuzz.sh SECONDS [BUILD_DIR] [JOBS] [RUNS] [HARNESS...]}
build=${2:-build-fuzz}
jobs=${3:-3}
runs=${4:--1}
shift $(($# < 4 ? $# : 4))
top=$(cd "$(dirname "$0")/.." && pwd)

cmake --build "$build" -j"$jobs"
work="$build/fuzz-work"
mkdir -p "$work/findings" "$work/logs"

run_one() {
  name=$1
  mkdir -p "$work/$name" "$work/findings/$name"
  if [ -d "$top/tests/fuzz/corpus/$name" ]; then cp -n "$top/tests/fuzz/corpus/$name"/* "$work/$name/" || true; fi
  "$build/tests/fuzz/fuzz_$name" "$work/$name" -max_total_time="$seconds" -runs="$runs" \
    -print_final_stats=1 -artifact_prefix="$work/findings/$name/" -close_fd_mask=3 \
    > "$work/logs/$name.log" 2>&1 || true
}

if [ $# -gt 0 ]; then
  names="$*"
else
  names=$(cd "$build/tests/fuzz" && ls fuzz_* | sed 's/^fuzz_//')
fi
running=0
for name in $names; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

printf '%-16s %12s %10s %8s %9s\n' harness runs exec/s cov findings
for name in $names; do
  log="$work/logs/$name.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(ls "$work/findings/$name" | wc -l)
  printf '%-16s %12s %10s %8s %9s\n' "$name" "${execs:-?}" "${speed:-?}" "${cov:-?}" "$found"
done
