#!/usr/bin/env bash
# Start-up of the Windows program under Wine: from the start of "VALMO Fervandix.exe" until its
# disclaimer is on the screen, against starting the same program unpacked (fervandix.exe beside
# the payload's files) the same way. Both in one Wine session on one virtual display, alternating,
# after one unmeasured start of each. Also prints the executable's size and the payload's parts.
#
#   bench/windows/wine_start_bench.sh [WINDOWS_BUILD] [ROUNDS]   (build/windows, 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build/windows}")
rounds=${2:-7}
exe="$build/VALMO Fervandix.exe"
for f in "$exe" "$build/fervandix.exe" "$build/payload/main.dll"; do
  [ -e "$f" ] || { echo "no $f: run ./dev.sh windows first" >&2; exit 1; }
done

if [ -z "${FERVANDIX_BENCH_DISPLAY:-}" ]; then
  exec env FERVANDIX_BENCH_DISPLAY=1 xvfb-run -a -s '-screen 0 1600x1000x24' "$0" "$build" "$rounds"
fi

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"
wineserver -p
wine wineboot --init >/dev/null 2>&1

# The unpacked program: the payload as the launcher unpacks it, with the plain executable that
# only calls run_code (stripped like everything in the payload).
direct=$work/direct
cp -r "$build/payload" "$direct"
x86_64-w64-mingw32-strip --strip-unneeded -o "$direct/fervandix.exe" "$build/fervandix.exe"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Milliseconds from the start of the program until the disclaimer is shown; then declines it
# and waits for the program (and, for the launcher, its cleanup) to end.
measure() {
  local program=$1 start id elapsed
  start=$(now_ms)
  wine "$program" &
  local pid=$!
  id=""
  # Polled every 50 ms: a tight loop of xdotool starts would take a core from Wine.
  while [ -z "$id" ]; do
    id=$(xdotool search --onlyvisible --name '^Предупреждение$' 2>/dev/null | head -n1 || true)
    [ -n "$id" ] || sleep 0.05
  done
  elapsed=$(($(now_ms) - start))
  xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers Escape
  wait "$pid"
  echo "$elapsed"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

measure "$exe" >/dev/null
measure "$direct/fervandix.exe" >/dev/null
single=()
unpacked=()
for i in $(seq "$rounds"); do
  single+=("$(measure "$exe")")
  unpacked+=("$(measure "$direct/fervandix.exe")")
  echo "round $i: VALMO Fervandix.exe ${single[-1]} ms, unpacked ${unpacked[-1]} ms"
done
a=$(printf '%s\n' "${single[@]}" | median)
b=$(printf '%s\n' "${unpacked[@]}" | median)
echo "median until the disclaimer: VALMO Fervandix.exe $a ms, unpacked $b ms," \
  "ratio $(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.2f", a / b}')"

echo "VALMO Fervandix.exe: $(stat -c %s "$exe") bytes"
echo "payload ($(du -sb "$build/payload" | cut -f1) bytes):"
(cd "$build/payload" && find . -type f -printf '%s %P\n' | sort -rn |
  awk '{s=$1; $1=""; printf "  %10d %s\n", s, substr($0, 2)}')
