#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) over every source under src/, from the
# non-unity compile database of the "analysis" preset. Fails on any finding.
set -euo pipefail
build=build/analysis
cmake --preset analysis >/dev/null
# The desktop sources include the shaders header the build writes.
cmake --build "$build" --target generated/app/GlShaderSources.h >/dev/null
log="$build/tidy.log"
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$PWD/src/" >"$log" 2>&1 || true
if grep -q "warning:\|error:" "$log"; then
  grep -A3 "warning:\|error:" "$log" | sed 's/\x1b\[[0-9;]*m//g'
  echo "tidy: findings above" >&2
  exit 1
fi
echo "tidy: clean"
