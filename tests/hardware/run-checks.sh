#!/usr/bin/env bash
# The checks on the kernel's own serial drivers: boots the hardware lab with two FTDI adapters (and
# a third to be plugged in by the station's check) and runs lab_checks in it. A missing QEMU, or a guest that does not come up, fails like a check.
# The first argument is the build folder (default build/), which holds lab_checks and lumtor-sim
# and keeps the lab's kernel for the next run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
if ! command -v qemu-system-x86_64 >/dev/null; then
  echo "run-checks.sh: qemu-system-x86_64 is missing (tools/install-deps.sh installs it)" >&2
  exit 1
fi
for program in lab_checks lumtor-sim; do
  [ -x "$build/$program" ] || { echo "run-checks.sh: $build/$program is not built" >&2; exit 1; }
done
exec python3 "$here/lab.py" --adapters 2 --unplugged 1 --sim "$build/lumtor-sim" --cache "$build/hardware-lab" --timeout 280 -- \
  env QT_QPA_PLATFORM=offscreen "$build/lab_checks"
