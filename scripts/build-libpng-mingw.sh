#!/bin/sh
# Builds a static libpng for the Windows target, against the MinGW-w64 zlib of Debian's
# libz-mingw-w64-dev, and installs it under DEPS/prefix for the cross-build to find.
# The source is Debian's own source package of libpng, fetched by apt-get source through a
# private source list and lists folder under DEPS: the system's apt configuration stays as it
# is (an update with source entries alone would drop its binary package lists).
# Usage: build-libpng-mingw.sh DEPS TOOLCHAIN-FILE. Does nothing once DEPS/prefix holds libpng.
set -eu

mkdir -p "$1"
deps=$(cd "$1" && pwd)
toolchain=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
prefix="$deps/prefix"

[ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/include/png.h" ] && exit 0

# Source entries for the same archive and suites as the system's binary entries.
apt_dir="$deps/apt"
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial"
sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/sources/debian.sources"
private="-o Dir::Etc::SourceParts=$apt_dir/sources -o Dir::Etc::SourceList=/dev/null
 -o Dir::State::Lists=$apt_dir/lists -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache="
# shellcheck disable=SC2086
apt-get -q $private update >/dev/null

# The main suite's version: the security suite's source files are not always downloadable.
suite=$(sed -n 's/^Suites: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources | head -n 1)
# shellcheck disable=SC2086
version=$(apt-cache $private madison libpng1.6 |
    awk -F' [|] ' -v where=" $suite/main Sources" 'index($3, where) { print $2; exit }')
[ -n "$version" ] || { echo "no libpng1.6 source in $suite" >&2; exit 1; }

# apt-get source unpacks the upstream tarball and applies Debian's patches.
rm -rf "$deps/src"
mkdir -p "$deps/src"
# shellcheck disable=SC2086
(cd "$deps/src" && apt-get -q $private -o APT::Sandbox::User="$(id -un)" source "libpng1.6=$version" >/dev/null)
source_dir=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name 'libpng*' | head -n 1)

cmake -S "$source_dir" -B "$deps/libpng-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null
cmake --build "$deps/libpng-build" -j 2 >/dev/null
cmake --install "$deps/libpng-build" >/dev/null
