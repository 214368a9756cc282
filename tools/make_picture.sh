#!/bin/sh
# Rebuilds qt/resources/comutadora.jpg, the switcher's picture compiled into the program.
# Needs g++ and Qt 6 (qt6-base-dev); runs without a display.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../qt/resources/comutadora.jpg"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O1 -fPIC -o "$work/make_picture" "$here/make_picture.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make_picture" "$out"
echo "wrote $out"
