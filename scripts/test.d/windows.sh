#!/usr/bin/env bash
# The Windows stage of ./dev.sh test: builds the Windows program (./dev.sh windows) and runs its
# tests under Wine (tests/windows, label "windows"). Building Qt for Windows takes about an hour,
# so the stage runs only where scripts/windows/deps.sh has filled its cache once.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

if ! scripts/windows/deps.sh --check >/dev/null; then
  echo "skipped: the Windows libraries are not built on this machine" \
    "(scripts/windows/deps.sh builds them once, about an hour; then ./dev.sh windows)"
  exit 0
fi

# The warnings-as-errors build of the first stage has the native packer, icon and command-line
# tool already; its folder hosts the Wine tests rather than a second native build.
if [ -z "${FERVANDIX_WINDOWS_HOST:-}" ] && [ -e build/ci-werror/CMakeCache.txt ]; then
  export FERVANDIX_WINDOWS_HOST=build/ci-werror
fi
./dev.sh windows
host=${FERVANDIX_WINDOWS_HOST:-build/windows/host}
cmake --build "$host" -j "$jobs" --target fervandix-cli test_windows_cli test_windows_program
ctest --test-dir "$host" -L windows --output-on-failure
