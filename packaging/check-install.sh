#!/bin/sh
# Checks what `make install DESTDIR=ROOT PREFIX=PREFIX` left in ROOT: exactly the files of
# installed-files.txt under PREFIX, the programs executable, and the installed unpackbsa and
# browsebsa printing VERSION.
# Usage: check-install.sh ROOT PREFIX VERSION
set -eu
root=$1
prefix=$2
version=$3
here=$(dirname "$0")

expected=$(sed "s|^|$prefix/|" "$here/installed-files.txt" | sort)
found=$(cd "$root" && find . ! -type d | sed 's|^\.||' | sort)
if [ "$found" != "$expected" ]; then
    echo "make install: the installed files differ from packaging/installed-files.txt (- expected, + found):"
    printf '%s\n' "$expected" >"$root.expected"
    printf '%s\n' "$found" | diff -u "$root.expected" - || true
    rm -f "$root.expected"
    exit 1
fi
for program in unpackbsa repackbsa fontedit browsebsa; do
    [ -x "$root$prefix/bin/$program" ] || { echo "make install: $prefix/bin/$program is not executable"; exit 1; }
done
out=$("$root$prefix/bin/unpackbsa" --version)
[ "$out" = "unpackbsa $version" ] || { echo "make install: unpackbsa --version printed: $out"; exit 1; }
out=$("$root$prefix/bin/browsebsa" --version)
[ "$out" = "browsebsa $version" ] || { echo "make install: browsebsa --version printed: $out"; exit 1; }
echo "make install: $(printf '%s\n' "$expected" | wc -l) files in place under $prefix"
