#!/bin/sh
# The folder include graph of the product, and a check of its layering: a folder may include
# only folders below it in this order (tests and benchmarks may include any). Exits 1 when a
# folder includes one above it.
# Usage: scripts/include_graph.sh
set -eu
cd "$(dirname "$0")/.."
layers="common settings i18n net appearance download converter queue upload browser menus shell
notice player"
bad=0
rank=0
for d in $layers; do
  rank=$((rank + 1))
  eval "rank_$d=$rank"
done
for d in $layers tests bench; do
  [ -d "$d" ] || continue
  deps=$(grep -rhoE '#include "[a-z0-9_]+/' "$d" --include=*.h --include=*.cpp 2>/dev/null |
    sed -E 's/#include "([a-z0-9_]+)\//\1/' | sort -u | grep -vx "$d" | tr '\n' ' ')
  echo "$d -> $deps"
  case "$d" in tests | bench) continue ;; esac
  eval "own=\$rank_$d"
  for dep in $deps; do
    eval "theirs=\${rank_$dep:-0}"
    if [ "$theirs" -ge "$own" ]; then
      echo "  $d includes $dep, which is not below it" >&2
      bad=1
    fi
  done
done
exit $bad
