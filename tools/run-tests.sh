#!/usr/bin/env bash
# Builds Lumtor and runs every test. LUMTOR_SANITIZE=1 builds with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ instead of build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${LUMTOR_SANITIZE:-0}" = 1 ]; then
  build=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DLUMTOR_SANITIZE=ON)
fi
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j2
export QT_QPA_PLATFORM=offscreen
# Qt's own event dispatcher rather than GLib's in the tests: LeakSanitizer's tracer crashes on
# GLib's thread data when it checks a Qt program at exit.
export QT_NO_GLIB=1
ctest --test-dir "$build" --output-on-failure -j2 --timeout 120
