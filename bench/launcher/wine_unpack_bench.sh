#!/usr/bin/env bash
# Unpack benchmark of the Windows launcher under Wine: a payload the size of the Qt application
# (about 50 MB in a few hundred files) is packed into "VALMO Fervandix.exe"; the time from the
# parent's creation until the child calls run_code (start-up + unpacking + child start) is
# compared, in the same Wine session, with copying the same files (time from the copying
# process's creation until its copy ends).
#
#   bench/launcher/wine_unpack_bench.sh [native-build-dir] [runs]
#
# The packer and the icon come from the native build (default build/ci-werror, the one
# `./dev.sh test` makes); what is missing there is built first. With perf installed, one more
# round of each is counted for page faults.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath -m "${1:-$root/build/ci-werror}")
runs=${2:-5}
packer=$build/launcher/fervandix-pack
icon=$build/launcher/fervandix.ico
if [ ! -x "$packer" ] || [ ! -f "$icon" ]; then
  echo "building the packer and the launcher icon in $build" >&2
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
  fi
  cmake --build "$build" -j 2 --target fervandix-pack fervandix_launcher_icon >&2
fi

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
win() { echo "Z:${1//\//\\}"; }

# Three large libraries (like Qt's Core, Gui and Widgets) and 300 smaller files in ten folders.
payload=$work/payload
mkdir -p "$payload"
x86_64-w64-mingw32-g++ -O2 -shared -static -o "$payload/main.dll" "$here/bench_payload.cpp"
x86_64-w64-mingw32-g++ -O2 -municode -static -o "$work/copy_tree.exe" "$here/copy_tree.cpp"
for mb in 8 7 6; do head -c "${mb}M" /dev/urandom >"$payload/Qt6Library$mb.dll"; done
n=0
for folder in platforms styles imageformats iconengines tls generic translations assets \
  "assets/шаблоны" plugins/deep/nested; do
  mkdir -p "$payload/$folder"
  for i in $(seq 1 30); do
    n=$((n + 1))
    head -c $(((20 + (n * 7919) % 140) * 1024)) /dev/urandom >"$payload/$folder/file_$i.bin"
  done
done
files=$(find "$payload" -type f | wc -l)
bytes=$(du -sb "$payload" | cut -f1)

cmake -S "$root/launcher/win" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DFERVANDIX_PACKER="$packer" \
  -DFERVANDIX_ICON="$icon" -DFERVANDIX_LAUNCHER_TESTS=OFF -DFERVANDIX_PAYLOAD_DIR="$payload" \
  >/dev/null
cmake --build "$work/build" -j 2 >/dev/null
exe="$work/build/VALMO Fervandix.exe"

mkdir -p "$WINEPREFIX"
wineserver -p
wine wineboot --init >/dev/null 2>&1

export FERVANDIX_BENCH_REPORT
FERVANDIX_BENCH_REPORT=$(win "$work/unpack.txt")
: >"$work/copy.txt"
# One warm-up round each, then `runs` measured rounds, alternating.
for round in $(seq 0 "$runs"); do
  wine "$exe" >/dev/null
  wine "$work/copy_tree.exe" "$(win "$payload")" "$(win "$work/copy")" >>"$work/copy.txt"
  rm -rf "$work/copy"
done
faults_launcher="" faults_copy=""
if command -v perf >/dev/null; then
  faults() { # command... -> page faults of it and the processes it starts
    perf stat -x, -e page-faults -o "$work/faults.txt" -- "$@" >/dev/null
    awk -F, '/page-faults/ {print $1}' "$work/faults.txt"
  }
  faults_launcher=$(FERVANDIX_BENCH_REPORT=$(win "$work/faults-report.txt") faults wine "$exe")
  faults_copy=$(faults wine "$work/copy_tree.exe" "$(win "$payload")" "$(win "$work/copy")")
  rm -rf "$work/copy"
fi
median() { sed 1d | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
total=$(cut -d' ' -f1 <"$work/unpack.txt" | median)
unpack=$(cut -d' ' -f2 <"$work/unpack.txt" | median)
copy=$(cut -d' ' -f1 <"$work/copy.txt" | median)
copy_only=$(cut -d' ' -f2 <"$work/copy.txt" | median)
left=$(find "$WINEPREFIX/drive_c" -maxdepth 6 -name 'VALMO_*' | wc -l)

echo "payload: $files files, $bytes bytes; $(stat -c %s "$exe") bytes of executable"
echo "launcher, parent creation to child creation (median of $runs): $unpack ms"
echo "launcher, parent creation to run_code in the child (median of $runs): $total ms"
echo "copy, process creation to end of copy (median of $runs): $copy ms (copy loop alone $copy_only ms)"
awk -v u="$unpack" -v t="$total" -v c="$copy" \
  'BEGIN {printf "ratio unpack/copy: %.2f (up to run_code: %.2f)\n", u / c, t / c}'
if [ -n "$faults_copy" ]; then
  echo "page faults of one run: launcher $faults_launcher, copy $faults_copy"
fi
echo "unpack folders left behind: $left"
