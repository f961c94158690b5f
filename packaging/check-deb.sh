#!/bin/sh
# Checks the Debian package: it holds exactly the files of installed-files.txt under /usr and
# depends on the packages of the libraries the programs link and of browsebsa's soundfont; it
# installs on this machine (dpkg -i, as root), where the installed unpackbsa and browsebsa print
# VERSION; and it is removed again, leaving the machine as it was.
# Usage: check-deb.sh DEB VERSION
set -eu
deb=$1
version=$2
here=$(dirname "$0")
fail() { echo "$deb: $*"; exit 1; }

expected=$(sed 's|^|/usr/|' "$here/installed-files.txt" | sort)
found=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\.||' | sort)
[ "$found" = "$expected" ] || fail "holds other files than packaging/installed-files.txt names: $found"

# The versions are dpkg-shlibdeps's; the names are what the programs need on Debian 12.
names=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/ *(.*//; s/^ *//' | sort | tr '\n' ' ')
[ "$names" = "libc6 libdeflate0 libfluidsynth3 libgcc-s1 libpng16-16 libpugixml1v5 libqt6core6 libqt6gui6 libqt6widgets6 libsamplerate0 libsdl2-2.0-0 libsndfile1 libstb0 libstdc++6 libzstd1 timgm6mb-soundfont zlib1g " ] ||
    fail "depends on: $names"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if dpkg-query -W -f='${Status}' zerin-tools 2>/dev/null | grep -q "installed"; then
    fail "zerin-tools is already installed here; remove it first (dpkg -r zerin-tools)"
fi
$sudo dpkg -i "$deb" >/dev/null
trap '$sudo dpkg -r zerin-tools >/dev/null' EXIT
out=$(/usr/bin/unpackbsa --version)
[ "$out" = "unpackbsa $version" ] || fail "the installed unpackbsa --version printed: $out"
out=$(/usr/bin/browsebsa --version)
[ "$out" = "browsebsa $version" ] || fail "the installed browsebsa --version printed: $out"
$sudo dpkg -r zerin-tools >/dev/null
trap - EXIT
[ ! -e /usr/bin/unpackbsa ] || fail "dpkg -r left /usr/bin/unpackbsa"
echo "$deb: installs its $(printf '%s\n' "$expected" | wc -l) files, unpackbsa and browsebsa --version run, removed again"
