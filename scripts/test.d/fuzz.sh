#!/usr/bin/env bash
# Builds the workbook, document, project and line-list fuzzers with clang (libFuzzer, ASan, UBSan) into build/fuzz and
# runs each over its committed seed corpus. Fixed seed and run count, so every run does the same
# work; new inputs go to a scratch folder, never into the committed corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/fuzz
runs=${FERVANDIX_FUZZ_RUNS:-20000}

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j 2

for target in workbook document project linelist; do
  scratch="$build/scratch-$target"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  echo "fuzz_$target: $runs runs, seed 1"
  "$build/fuzz_$target" -seed=1 -runs="$runs" -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 "$scratch" "fuzz/corpus/$target"
done
