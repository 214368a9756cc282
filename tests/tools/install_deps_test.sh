#!/usr/bin/env bash
# tools/install-deps.sh on a machine where two packages are missing, run by a user who is not
# root: with sudo it installs through sudo; without it, it says which packages are missing and
# what root must run, and fails. The machine is stood in for by commands on PATH: dpkg-query
# knows every package but lintian and xdotool, id says user 1000, sudo and apt-get write down
# how they were called.
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/tools/install-deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

machine() {  # a folder of commands, with sudo or without
  local bin="$work/$1"
  mkdir -p "$bin"
  ln -s "$(command -v grep)" "$bin/grep"
  printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000\n' >"$bin/id"
  printf '#!/bin/sh\ncase "$3" in lintian|xdotool) exit 1 ;; esac\nprintf "install ok installed"\n' >"$bin/dpkg-query"
  printf '#!/bin/sh\necho "apt-get $*" >>"%s/calls"\n' "$work" >"$bin/apt-get"
  if [ "$2" = with-sudo ]; then
    printf '#!/bin/sh\necho "sudo $*" >>"%s/calls"\nexec "$@"\n' "$work" >"$bin/sudo"
  fi
  chmod +x "$bin"/*
  echo "$bin"
}

# Without sudo: one message, the packages named, the command for root, a failure, nothing run.
bin=$(machine no-sudo without-sudo)
said=$(PATH="$bin" "$BASH" "$script" 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "without sudo it ended with status 0"
grep -q "missing: lintian xdotool" <<<"$said" || fail "without sudo it did not name the packages: $said"
grep -q "apt-get update && apt-get install -y lintian xdotool" <<<"$said" || fail "without sudo no command for root: $said"
grep -q "command not found" <<<"$said" && fail "without sudo it said: $said"
[ ! -e "$work/calls" ] || fail "without sudo it ran: $(cat "$work/calls")"

# With sudo: the update and the install go through it.
bin=$(machine with-sudo with-sudo)
PATH="$bin" "$BASH" "$script" >/dev/null 2>&1 || fail "with sudo it failed"
grep -qx "sudo apt-get install -y lintian xdotool" "$work/calls" || fail "with sudo: $(cat "$work/calls")"

[ "$failures" -eq 0 ] && echo "ok"
exit "$failures"
