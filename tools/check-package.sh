#!/usr/bin/env bash
# Checks the Debian package as Debian's lintian and a new user meet it: lintian must find no
# error and no warning; then it installs it with apt-get on this machine,
# runs `lumtor --help` and `--version` without a display, checks that a start without a display
# says so, validates the desktop entry and the AppStream file, checks the manual, the icon and
# the man pages and the simulator, starts the program from its desktop entry as a throwaway user who is not root
# under xvfb-run, ticks a setting and clicks "Ajuda" there, and uninstalls the package again.
#
#   tools/check-package.sh [BUILD_DIR [SCREENSHOT.png]]
#
# The package is made in BUILD_DIR (default build/) with cpack. Installing needs root: anyone
# else gets a message and exit code 77, which CTest counts as skipped. A machine that already has
# lumtor installed is left alone the same way.
set -euo pipefail
skip() { echo "check-package: skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
screenshot=${2:-}

# One check at a time on this machine: they install and remove the same package.
exec 9>/run/lock/lumtor-check-package.lock
flock 9
if dpkg-query -W -f='${Status}' lumtor 2>/dev/null | grep -q "install ok installed"; then
  skip "lumtor is already installed here and is not touched"
fi

fail() { echo "check-package: FAILED: $*" >&2; exit 1; }
step() { echo "check-package: $*"; }

(cd "$build" && rm -f lumtor_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/lumtor_*.deb)
step "package $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q "xdg-utils" || fail "the package does not depend on xdg-utils"
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "the computed dependencies miss Qt"
step "recommends: $(dpkg-deb -f "$deb" Recommends)"
dpkg-deb -f "$deb" Recommends | grep -q "qt6-wayland" || fail "qt6-wayland is not recommended"
dpkg-deb -f "$deb" Recommends | grep -q "pdf-viewer" || fail "no PDF viewer is recommended"

# lintian's own advice is that it runs as a user who is not root.
lint_copy=$(mktemp -d)
cp "$deb" "$lint_copy/"
chmod -R a+rX "$lint_copy"
set +e
lint=$(runuser -u nobody -- env HOME="$lint_copy" lintian --fail-on error,warning "$lint_copy/$(basename "$deb")" 2>&1)
lint_status=$?
set -e
rm -rf "$lint_copy"
[ -z "$lint" ] || printf '%s\n' "$lint"
[ "$lint_status" -eq 0 ] || fail "lintian found errors or warnings"
step "lintian: no error, no warning"

user=""
cleanup() {
  # The user's last processes (the program, Xvfb) may still be ending: userdel refuses until then.
  if [ -n "$user" ]; then
    for _ in 1 2 3 4 5 6 7 8 9 10; do userdel --remove "$user" >/dev/null 2>&1 && break; sleep 1; done
  fi
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=120 lumtor >/dev/null 2>&1 || true
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=120 "$deb" >/dev/null
step "installed"

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
"${no_display[@]}" lumtor --help | grep -q "^Usage: lumtor" || fail "lumtor --help"
[ "$("${no_display[@]}" lumtor --version)" = "Lumtor 3.1.0.0" ] || fail "lumtor --version"
set +e
message=$("${no_display[@]}" lumtor 2>&1)
status=$?
set -e
[ "$status" -ne 0 ] || fail "a start without a display ended with 0"
case "$message" in *"xvfb-run -a lumtor"*) ;; *) fail "a start without a display said: $message" ;; esac
step "command line without a display: help, version, and \"$message\""

desktop=/usr/share/applications/br.com.morvane.Lumtor.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/br.com.morvane.Lumtor.metainfo.xml >/dev/null || fail "AppStream file"
pages=$(pdfinfo /usr/share/lumtor/Lumtor.pdf | awk '/^Pages:/ {print $2}')
[ "${pages:-0}" -ge 2 ] || fail "the manual has ${pages:-no} pages"
[ "$(readlink -f /usr/lib/lumtor/Lumtor.pdf)" = /usr/share/lumtor/Lumtor.pdf ] || fail "the manual is not beside the program"
# Its contents list each section and the section itself follows, and every page has its number.
manual_text=$(pdftotext /usr/share/lumtor/Lumtor.pdf -)
for section in "Conteúdo" "página $pages de $pages" "Problemas e soluções" "Glossário do lado Windows"; do
  grep -qF "$section" <<<"$manual_text" || fail "the manual lacks \"$section\""
done
[ "$(grep -cF "Problemas e soluções" <<<"$manual_text")" -ge 2 ] || fail "the troubleshooting section is only in the contents"
grep -q "<svg" /usr/share/icons/hicolor/scalable/apps/lumtor.svg || fail "icon"
gzip -t /usr/share/man/man1/lumtor.1.gz || fail "man page"
gzip -t /usr/share/man/man1/lumtor-sim.1.gz || fail "the simulator's man page"
"${no_display[@]}" lumtor-sim --help | grep -q "^Usage: lumtor-sim" || fail "lumtor-sim --help"
step "desktop entry, AppStream file, manual ($pages pages), icon, man pages and lumtor-sim"

# A user who is not root starts the program from its menu entry, ticks a setting in the settings
# dialog and clicks "Ajuda". The desktop's opener is replaced by one that notes what it was
# asked to open. Points are inside the window (layout of qt/main_window.cpp and
# qt/settings_dialog_widget.cpp).
user=lumtor-check-$$
useradd --create-home --shell /bin/sh "$user"
home=$(getent passwd "$user" | cut -d: -f6)
command=$(sed -n 's/^Exec=//p' "$desktop")
mkdir "$home/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"$HOME/opened"\n' >"$home/bin/xdg-open"
cat >"$home/session.sh" <<SESSION
$command >"\$HOME/lumtor.log" 2>&1 &
program=\$!
window() { for _ in \$(seq 100); do id=\$(xdotool search --name "\$1" | head -n 1); [ -n "\$id" ] && echo \$id && return; sleep 0.2; done; }
click() { xdotool mousemove --window "\$1" "\$2" "\$3" click 1; sleep 1; }
main=\$(window "Lumtor V 3.1.0.0")
if [ -n "\$main" ]; then
  sleep 1
  click "\$main" 237 18                        # "Configuração do programa."
  dialog=\$(window "^Configura")
  [ -n "\$dialog" ] && click "\$dialog" 22 87   # "Limpa lista de COM em uso"
  [ -z "\$1" ] || import -window root "\$1"
  [ -n "\$dialog" ] && xdotool key Escape && sleep 1
  click "\$main" 270 18                        # "Ajuda"
fi
kill \$program 2>/dev/null
cat "\$HOME/lumtor.log"
[ -n "\$main" ]
SESSION
chmod -R a+rX "$home/bin" "$home/session.sh"
chmod a+x "$home/bin/xdg-open"
shot_inside=""
[ -z "$screenshot" ] || shot_inside="$home/window.png"
runuser -u "$user" -- env -u XDG_CONFIG_HOME -u QT_QPA_PLATFORM HOME="$home" WINEPREFIX="$home/.wine" \
  PATH="$home/bin:$PATH" xvfb-run -a -s "-screen 0 1024x768x24" sh "$home/session.sh" "$shot_inside" \
  || fail "the window did not appear for user $user"
[ -z "$screenshot" ] || cp "$shot_inside" "$screenshot"
step "the window of \"$command\" appeared for $user"
grep -q "^LimpaLista=1" "$home/.config/Lumtor/Lumtor.ini" 2>/dev/null \
  || fail "the ticked setting is not in ~/.config/Lumtor/Lumtor.ini"
step "a setting ticked in the dialog went to ~/.config/Lumtor/Lumtor.ini"
grep -qx "/usr/lib/lumtor/Lumtor.pdf" "$home/opened" 2>/dev/null \
  || fail "\"Ajuda\" opened $(cat "$home/opened" 2>/dev/null || echo nothing) instead of the installed manual"
step "\"Ajuda\" opened the installed manual"
step "all good"
