#!/usr/bin/env bash
# Installs what is missing, builds Lumtor and runs every test, then the Windows side's under Wine
# (tools/run-windows-tests.sh). LUMTOR_SANITIZE=1 builds with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ instead of build/, and leaves Windows out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${LUMTOR_SANITIZE:-0}" = 1 ]; then
  build=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DLUMTOR_SANITIZE=ON)
fi
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j2
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j2 --timeout 120
[ "${LUMTOR_SANITIZE:-0}" = 1 ] || bash tools/run-windows-tests.sh
