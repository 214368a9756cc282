#!/bin/sh
# Pictures of the program as a person sees it: starts a virtual X display, runs lumtor with a
# demo Windows side of its own, and saves a PNG of every page, of the settings dialog and of the
# picture window (at two sizes) in the folder given as argument.
#
#   tools/screenshots.sh OUTPUT_FOLDER [PATH_TO_LUMTOR]
#
# Needs Xvfb (Debian package xvfb). The program saves the pictures itself (LUMTOR_SCREENSHOT_DIR)
# and ends; nothing is stored in the user's own ~/.wine.
# When xdotool and ImageMagick's import are there too, a second run works with lumtor-sim (next
# to lumtor) as a person would: it finds the switcher, runs test mode and types on the
# communication page, and saves live-*.png.
set -eu
out=${1:?usage: $0 OUTPUT_FOLDER [PATH_TO_LUMTOR]}
here=$(cd "$(dirname "$0")" && pwd)
program=${2:-"$here/../build/lumtor"}
display=${LUMTOR_SCREENSHOT_DISPLAY:-:99}

mkdir -p "$out"
out=$(cd "$out" && pwd)
demo=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$demo"
}
trap cleanup EXIT

# A Windows side with its drive C: and no installed configuration file.
mkdir -p "$demo/prefix/drive_c" "$demo/prefix/dosdevices"

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
i=0
while [ ! -e "/tmp/.X11-unix/X${display#:}" ]; do
  i=$((i + 1))
  if [ "$i" -gt 100 ]; then echo "Xvfb did not start on $display" >&2; exit 1; fi
  sleep 0.1
done

DISPLAY=$display QT_QPA_PLATFORM=xcb WINEPREFIX="$demo/prefix" HOME="$demo" \
  LUMTOR_SCREENSHOT_DIR="$out" "$program"

sim="$(dirname "$program")/lumtor-sim"
if command -v xdotool >/dev/null && command -v import >/dev/null && [ -x "$sim" ]; then
  # The switcher at 57600 bit/s as COM9, terminals 00, 01 and 03 on line, 01 typing.
  "$sim" --prefix "$demo/prefix" --com 9 --baud 57600 --online 0,1,3 --keys 1:OLA </dev/null >/dev/null 2>&1 &
  sim_pid=$!
  i=0
  while [ ! -e "$demo/prefix/dosdevices/com9" ] && [ "$i" -lt 50 ]; do i=$((i + 1)); sleep 0.1; done
  DISPLAY=$display QT_QPA_PLATFORM=xcb WINEPREFIX="$demo/prefix" HOME="$demo" "$program" >/dev/null 2>&1 &
  lumtor_pid=$!
  export DISPLAY=$display
  wid=""
  i=0
  while [ -z "$wid" ] && [ "$i" -lt 100 ]; do
    wid=$(xdotool search --name "Lumtor V 3.1.0.0" 2>/dev/null | head -n 1 || true)
    i=$((i + 1)); sleep 0.1
  done
  if [ -n "$wid" ]; then
    # Points inside the window (client coordinates of the layout in qt/main_window.cpp).
    click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep "${3:-0.5}"; }
    shot() { import -window "$wid" "$out/$1.png"; }
    edit_port() { xdotool mousemove --window "$wid" 150 90 click --repeat 3 1 type "COM9"; sleep 0.3; }
    sleep 1
    click 35 57                 # page "Porta"
    edit_port
    click 55 120 8              # "Iniciar": the search finds the switcher on its second speed
    shot live-0-found
    click 497 98 12             # "Gravar": default settings written, switcher found again, read back
    shot live-1-configured
    click 243 57                # page "Modo Teste"
    click 55 91 4               # "Iniciar" test mode
    shot live-2-test-mode
    click 357 57 1              # page "Comunicação": test mode stops, the port stays open
    xdotool mousemove --window "$wid" 270 150 click 1 type --delay 150 "vt01d"
    sleep 1
    shot live-3-communication
  else
    echo "the program's window did not appear; live pictures skipped" >&2
  fi
  kill "$lumtor_pid" "$sim_pid" 2>/dev/null || true
  wait "$lumtor_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
fi
ls "$out"/*.png
