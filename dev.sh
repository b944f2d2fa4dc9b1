#!/usr/bin/env bash
# Developer entry point.
#   ./dev.sh run [ARGS...]  install what building and running need, build, start the program
#                           with ARGS (without a desktop program: fervandix-cli ARGS, no ARGS
#                           meaning "calc examples/project.json")
#   ./dev.sh test           install what the tests need as well, build from scratch and run every
#                           test: a warnings-as-errors build (with the Windows launcher under
#                           Wine, CMake's default generator), an AddressSanitizer + UBSan build
#                           (Ninja), then the extra stages of scripts/test.d: the fuzzers over
#                           their seed corpora, the Debian package's checks, the Windows
#                           program under Wine
#   ./dev.sh package        install what building the Debian package needs, build it in
#                           build/package: build/package/fervandix_<version>_amd64.deb
#   ./dev.sh windows        install what the tests need, build the Windows libraries once
#                           (scripts/windows/deps.sh, about an hour the first time), then
#                           cross-build the Windows program into build/windows
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
run)
  shift
  # Everything but the program's own output goes to standard error.
  "$root/scripts/setup" run >&2
  build=$root/build/run
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFERVANDIX_LAUNCHER=OFF -DFERVANDIX_BENCH=OFF >&2
  targets=(fervandix-cli)
  help=$(cmake --build "$build" --target help 2>/dev/null || true)
  gui=""
  if grep -q '^fervandix:' <<<"$help"; then
    targets+=(fervandix)
    gui=$build/src/app/fervandix
  fi
  cmake --build "$build" -j "$jobs" --target "${targets[@]}" >&2
  if [ -n "$gui" ]; then
    exec "$gui" "$@"
  fi
  if [ $# -eq 0 ]; then
    set -- calc "$root/examples/project.json"
  fi
  exec "$build/src/cli/fervandix-cli" "$@"
  ;;
test)
  if [ $# -gt 1 ]; then
    echo "$0 test takes no arguments" >&2
    exit 2
  fi
  cd "$root"
  scripts/setup test
  rm -rf build/ci-werror build/ci-sanitize
  cmake -S . -B build/ci-werror -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERVANDIX_WERROR=ON
  cmake --build build/ci-werror -j "$jobs"
  ctest --test-dir build/ci-werror --output-on-failure -j "$jobs"
  cmake -S . -B build/ci-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFERVANDIX_WERROR=ON \
    -DFERVANDIX_SANITIZE=ON -DFERVANDIX_LAUNCHER=OFF
  cmake --build build/ci-sanitize -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/ci-sanitize --output-on-failure -j "$jobs"
  for extra in scripts/test.d/*.sh; do
    [ -e "$extra" ] || continue
    echo "== $extra"
    bash "$extra"
  done
  ;;
package)
  if [ $# -gt 1 ]; then
    echo "$0 package takes no arguments" >&2
    exit 2
  fi
  "$root/scripts/setup" package >&2
  build=$root/build/package
  # Built with Debian's hardening flags, as a package from Debian's own tools would be.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
  ldflags=$(dpkg-buildflags --get LDFLAGS)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERVANDIX_WERROR=ON \
    -DFERVANDIX_LAUNCHER=OFF -DFERVANDIX_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_C_FLAGS="$cflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >&2
  # What the package holds, without the tests.
  cmake --build "$build" -j "$jobs" --target fervandix fervandix-cli fervandix_desktop_icons \
    fervandix_package_docs >&2
  rm -f "$build"/fervandix_*.deb
  (cd "$build" && cpack -G DEB -B "$build") >&2
  ls "$build"/fervandix_*.deb
  ;;
windows)
  if [ $# -gt 1 ]; then
    echo "$0 windows takes no arguments" >&2
    exit 2
  fi
  cd "$root"
  scripts/setup test
  # The build's messages go to standard error; the prefix is then read from the finished cache,
  # which prints nothing but it.
  scripts/windows/deps.sh >/dev/null
  prefix=$(scripts/windows/deps.sh --check)
  # The native pieces the Windows build uses: the payload packer and the launcher's icon. The
  # same build later runs the Wine tests (tests/windows) against build/windows. An existing
  # native build with the launcher on can serve (FERVANDIX_WINDOWS_HOST), so that the test
  # stage does not compile the native program a second time.
  host=${FERVANDIX_WINDOWS_HOST:-build/windows/host}
  if [ -e "$host/CMakeCache.txt" ]; then
    cmake -S . -B "$host" -DFERVANDIX_LAUNCHER=ON -DFERVANDIX_WINDOWS_BUILD="$root/build/windows"
  else
    cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERVANDIX_BENCH=OFF \
      -DFERVANDIX_LAUNCHER=ON -DFERVANDIX_WINDOWS_BUILD="$root/build/windows"
  fi
  cmake --build "$host" -j "$jobs" --target fervandix-pack fervandix_launcher_icon
  # ccache, where installed, spares recompiling unchanged units on the next run.
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERVANDIX_WERROR=ON \
    "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64-posix.cmake" \
    -DFERVANDIX_WINDOWS_DEPS="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DFERVANDIX_PACKER="$(realpath "$host")/launcher/fervandix-pack" \
    -DFERVANDIX_ICON="$(realpath "$host")/launcher/fervandix.ico"
  cmake --build build/windows -j "$jobs"
  echo "== build/windows"
  ls -l "build/windows/VALMO Fervandix.exe" build/windows/fervandix-cli.exe build/windows/main.dll
  ;;
*)
  echo "usage: $0 run [ARGS...] | $0 test | $0 package | $0 windows" >&2
  exit 2
  ;;
esac
