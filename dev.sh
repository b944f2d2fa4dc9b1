#!/usr/bin/env bash
# Developer entry point.
#   ./dev.sh run   install what is needed, build, start the program
#   ./dev.sh test  install what is needed, build from scratch and run every test
#                  (a warnings-as-errors build, then an AddressSanitizer + UBSan build)
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

configure_and_build() { # dir, extra cmake args...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs" ${targets:+--target $targets}
}

case "${1:-}" in
run)
  scripts/setup
  targets=fervandix-cli configure_and_build build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFERVANDIX_LAUNCHER=OFF -DFERVANDIX_BENCH=OFF
  if [ -x build/run/src/app/fervandix ]; then
    exec build/run/src/app/fervandix "${@:2}"
  fi
  exec build/run/src/cli/fervandix-cli calc examples/project.json
  ;;
test)
  scripts/setup
  rm -rf build/ci-werror build/ci-sanitize
  configure_and_build build/ci-werror -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERVANDIX_WERROR=ON
  ctest --test-dir build/ci-werror --output-on-failure -j "$jobs"
  configure_and_build build/ci-sanitize -DCMAKE_BUILD_TYPE=Debug -DFERVANDIX_WERROR=ON \
    -DFERVANDIX_SANITIZE=ON -DFERVANDIX_LAUNCHER=OFF
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/ci-sanitize --output-on-failure -j "$jobs"
  for extra in scripts/test.d/*.sh; do
    [ -e "$extra" ] || continue
    echo "== $extra"
    bash "$extra"
  done
  ;;
*)
  echo "usage: $0 run|test" >&2
  exit 2
  ;;
esac
