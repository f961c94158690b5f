# Cross-build for 64-bit Windows with Debian's MinGW-w64 compilers, in their POSIX-threads
# variant: the win32 variant of g++ 12 has no std::thread, which the picture workers use.
# The programs link the C and C++ runtimes and every library statically, so the .exe files
# run with no DLL beside them. ZERIN_WINDOWS_DEPS names the prefix where
# scripts/build-mingw-libraries.sh installed the target's libpng, libdeflate, libsndfile,
# libsamplerate, pugixml, libzstd, SDL 2 and Dear ImGui.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

set(ZERIN_WINDOWS_DEPS "" CACHE PATH "Prefix of the target's libraries built for this build")
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${ZERIN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libz-mingw-w64-dev ships both libz.a and the DLL's import library: take the archive.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
