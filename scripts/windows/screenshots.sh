#!/usr/bin/env bash
# Screenshots of the Windows program under Wine, on a virtual display, as a Russian user sees it:
# the disclaimer, the start dialog, the pipe workspace with results and the file dialog.
#
#   scripts/windows/screenshots.sh [OUT_DIR]     (default build/windows/screenshots)
#
# Needs ./dev.sh windows first. Wine's own dialogs (the file dialog is the system's) follow the
# Unix locale: a Russian one is made for this run in a temporary folder, nothing is installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(realpath -m "${1:-$root/build/windows/screenshots}")
exe="$root/build/windows/VALMO Fervandix.exe"
[ -e "$exe" ] || { echo "no $exe: run ./dev.sh windows first" >&2; exit 1; }

if [ -z "${FERVANDIX_SHOTS_DISPLAY:-}" ]; then
  exec env FERVANDIX_SHOTS_DISPLAY=1 xvfb-run -a -s '-screen 0 1600x1000x24' "$0" "$out"
fi

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$out" "$work/locale" "$work/projects"
export LOCPATH=$work/locale
localedef -i ru_RU -f UTF-8 "$LOCPATH/ru_RU.UTF-8" 2>/dev/null || true
export LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p
wine wineboot --init >/dev/null 2>&1

say() { echo "[screenshots] $*" >&2; }

# The id of the first shown window whose title matches, waiting up to five minutes.
wait_for() {
  local id
  for _ in $(seq 1200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.25
  done
  say "no window \"$1\""
  return 1
}

shot() {
  sleep 1.5 # let the window finish painting
  import -window root "$out/$1.png"
  say "$out/$1.png"
}

press() {
  xdotool windowfocus --sync "$1"
  sleep 0.3
  shift
  xdotool key --clearmodifiers "$@"
}

# A project with three pipes, named in Russian like a user's file.
project="$work/projects/Цех №1 «Север».fervandix"
cat >"$project" <<'EOF'
{"pipes": [
  {"name": "Линия подачи", "diameter_mm": 76.1, "length_mm": 45000, "valves": 2, "supports": 12},
  {"name": "Обратка", "diameter_mm": 57, "length_mm": 30000, "t_req": 12.5},
  {"name": "Дренаж ёмкости Е-1", "diameter_mm": 32, "length_mm": 8000, "drains": 2}
]}
EOF

# First start: the disclaimer and the start dialog.
(cd "$work/projects" && wine "$exe") &
w=$(wait_for '^Предупреждение$')
shot disclaimer
press "$w" Return
w=$(wait_for '^Выбор расчёта$')
shot start-dialog
press "$w" Escape
wait

# Second start with the project: its workspace with the results, then "Открыть…".
(cd "$work/projects" && wine "$exe" "$(basename "$project")") &
w=$(wait_for '^Предупреждение$')
press "$w" Return
w=$(wait_for '^Цех №1 «Север» - ')
shot pipe-workspace
press "$w" ctrl+o
d=$(wait_for '^Открыть проект$')
shot file-dialog
press "$d" Escape
sleep 1
press "$w" alt+F4
wait
say "done"
