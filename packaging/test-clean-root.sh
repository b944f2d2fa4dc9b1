#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12 and runs it there, as root:
#
#   packaging/test-clean-root.sh [--fresh] [--build DIR] [PACKAGE.deb]
#
# Without PACKAGE.deb it builds one with ./dev.sh package. The build folder DIR (build/package
# unless given) is the one whose fervandix-cli gives the reference output. The clean system is a minimal
# debootstrap root of bookworm from deb.debian.org, made once and kept as a tar file in
# build/clean-root (--fresh makes it again); every run unpacks it anew into build/clean-root/root.
# There, as on a user's desktop that has the menu and file type databases, it
#   - installs the package with apt-get install ./fervandix_….deb, dependencies from the archive;
#   - checks that the menu knows the program as the opener of *.fervandix projects;
#   - runs fervandix-cli calc (with and without --explain) on examples/project.json and compares
#     the output byte for byte with the build folder's fervandix-cli;
#   - exports the example's documents with the installed fervandix-cli and compares them byte for
#     byte with the build folder's export, which uses the templates beside it: a program that
#     missed its installed templates would write blank documents instead;
#   - starts fervandix -platform offscreen and checks, by tracing the files it opens, that it
#     reads its logo from /usr/share/fervandix and Qt's Russian catalogue, and keeps running.
# Mounts (/proc, /dev) live in a private mount namespace per command and vanish with it.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8

fresh=0
deb=""
build=build/package
while [ $# -gt 0 ]; do
  case "$1" in
  --fresh) fresh=1 ;;
  --build)
    build=${2:?--build needs a folder}
    shift
    ;;
  -*)
    echo "usage: $0 [--fresh] [--build DIR] [PACKAGE.deb]" >&2
    exit 2
    ;;
  *) deb=$1 ;;
  esac
  shift
done
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: needs root (debootstrap, chroot, mount)" >&2
  exit 2
fi
for tool in debootstrap strace unshare; do
  command -v "$tool" >/dev/null || {
    echo "$0: $tool is missing (scripts/setup test installs it)" >&2
    exit 2
  }
done

if [ -z "$deb" ]; then
  deb=$(./dev.sh package | tail -n 1)
fi
deb=$(readlink -f "$deb")
reference=$build/src/cli/fervandix-cli
[ -x "$reference" ] || {
  echo "$0: $reference is missing; build it (./dev.sh package builds build/package)" >&2
  exit 2
}

work=$(pwd)/build/clean-root
base=$work/bookworm-minbase.tar
root=$work/root
mkdir -p "$work"
started=$(date +%s)
if [ "$fresh" -eq 1 ] || [ ! -s "$base" ]; then
  echo "== debootstrap bookworm (minbase) into $work/bootstrap"
  rm -rf "$work/bootstrap"
  debootstrap --variant=minbase bookworm "$work/bootstrap" http://deb.debian.org/debian >&2
  tar -C "$work/bootstrap" -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf "$work/bootstrap"
fi
rm -rf "$root"
mkdir -p "$root"
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
cp examples/project.json "$root/tmp/project.json"
echo "clean root ready in $(($(date +%s) - started)) s"

# Runs a command inside the root with /proc and /dev mounted and a plain environment.
in_root() {
  unshare --mount --propagation private -- sh -c '
    root=$1
    shift
    mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" &&
      exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"' sh "$root" "$@"
}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "== apt-get install ./$(basename "$deb")"
started=$(date +%s)
in_root apt-get update -q >&2
# What a desktop has: the menu and file type databases, which the package's files update.
in_root apt-get install -y -q --no-install-recommends desktop-file-utils shared-mime-info >&2
in_root apt-get install -y -q "/tmp/$(basename "$deb")" >&2
echo "installed in $(($(date +%s) - started)) s"
in_root dpkg-query -W -f='${Status} ${Version}\n' fervandix
in_root dpkg-query -W -f='${Status}\n' qt6-translations-l10n | grep -q 'install ok installed' ||
  fail "the recommended Russian catalogue of Qt was not installed"

echo "== desktop integration"
grep -qx 'application/x-fervandix-project=fervandix.desktop;' \
  "$root/usr/share/applications/mimeinfo.cache" || fail "the menu does not open projects with fervandix"
[ -f "$root/usr/share/mime/application/x-fervandix-project.xml" ] ||
  fail "the file type database lacks application/x-fervandix-project"

echo "== fervandix-cli calc"
for explain in "" --explain; do
  in_root fervandix-cli calc $explain /tmp/project.json >"$work/calc-installed.json"
  "$reference" calc $explain examples/project.json >"$work/calc-build.json"
  cmp "$work/calc-build.json" "$work/calc-installed.json" ||
    fail "calc $explain differs from the build folder's"
  echo "calc $explain: $(wc -c <"$work/calc-installed.json") bytes, identical"
done

echo "== fervandix-cli export"
rm -rf "$work/export-build"
in_root fervandix-cli export /tmp/project.json --out /tmp/export
"$reference" export examples/project.json --out "$work/export-build" >/dev/null
(cd "$work/export-build" && ls) >"$work/export-build.txt"
(cd "$root/tmp/export" && ls) >"$work/export-installed.txt"
diff -u "$work/export-build.txt" "$work/export-installed.txt" || fail "other documents written"
while IFS= read -r name; do
  cmp "$work/export-build/$name" "$root/tmp/export/$name" ||
    fail "$name differs from the build folder's"
done <"$work/export-build.txt"
[ -s "$work/export-build.txt" ] || fail "nothing exported"

echo "== fervandix -platform offscreen"
trace=$work/gui-trace.txt
rm -f "$trace" "$root/tmp/gui.pid"
strace -f -qq -e trace=openat -o "$trace" \
  unshare --mount --propagation private -- sh -c '
    root=$1
    mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" &&
      exec chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 \
        sh -c "echo \$\$ >/tmp/gui.pid; exec /usr/bin/fervandix -platform offscreen"' \
  sh "$root" >"$work/gui-output.txt" 2>&1 &
tracer=$!
logo='"/usr/share/fervandix/assets/logo.png", O_RDONLY[^=]*= [0-9]'
catalogue='"/usr/share/qt6/translations/qtbase_ru.qm", O_RDONLY[^=]*= [0-9]'
# The program waits at its notice for a user; once it has read both files it is up.
for _ in $(seq 1 240); do
  if grep -q "$logo" "$trace" 2>/dev/null && grep -q "$catalogue" "$trace" 2>/dev/null; then
    break
  fi
  kill -0 "$tracer" 2>/dev/null || break
  sleep 0.5
done
grep -q "$logo" "$trace" || fail "fervandix did not read its logo from /usr/share/fervandix"
grep -q "$catalogue" "$trace" || fail "fervandix did not load Qt's Russian catalogue"
gui=$(cat "$root/tmp/gui.pid" 2>/dev/null || true)
if [ -n "$gui" ] && kill -0 "$gui" 2>/dev/null; then
  echo "fervandix is running (pid $gui); stopping it"
  kill -TERM "$gui"
else
  fail "fervandix is not running: $(cat "$work/gui-output.txt")"
fi
wait "$tracer" || true

if [ "$failures" -ne 0 ]; then
  echo "$failures clean-root check(s) failed" >&2
  exit 1
fi
echo "clean-root checks passed"
