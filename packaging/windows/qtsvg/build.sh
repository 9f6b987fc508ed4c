#!/usr/bin/env bash
# Qt SVG for Qt 6, built from Debian's Qt 5 source package qtsvg-opensource-src (5.15), the only
# Qt SVG source Debian still ships for bookworm in a form we can fetch.
#
#   build_qtsvg_from_qt5_source SRC BUILD PREFIX TOOLCHAIN JOBS
#
# SRC is the folder apt-get source unpacked; BUILD is emptied and holds the patched copy (src/) and
# the CMake build (build/); the module, its headers, Qt6SvgConfig.cmake and the imageformats/qsvg
# plugin are installed into PREFIX, which must hold the Qt 6.4 the module is built against.
# TOOLCHAIN is a CMake toolchain file for a cross build with the Linux system's Qt as host Qt,
# or "" for a build against the Linux system's own Qt. The file may be sourced or run.

build_qtsvg_from_qt5_source() ( # SRC BUILD PREFIX TOOLCHAIN JOBS
  set -euo pipefail
  trap 'echo "qtsvg: failed (line $LINENO): $BASH_COMMAND" >&2' ERR
  if [ $# -ne 5 ]; then
    echo "usage: build_qtsvg_from_qt5_source SRC BUILD PREFIX TOOLCHAIN JOBS" >&2
    exit 2
  fi
  local src=$1 build=$2 prefix=$3 toolchain=$4 jobs=$5
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  [ -f "$src/src/svg/qsvghandler.cpp" ] || { echo "qtsvg: no Qt SVG source in $src" >&2; exit 1; }

  rm -rf "$build"
  mkdir -p "$build/src"
  cp -a "$src/." "$build/src/"
  cd "$build/src"
  patch -p1 --batch --forward --fuzz=0 -i "$here/qt6-port.patch"
  # Qt 6 has QSvgWidget and QGraphicsSvgItem in Qt6::SvgWidgets, which we do not need; syncqt
  # would publish every header left in src/svg as part of Qt6::Svg.
  rm -f src/svg/qsvgwidget.h src/svg/qsvgwidget.cpp \
    src/svg/qgraphicssvgitem.h src/svg/qgraphicssvgitem.cpp
  cp "$here/CMakeLists.txt" .
  cp -R "$here/src/." src/

  local cross=()
  if [ -n "$toolchain" ]; then
    # The Linux system's Qt 6.4 provides moc, syncqt and the other host tools.
    cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
  fi
  # Our toolchain file reads the kit's prefix from the environment (try_compile reads it again).
  LUMIVAR_WINDOWS_PREFIX=$prefix cmake -S "$build/src" -B "$build/build" -G Ninja "${cross[@]}" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  LUMIVAR_WINDOWS_PREFIX=$prefix cmake --build "$build/build" -j"$jobs"
  cmake --install "$build/build"
)

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  build_qtsvg_from_qt5_source "$@"
fi
