#!/usr/bin/env python3
"""Times `lumtor commission` and `lumtor find` against lumtor-sim on pseudo-terminals.

Prints:
  - the wall time of commission for one switcher and for four at once, and their ratio (four in
    the time of one: at most 1.05);
  - how far find and commission stand above the protocol's own waits (the search's first tick
    150 ms, its 1000 ms check, the write one wait after the hit, the second search's tick and
    check, the read-back 1000 ms after its hit, the test time): at most 50 ms;
  - the command line's processor time per second of test mode.

Usage: bench/commission.py [build/lumtor [build/lumtor-sim]] [--rounds N] [--seconds N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

FIND_WAITS_MS = 150 + 1000
# Found at 1150; the write one wait later; the second search's tick one wait after the write and
# its check 1000 ms later; the read-back 1000 ms after that hit.
COMMISSION_WAITS_MS = FIND_WAITS_MS + 1000 + 1000 + 1000 + 1000


def start_simulators(simulator, prefix, count):
    processes = []
    for number in range(1, count + 1):
        processes.append(subprocess.Popen([simulator, "--prefix", prefix, "--com", str(number), "--online", "all"],
                                          stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL))
        link = os.path.join(prefix, "dosdevices", "com%d" % number)
        while not os.path.islink(link):
            time.sleep(0.01)
    return processes


def run(program, prefix, *arguments):
    """Wall seconds and processor seconds of one run, which must pass."""
    started = time.monotonic()
    process = subprocess.Popen([program, *arguments, "--prefix", prefix, "--no-record"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = process.communicate()
    wall = time.monotonic() - started
    if process.returncode != 0:
        raise SystemExit("%s failed (%d): %s%s" % (" ".join(arguments), process.returncode, out, err))
    return wall


def processor_seconds(program, prefix, *arguments):
    started = time.monotonic()
    process = subprocess.Popen([program, *arguments, "--prefix", prefix, "--no-record"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s failed" % " ".join(arguments))
    return usage.ru_utime + usage.ru_stime, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", nargs="?", default="build/lumtor")
    parser.add_argument("simulator", nargs="?", default="build/lumtor-sim")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=5, help="test mode's time in commission")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="lumtor-bench-")
    prefix = os.path.join(work, "prefix")
    simulators = start_simulators(args.simulator, prefix, 4)
    try:
        seconds = ["--seconds", str(args.seconds)]
        finds = [run(args.program, prefix, "find", "--port", "COM1") for _ in range(args.rounds)]
        ones = [run(args.program, prefix, "commission", "--port", "COM1", *seconds) for _ in range(args.rounds)]
        fours = [run(args.program, prefix, "commission", "--port", "COM1", "--port", "COM2", "--port", "COM3",
                     "--port", "COM4", *seconds) for _ in range(args.rounds)]
        cpu, wall = processor_seconds(args.program, prefix, "test", "--port", "COM1", "--seconds", "30")
    finally:
        for simulator in simulators:
            simulator.terminate()
            simulator.wait()
        shutil.rmtree(work)

    one, four = statistics.median(ones), statistics.median(fours)
    commission_waits = COMMISSION_WAITS_MS + 1000 * args.seconds
    print("commission, one switcher:     %7.3f s (median of %d)" % (one, args.rounds))
    print("commission, four at once:     %7.3f s" % four)
    print("four / one:                   %7.3f (goal at most 1.05)" % (four / one))
    print("find above its waits:         %7.0f ms (%d ms of waits; goal within 50 ms)" %
          (statistics.median(finds) * 1000 - FIND_WAITS_MS, FIND_WAITS_MS))
    print("commission above its waits:   %7.0f ms (%d ms of waits; goal within 50 ms)" %
          (one * 1000 - commission_waits, commission_waits))
    print("processor time in test mode:  %7.1f ms per second (%.2f s over %.1f s of `test --seconds 30`)" %
          (cpu / wall * 1000, cpu, wall))


if __name__ == "__main__":
    main()
