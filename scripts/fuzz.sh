#!/bin/bash
# Runs every libFuzzer harness for a given time, a few processes at once, and prints per
# harness the inputs run, the coverage reached and the findings.
#   [WORKERS=N] scripts/fuzz.sh SECONDS [BUILD_DIR] [JOBS] [RUNS] [HARNESS...]
# BUILD_DIR (default build-fuzz) is configured with clang and -DDUNMORA_FUZZ=ON, for example
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DDUNMORA_FUZZ=ON
# and built here first. JOBS (default 3) processes run at a time, one core each. Each harness
# runs as WORKERS processes (default 1) over one shared corpus, which they re-read as it grows;
# a harness stops after RUNS inputs in all (default: no limit), split evenly among its workers.
# Naming harnesses (extractors, registry, ...) runs only those. Corpora grow in
# BUILD_DIR/fuzz-work/<name>, seeded from tests/fuzz/corpus; crashes land in
# BUILD_DIR/fuzz-work/findings/<name>.
set -eu
seconds=${1:?usage: [WORKERS=N] scripts/fuzz.sh SECONDS [BUILD_DIR] [JOBS] [RUNS] [HARNESS...]}
build=${2:-build-fuzz}
jobs=${3:-3}
runs=${4:--1}
workers=${WORKERS:-1}
shift $(($# < 4 ? $# : 4))
top=$(cd "$(dirname "$0")/.." && pwd)

work="$build/fuzz-work"
mkdir -p "$work/findings" "$work/logs"

worker_runs=$runs
[ "$runs" -gt 0 ] && worker_runs=$(((runs + workers - 1) / workers))

run_one() {
  name=$1 worker=$2
  "$build/tests/fuzz/fuzz_$name" "$work/$name" -max_total_time="$seconds" -runs="$worker_runs" \
    -print_final_stats=1 -artifact_prefix="$work/findings/$name/" -close_fd_mask=3 \
    -seed=$((worker + 1)) -reload=1 > "$work/logs/$name.$worker.log" 2>&1 || true
}

if [ $# -gt 0 ]; then
  names="$*"
else
  names=$(cd "$top/tests/fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')
fi
# Only the harnesses: runs of fuzz.sh side by side then build nothing else at once.
# shellcheck disable=SC2046
cmake --build "$build" -j"$jobs" --target $(printf 'fuzz_%s ' $names)
for name in $names; do
  mkdir -p "$work/$name" "$work/findings/$name"
  rm -f "$work/logs/$name".*.log
  if [ -d "$top/tests/fuzz/corpus/$name" ]; then cp -n "$top/tests/fuzz/corpus/$name"/* "$work/$name/" || true; fi
done
running=0
for worker in $(seq 0 $((workers - 1))); do
  for name in $names; do
    run_one "$name" "$worker" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n
      running=$((running - 1))
    fi
  done
done
wait

printf '%-16s %12s %10s %8s %9s\n' harness runs exec/s cov findings
for name in $names; do
  execs=0 speed=0 cov=0
  for log in "$work/logs/$name".*.log; do
    e=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    s=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    c=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    execs=$((execs + ${e:-0})) speed=$((speed + ${s:-0}))
    [ "${c:-0}" -gt "$cov" ] && cov=$c
  done
  found=$(ls "$work/findings/$name" | wc -l)
  printf '%-16s %12s %10s %8s %9s\n' "$name" "$execs" "$speed" "$cov" "$found"
done
