#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumtor with a simulated switcher attached as COM1
# of a demo Windows side under .demo/ (never your own ~/.wine), so it is the port selected at start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The manual too, so that "Ajuda" finds build/Lumtor.pdf beside the program.
cmake --build build -j2 --target lumtor lumtor-sim lumtor-manual
prefix="$PWD/.demo/prefix"
mkdir -p "$prefix"
export WINEPREFIX="$prefix"
# The switcher runs at 57600 bit/s, so the search has to try more than one speed;
# terminals 00, 01 and 03 are on line, and terminal 01 types "Ola" and enter, one key a poll.
# The simulator keeps this terminal as its prompt ("help" lists its commands).
exec 3<&0
./build/lumtor-sim --prefix "$prefix" --com 1 --baud 57600 --online 0,1,3 --keys "01:Ola\\r" "$@" <&3 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "$prefix/dosdevices/com1" ] && break
  sleep 0.1
done
# The simulator's prompt has this terminal; the program's own messages go to a file.
echo "Lumtor's messages: .demo/lumtor.log"
if ! ./build/lumtor >.demo/lumtor.log 2>&1; then
  cat .demo/lumtor.log >&2
  exit 1
fi
