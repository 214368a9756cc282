#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumtor with a simulated switcher attached as COM1
# of a demo Windows side, so it is the port selected at start. Everything the demo writes stays
# under .demo/, never in your own ~/.wine or home: the Windows side, the program's settings, its
# session records and its messages.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
demo="$PWD/.demo"
mkdir -p "$demo"
echo "Building Lumtor (its output goes to .demo/build.log)..."
# The manual too, so that "Ajuda" finds Lumtor.pdf beside the program.
if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build -j2 --target lumtor lumtor-sim lumtor-manual; } >"$demo/build.log" 2>&1; then
  cat "$demo/build.log" >&2
  exit 1
fi

# The demo's own copy of the program: the settings file lives beside the program, so the demo's
# settings are its own. They turn on the automatic write and test mode, and one click on
# "Iniciar" runs the whole chain: found, written, found again, read back, test mode.
mkdir -p "$demo/bin"
for file in lumtor Lumtor.pdf; do
  ln -f "build/$file" "$demo/bin/$file" 2>/dev/null || cp "build/$file" "$demo/bin/$file"
done
[ -e "$demo/bin/Lumtor.ini" ] || printf '[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\n' >"$demo/bin/Lumtor.ini"

prefix="$demo/prefix"
mkdir -p "$prefix"
export WINEPREFIX="$prefix" XDG_STATE_HOME="$demo/state" XDG_CONFIG_HOME="$demo/config" XDG_CACHE_HOME="$demo/cache"
# Outside a desktop session (xvfb-run, su) nobody has made the runtime folder Qt asks for.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$demo/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi

# Said before the simulator speaks, so that its prompt comes last.
cat <<EOF
Click "Iniciar": Lumtor finds the switcher, writes its default settings, reads them back and
starts test mode, where terminal 01 types "Ola". Type keys for a terminal at the prompt below
("k 3 abc"); close the window or press Ctrl-C to end the demo.
Session records: .demo/state/Lumtor/   Lumtor's messages: .demo/lumtor.log
EOF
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
status=0
"$demo/bin/lumtor" >"$demo/lumtor.log" 2>&1 || status=$?
# A signal (Ctrl-C, the terminal closed) ends it as closing its window does: nothing to show.
if [ "$status" -ne 0 ] && [ "$status" -lt 128 ]; then cat "$demo/lumtor.log" >&2; fi
exit "$status"
