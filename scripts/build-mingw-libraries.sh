#!/bin/sh
# Builds static libraries for the Windows target and installs them under DEPS/prefix for the
# cross-build to find: libpng, against the MinGW-w64 zlib of Debian's libz-mingw-w64-dev;
# libdeflate; libsndfile, without the codec libraries (FLAC, Ogg, Vorbis, Opus, MPEG) that
# WAV files do not need; libsamplerate; pugixml; libzstd; SDL 2, without the subsystems
# browsebsa's window does not use; and Dear ImGui (see below). The sources are Debian's own source packages,
# fetched by apt-get source through a private source list and lists folder under DEPS: the
# system's apt configuration stays as it is (an update with source entries alone would drop
# its binary package lists).
# Usage: build-mingw-libraries.sh DEPS TOOLCHAIN-FILE. A library already in DEPS/prefix is
# not built again.
set -eu

mkdir -p "$1"
deps=$(cd "$1" && pwd)
toolchain=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
prefix="$deps/prefix"

have_png() { [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/include/png.h" ]; }
have_deflate() { [ -f "$prefix/lib/libdeflate.a" ] && [ -f "$prefix/include/libdeflate.h" ]; }
have_sndfile() { [ -f "$prefix/lib/libsndfile.a" ] && [ -f "$prefix/include/sndfile.h" ]; }
have_samplerate() { [ -f "$prefix/lib/libsamplerate.a" ] && [ -f "$prefix/include/samplerate.h" ]; }
have_pugixml() { [ -f "$prefix/lib/libpugixml.a" ] && [ -f "$prefix/include/pugixml.hpp" ]; }
have_zstd() { [ -f "$prefix/lib/libzstd.a" ] && [ -f "$prefix/include/zstd.h" ]; }
have_sdl2() { [ -f "$prefix/lib/libSDL2.a" ] && [ -f "$prefix/include/SDL2/SDL.h" ]; }
have_imgui() { [ -f "$prefix/lib/libimgui.a" ] && [ -f "$prefix/share/imgui/backends/imgui_impl_sdlrenderer.cpp" ]; }
have_png && have_deflate && have_sndfile && have_samplerate && have_pugixml && have_zstd && have_sdl2 &&
    have_imgui && exit 0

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

# fetch SOURCE-PACKAGE: unpacks the upstream source with Debian's patches applied under
# DEPS/src/SOURCE-PACKAGE and prints the folder it made.
fetch() {
    # shellcheck disable=SC2086
    version=$(apt-cache $private madison "$1" |
        awk -F'[|]' -v where=" $suite/main Sources" 'index($3, where) { gsub(/ /, "", $2); print $2; exit }')
    [ -n "$version" ] || { echo "no $1 source in $suite" >&2; exit 1; }
    rm -rf "$deps/src/$1"
    mkdir -p "$deps/src/$1"
    # shellcheck disable=SC2086
    (cd "$deps/src/$1" && apt-get -q $private -o APT::Sandbox::User="$(id -un)" source "$1=$version" >/dev/null)
    find "$deps/src/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

if ! have_png; then
    source_dir=$(fetch libpng1.6)
    cmake -S "$source_dir" -B "$deps/libpng-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null
    cmake --build "$deps/libpng-build" -j 2 >/dev/null
    cmake --install "$deps/libpng-build" >/dev/null
fi

if ! have_deflate; then
    source_dir=$(fetch libdeflate)
    # Its own makefile knows a MinGW compiler by name, and calls the static library it makes
    # for Windows libdeflatestatic.lib; that is all we need, installed under the usual name.
    make -C "$source_dir" -j 2 CC=x86_64-w64-mingw32-gcc libdeflatestatic.lib >/dev/null
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$source_dir/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
    cp "$source_dir/libdeflate.h" "$prefix/include/"
fi

if ! have_sndfile; then
    source_dir=$(fetch libsndfile)
    cmake -S "$source_dir" -B "$deps/libsndfile-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF >/dev/null
    cmake --build "$deps/libsndfile-build" -j 2 >/dev/null
    cmake --install "$deps/libsndfile-build" >/dev/null
fi

if ! have_samplerate; then
    source_dir=$(fetch libsamplerate)
    cmake -S "$source_dir" -B "$deps/libsamplerate-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DLIBSAMPLERATE_EXAMPLES=OFF >/dev/null
    cmake --build "$deps/libsamplerate-build" -j 2 >/dev/null
    cmake --install "$deps/libsamplerate-build" >/dev/null
fi

if ! have_pugixml; then
    source_dir=$(fetch pugixml)
    cmake -S "$source_dir" -B "$deps/pugixml-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF >/dev/null
    cmake --build "$deps/pugixml-build" -j 2 >/dev/null
    cmake --install "$deps/pugixml-build" >/dev/null
fi

if ! have_zstd; then
    source_dir=$(fetch libzstd)
    # Its CMake project lives in build/cmake; the library alone, single-threaded, is all a
    # map's layer data needs.
    cmake -S "$source_dir/build/cmake" -B "$deps/zstd-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
        -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=OFF >/dev/null
    cmake --build "$deps/zstd-build" -j 2 >/dev/null
    cmake --install "$deps/zstd-build" >/dev/null
fi

if ! have_sdl2; then
    source_dir=$(fetch libsdl2)
    # The window needs video, events and the 2D renderer; sound goes through the system's own
    # output (audio_windows.cpp), and joysticks, haptics, sensors and Vulkan are not used.
    cmake -S "$source_dir" -B "$deps/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF \
        -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_VULKAN=OFF >/dev/null
    cmake --build "$deps/sdl2-build" -j 2 >/dev/null
    cmake --install "$deps/sdl2-build" >/dev/null
fi

# Dear ImGui has no build system of its own: its core is compiled into libimgui.a, and its
# headers and the two backends browsebsa uses (SDL 2 events, SDL_Renderer drawing) are laid out
# as Debian's libimgui-dev lays them out (include/imgui, include/imgui/backends, the backends'
# sources in a folder of their own), so browsebsa's CMake file finds both builds the same way.
if ! have_imgui; then
    source_dir=$(fetch imgui)
    mkdir -p "$deps/imgui-build" "$prefix/lib" "$prefix/include/imgui/backends" "$prefix/share/imgui/backends"
    for unit in imgui imgui_draw imgui_tables imgui_widgets; do
        x86_64-w64-mingw32-g++-posix -O2 -c "$source_dir/$unit.cpp" -I"$source_dir" \
            -o "$deps/imgui-build/$unit.o"
    done
    rm -f "$prefix/lib/libimgui.a"
    x86_64-w64-mingw32-ar rcs "$prefix/lib/libimgui.a" "$deps/imgui-build"/*.o
    cp "$source_dir"/imgui.h "$source_dir"/imconfig.h "$source_dir"/imgui_internal.h "$source_dir"/imstb_*.h \
        "$prefix/include/imgui/"
    for backend in imgui_impl_sdl imgui_impl_sdlrenderer; do
        cp "$source_dir/backends/$backend.h" "$prefix/include/imgui/backends/"
        cp "$source_dir/backends/$backend.cpp" "$prefix/share/imgui/backends/"
    done
fi
