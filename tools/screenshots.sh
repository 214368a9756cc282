#!/bin/sh
# Pictures of the program as a person sees it: starts a virtual X display, runs lumtor with a
# demo Windows side of its own, and saves a PNG of every page, of the settings dialog and of the
# picture window (at two sizes) in the folder given as argument.
#
#   tools/screenshots.sh OUTPUT_FOLDER [PATH_TO_LUMTOR]
#
# Needs Xvfb (Debian package xvfb). The program saves the pictures itself (LUMTOR_SCREENSHOT_DIR)
# and ends; nothing is stored in the user's own ~/.wine.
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
ls "$out"/*.png
