#!/bin/sh
# Installs the Debian packages of the Windows cross-build and its test runs under wine, and only
# those that are missing, so running it again costs nothing. The Linux build's packages come
# from install-deps.sh; dpkg-dev unpacks the source package of libpng (build-libpng-mingw.sh).
set -eu

packages="g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 dpkg-dev"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
# shellcheck disable=SC2086
$sudo apt-get install -y -q --no-install-recommends $missing
