#!/usr/bin/env bash
# Builds the Windows libraries the desktop program links (zlib-using libzip, libxml2 and Qt's
# Core, Gui and Widgets with the Windows platform plugin) from Debian's source packages with
# mingw-w64, into a cache folder outside the build tree, once per machine.
#
#   scripts/windows/deps.sh          fill the cache if needed, print the prefix (the only line
#                                    on standard output; everything else goes to standard error)
#   scripts/windows/deps.sh --check  print the prefix and exit 0 when the cache is complete,
#                                    exit 1 (printing nothing) when it is not
#
# The cache lives in $FERVANDIX_WINDOWS_CACHE (default /var/cache/fervandix/windows). Each
# prefix is named after the source versions and a hash of this script and the toolchain file,
# so a change to either builds a new prefix beside the old one. The first run fetches about
# 60 MB of sources and compiles about 1 100 units: roughly 40 to 60 minutes on two cores.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${FERVANDIX_WINDOWS_CACHE:-/var/cache/fervandix/windows}
toolchain=$root/cmake/mingw-w64-x86_64-posix.cmake
jobs=$(nproc 2>/dev/null || echo 2)

# The versions this project is built and tested against; Debian 12 ships exactly these.
qt_version=6.4.2
libzip_version=1.7.3
libxml2_version=2.9.14

key=$(cat "$0" "$toolchain" | sha256sum | cut -c1-12)
prefix=$cache/qt${qt_version}-zip${libzip_version}-xml${libxml2_version}-$key
stamp=$prefix/.complete

if [ "${1:-}" = "--check" ]; then
  if [ -e "$stamp" ]; then
    echo "$prefix"
    exit 0
  fi
  exit 1
fi

# Callers take standard output as the prefix, so everything this script and the tools it
# runs print goes to standard error; the prefix alone goes to the standard output kept as 3.
exec 3>&1 1>&2

say() { echo "[windows-deps] $*" >&2; }

if [ -e "$stamp" ]; then
  echo "$prefix" >&3
  exit 0
fi

started=$(date +%s)
say "building the Windows libraries into $prefix"
say "first run on this machine: about 40 to 60 minutes on two cores; later runs reuse it"

export DEBIAN_FRONTEND=noninteractive
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# Compilers and the sources' build tools. zlib for mingw-w64 comes as a Debian package.
need=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  cmake ninja-build dpkg-dev qt6-base-dev qt6-base-dev-tools qt6-translations-l10n)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# apt-get source needs a deb-src entry for the configured suite.
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  say "adding a deb-src entry for $suite"
  $sudo tee /etc/apt/sources.list.d/fervandix-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update
elif [ "${#missing[@]}" -gt 0 ]; then
  $sudo apt-get update
fi
if [ "${#missing[@]}" -gt 0 ]; then
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
case "$host_qt" in
"$qt_version"*) ;;
*)
  say "the host's Qt tools are $host_qt, the Windows build needs $qt_version"
  exit 1
  ;;
esac

src=$cache/src
mkdir -p "$src"

# Fetches a source package into $src and checks its upstream version; prints its folder.
fetch() {
  local package=$1 version=$2 dir
  dir=$(find "$src" -maxdepth 1 -type d -name "${3}-${version}*" | head -n1)
  if [ -z "$dir" ]; then
    say "fetching the source package $package"
    (cd "$src" && apt-get source --download-only "$package" >&2)
    local dsc
    dsc=$(find "$src" -maxdepth 1 -name "${package}_*.dsc" | sort | tail -n1)
    case "$(basename "$dsc")" in
    "${package}_${version}"*) ;;
    *)
      say "$package: expected version $version, the archive has $(basename "$dsc")"
      exit 1
      ;;
    esac
    (cd "$src" && dpkg-source -x "$(basename "$dsc")" >&2)
    dir=$(find "$src" -maxdepth 1 -type d -name "${3}-${version}*" | head -n1)
  fi
  if [ -z "$dir" ]; then
    say "$package: no source folder after unpacking"
    exit 1
  fi
  echo "$dir"
}

work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"

cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DCMAKE_INSTALL_PREFIX="$prefix" -DFERVANDIX_WINDOWS_DEPS="$prefix")

# libzip: deflate only (zlib), no encryption, no tools; static, so main.dll carries it.
zip_src=$(fetch libzip "$libzip_version" libzip)
say "libzip $libzip_version"
cmake -S "$zip_src" -B "$work/libzip" "${cmake_common[@]}" -DBUILD_SHARED_LIBS=OFF \
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF \
  -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >&2
cmake --build "$work/libzip" -j "$jobs" >&2
cmake --install "$work/libzip" >&2

# libxml2: UTF-8 only is all the office formats need; no iconv, no network, no compression.
xml_src=$(fetch libxml2 "$libxml2_version" libxml2)
say "libxml2 $libxml2_version"
cmake -S "$xml_src" -B "$work/libxml2" "${cmake_common[@]}" -DBUILD_SHARED_LIBS=OFF \
  -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
  -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF \
  -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF \
  -DLIBXML2_WITH_THREADS=ON >&2
cmake --build "$work/libxml2" -j "$jobs" >&2
cmake --install "$work/libxml2" >&2

# qtbase: Core, Gui, Widgets and the Windows platform plugin. The archive's tarball leaves out
# the wintab headers, hence no tablet events; with OpenGL off the 6.4 Windows plugin only
# compiles with dynamic GL off as well.
qt_src=$(fetch qt6-base "$qt_version" qt6-base)
say "qtbase $qt_version (the long part)"
cmake -S "$qt_src" -B "$work/qtbase" "${cmake_common[@]}" -DBUILD_SHARED_LIBS=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF \
  >&2
cmake --build "$work/qtbase" -j "$jobs" >&2
cmake --install "$work/qtbase" >&2

rm -rf "$work"
touch "$stamp"
say "done in $(($(date +%s) - started)) s: $prefix"
echo "$prefix" >&3
