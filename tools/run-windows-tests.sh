#!/usr/bin/env bash
# Builds the Windows side with MinGW-w64 into build-windows/ and runs its tests under Wine, beside
# the Linux build's simulator and program (built into build/ when missing).
# The unit tests share one Wine prefix made for this run under /tmp; the tests that change the
# Windows side (COM names, the registry) make a prefix of their own. The Wine server and its
# boot are started before ctest and stopped after it: a server started by a test would leave its
# helper processes holding ctest's pipes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=${LUMTOR_JOBS:-2}
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target lumtor lumtor-sim
build=${LUMTOR_WINDOWS_BUILD:-build-windows}
cmake -S . -B "$build" --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DLUMTOR_LINUX_BUILD="$PWD/build" >/dev/null
cmake --build "$build" -j"$jobs"

export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/lumtor-wine-XXXXXX)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_server() { wineserver "$@"; }
finish() {
  wine_server -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap finish EXIT
wine_server -p >/dev/null 2>&1  # its list of objects, printed when it is stopped, is no test output
/usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
# A Wine process now and then ends at its start, before the test has run (no output, 0 s): once
# more for those.
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 200 --repeat until-pass:2
