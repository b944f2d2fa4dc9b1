#!/usr/bin/python3
"""Reads every cell of the calculation table through the accessibility bus, then has the table
host add a segment, and reports what the add cost the host.

    ttr_a11y_read.py HOST [HOST ARGS...]

Run inside an X server with the accessibility bus up (see ttr_a11y.sh). Prints "rows" and
"cells", then for an add at the end and one at the front, each after reading every cell again:
read_s, and the host's own times in ms, changed (the change itself) and idle (until its event
loop had handled everything the change queued), as wall clock and as processor time of the
host's main thread.
"""
import subprocess
import sys
import time

import pyatspi


def find_app(pid, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    raise SystemExit("the host never appeared on the accessibility bus")


def find_table(app, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        table = pyatspi.findDescendant(app, lambda a: a.getRole() == pyatspi.ROLE_TABLE)
        if table is not None:
            return table
        time.sleep(0.2)
    raise SystemExit("no table in the host")


def main():
    host = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
    ready = host.stdout.readline().split()
    if not ready or ready[0] != "ready":
        raise SystemExit("the host did not start")
    table = find_table(find_app(host.pid))
    grid = table.queryTable()
    rows, columns = grid.nRows, grid.nColumns
    print("rows", rows)
    print("cells", rows * columns)

    for position in ("", " 0"):
        # A client that has read the table holds every cell; each add finds them all.
        start = time.monotonic()
        before = grid.nRows
        for r in range(before):
            for c in range(columns):
                grid.getAccessibleAt(r, c).name
        print("read_s", round(time.monotonic() - start, 2))
        host.stdin.write("add" + position + "\n")
        host.stdin.flush()
        changed = host.stdout.readline().split()
        idle = host.stdout.readline().split()
        if grid.nRows <= before:
            raise SystemExit("the table did not grow")
        where = "front" if position else "end"
        print("add_" + where, "changed_ms", changed[1], "changed_cpu_ms", changed[3],
              "idle_ms", idle[1], "idle_cpu_ms", idle[3])
    host.stdin.write("quit\n")
    host.stdin.flush()
    host.wait(timeout=30)


if __name__ == "__main__":
    main()
