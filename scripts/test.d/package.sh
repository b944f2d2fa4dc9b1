#!/usr/bin/env bash
# Builds the Debian package (./dev.sh package) and checks it: lintian without errors, the menu
# entry and the project file type as a desktop reads them, the icons, the manual pages, the
# files it installs against packaging/expected-files.txt, and the dependencies it declares
# against what its binaries link. Installing it on a clean system is
# packaging/test-clean-root.sh (not run here: it downloads a Debian root).
#   scripts/test.d/package.sh [PACKAGE.deb]   checks PACKAGE.deb instead of building one
set -euo pipefail
cd "$(dirname "$0")/../.."
export LC_ALL=C.UTF-8

if [ $# -gt 0 ]; then
  deb=$(readlink -f "$1")
else
  deb=$(./dev.sh package | tail -n 1)
fi
check=build/package/check
rm -rf "$check"
mkdir -p "$check"
root=$check/root
dpkg-deb -x "$deb" "$root"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "== lintian $deb"
# Run as root lintian says so on standard error; the tags go to standard output.
lintian --fail-on error --display-info "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
  fail "lintian reports errors"

echo "== desktop entry and file type"
entry=$root/usr/share/applications/fervandix.desktop
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
# What the desktop's own tools make of the entry and the type: *.fervandix is the project type,
# the program opens it and the type has its icon.
mkdir -p "$check/share/mime/packages" "$check/share/applications"
cp "$root/usr/share/mime/packages/fervandix.xml" "$check/share/mime/packages/"
cp "$entry" "$check/share/applications/"
XDG_DATA_DIRS=$(pwd)/$check/share update-mime-database "$check/share/mime"
XDG_DATA_DIRS=$(pwd)/$check/share update-desktop-database "$check/share/applications"
grep -qx '50:application/x-fervandix-project:\*\.fervandix' "$check/share/mime/globs2" ||
  fail "*.fervandix is not application/x-fervandix-project"
grep -qx 'application/x-fervandix-project:application-x-fervandix-project' \
  "$check/share/mime/icons" || fail "the project type has not its own icon"
grep -qx 'application/x-fervandix-project=fervandix.desktop;' \
  "$check/share/applications/mimeinfo.cache" || fail "projects do not open with fervandix"
grep -qx 'Exec=fervandix %f' "$entry" || fail "the entry does not pass the project to the program"

echo "== icons"
for size in 16 22 24 32 48 64 128 256; do
  for icon in apps/fervandix mimetypes/application-x-fervandix-project; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/$icon.png
    file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
      fail "$png is not a ${size}x${size} RGBA image: $(file -b "$png" 2>&1)"
  done
done

echo "== manual pages"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  # The warnings man shows are the ones groff finds while setting the page.
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
  whatis=$(lexgrog "$page") || fail "$page has no whatis entry"
  echo "$whatis"
done
zcat "$root/usr/share/man/man1/fervandix-cli.1.gz" | grep -q 'fervandix\\-cli calc \[\\-\\-explain\] ФАЙЛ' ||
  fail "the manual page of fervandix-cli lacks its --help text"

echo "== installed files"
dpkg-deb --fsys-tarfile "$deb" | tar -tvf - --quoting-style=literal |
  sed -E 's/^(\S+) (\S+) +[0-9]+ \S+ \S+ (.*)$/\1 \2 \3/' | sort -k3 >"$check/files.txt"
diff -u packaging/expected-files.txt "$check/files.txt" || fail "the installed files changed"
runpath=$(readelf -d "$root/usr/bin/fervandix" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
private=lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/fervandix
[ "$runpath" = "\$ORIGIN/../$private" ] || fail "fervandix runs with RUNPATH '$runpath'"
[ -f "$root/usr/$private/libfervandix_app.so" ] || fail "the application library is not in /usr/$private"

echo "== dependencies"
# Every package a linked library comes from, and nothing else.
elves=()
while IFS= read -r -d '' f; do
  if file -b "$f" | grep -q '^ELF'; then elves+=("$f"); fi
done < <(find "$root" -type f -print0)
[ "${#elves[@]}" -eq 3 ] || fail "expected 3 binaries, found ${elves[*]}"
linked=()
for lib in $(for elf in "${elves[@]}"; do readelf -d "$elf"; done |
  sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u); do
  if [ "$lib" = libfervandix_app.so ]; then
    continue # ships in this package
  fi
  # awk reads the whole cache: leaving early would end ldconfig by SIGPIPE, which pipefail
  # turns into a failure once the cache is longer than the pipe holds.
  path=$(ldconfig -p | awk -v lib="$lib" '$1 == lib && /x86-64/ && !found { print $NF; found = 1 }')
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null ||
    dpkg -S "$(readlink -f "$path")" 2>/dev/null || true)
  [ -n "$owner" ] || { fail "no package holds $lib ($path)"; continue; }
  linked+=("${owner%%:*}")
done
# The report's fonts are links into fonts-dejavu-core.
printf '%s\n' "${linked[@]}" fonts-dejavu-core | sort -u >"$check/linked.txt"
for font in "$root"/usr/share/fervandix/assets/fonts/*.ttf; do
  name=$(basename "$font")
  [ "$(readlink "$font")" = "../../../fonts/truetype/dejavu/$name" ] ||
    fail "$font links to '$(readlink "$font")'"
  dpkg -S "/usr/share/fonts/truetype/dejavu/$name" | grep -q '^fonts-dejavu-core:' ||
    fail "fonts-dejavu-core holds no $name"
done
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/^ +//; s/ *\(.*$//; /^$/d' |
  sort -u >"$check/depends.txt"
diff -u "$check/linked.txt" "$check/depends.txt" ||
  fail "Depends is not the set of packages the binaries link"
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-translations-l10n ] ||
  fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
for field in Pre-Depends Suggests Conflicts Breaks Replaces Provides; do
  [ -z "$(dpkg-deb -f "$deb" "$field")" ] || fail "unexpected $field"
done
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"

echo "== size"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
