#!/usr/bin/env bash
# The release: builds orb.exe afresh (Windows build, stripped) and packs
# orb-<version>-win64.zip with the installation note and the licence texts
# of the runtime libraries linked into it. The version is the file VERSION.
#
#   scripts/release.sh [BUILD_DIR]     default build/release; the zip lands there
#
# Two runs on the same commit give the same zip, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-$root/build/release}
version=$(head -n 1 VERSION)
jobs=${ORB_JOBS:-8}

# The entries' time: the commit's, so that it does not change between builds.
epoch=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)

rm -rf "$build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS=-s >/dev/null
cmake --build "$build" --target orb -j "$jobs" >/dev/null

python3 scripts/make_release_zip.py --version "$version" \
  --exe "$build/src/win32/orb.exe" \
  --note docs/release/INSTALL-RU.txt \
  --licence mingw-w64.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright \
  --licence gcc.txt=/usr/share/doc/gcc-mingw-w64-base/copyright \
  --licence GPL-3.txt=/usr/share/common-licenses/GPL-3 \
  --out "$build" --time "$epoch"
