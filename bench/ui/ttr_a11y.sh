#!/usr/bin/env bash
# The calculation table with an accessibility client attached: starts an X server, a session
# bus and the accessibility bus, and runs ttr_a11y_read.py against ttr_a11y_host.
#   bench/ui/ttr_a11y.sh BUILD_DIR [HOST ARGS...]      e.g. build/dev --rebuild
# Needs xvfb, dbus-x11, at-spi2-core and python3-pyatspi.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
shift
host="$build/bench/ui/ttr_a11y_host"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
exec xvfb-run -a -s '-screen 0 1600x1000x24' dbus-launch --exit-with-session bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  sleep 1
  /usr/bin/python3 "$0" "$@"
  status=$?
  kill "$launcher" 2>/dev/null || true
  exit $status' "$here/ttr_a11y_read.py" "$host" "$@"
