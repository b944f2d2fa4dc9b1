#!/usr/bin/env bash
# scripts/windows/deps.sh on a machine where nothing is built yet: apt-get, dpkg and cmake are
# stand-ins that talk on standard output, as the real ones do. Its caller takes standard output
# as the prefix of the Windows libraries, so that must be the prefix and nothing else, on the
# first run and on the next, which finds the cache complete.
set -euo pipefail
deps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir -p "$bin"

stub() {
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
# No package installed, so the script updates the lists and installs; the host's Qt tools are
# the version the script wants.
stub dpkg-query 'case "$*" in *Version*) echo "6.4.2+dfsg-21";; *) echo "unknown ok not-installed";; esac'
stub sudo 'exec "$@"'
stub tee 'cat >/dev/null; echo "tee wrote $*"'
stub apt-get '
echo "apt-get $*"
if [ "$1" = source ]; then
  case "$3" in
  libzip) v=1.7.3 ;;
  libxml2) v=2.9.14 ;;
  qt6-base) v=6.4.2 ;;
  esac
  touch "$3_$v+dfsg-1.dsc"
fi'
stub dpkg-source 'echo "dpkg-source $*"; d=${2%.dsc}; mkdir -p "${d/_/-}"'
stub cmake 'echo "-- cmake $*"'
# Every run of the script sees the stand-ins first.
export PATH=$bin:$PATH
export FERVANDIX_WINDOWS_CACHE=$work/cache

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for run in first second; do
  out=$(bash "$deps" 2>"$work/err") || fail "$run run ended with $? ($(tail -n3 "$work/err"))"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$run run printed more than the prefix: $out"
  case "$out" in
  "$FERVANDIX_WINDOWS_CACHE"/qt6.4.2-*) ;;
  *) fail "$run run printed no prefix: $out" ;;
  esac
  [ -e "$out/.complete" ] || fail "$run run left no complete cache at $out"
  if [ $run = first ]; then
    # The tools did talk, on standard error.
    grep -q '^apt-get install' "$work/err" || fail "first run installed nothing: $(cat "$work/err")"
    grep -q '^-- cmake' "$work/err" || fail "first run built nothing"
    first=$out
  fi
done
[ "$out" = "$first" ] || fail "second run gave another prefix: $out"
check=$(bash "$deps" --check) || fail "--check found no complete cache"
[ "$check" = "$first" ] || fail "--check printed $check"
echo "PASS: deps.sh prints the prefix alone, $first"
