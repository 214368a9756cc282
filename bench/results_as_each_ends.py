#!/usr/bin/env python3
"""Times when `lumtor find --json` prints each port's result, for eight ports of which one has a
silent switcher: each good port's line must come as that port ends (goal: within 50 ms of its own
end), not when the silent one gives up after its three passes.

A port's own end is measured apart: the same find on that port alone, from start to its result.
Prints, for each port, when its line came in the run of eight, when it came alone, and the
difference.

Usage: bench/results_as_each_ends.py [build/lumtor [build/lumtor-sim]]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

GOOD = [3, 4, 5, 6, 7, 8, 9]
SILENT = 10


def simulator(program, prefix, number, *options):
    process = subprocess.Popen([program, "--prefix", prefix, "--com", str(number), *options], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    process.stdout.readline()  # "lumtor-sim: COMn -> ..." once the link is there
    return process


def arrivals(lumtor, prefix, ports):
    """Seconds from the start to each port's JSON line."""
    command = [lumtor, "find", "--json", "--no-record", "--prefix", prefix]
    for port in ports:
        command += ["--port", "COM%d" % port]
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    seen = {}
    for line in process.stdout:
        seen[json.loads(line)["port"]] = time.monotonic() - started
    process.wait()
    return seen


def main():
    lumtor = sys.argv[1] if len(sys.argv) > 1 else "build/lumtor"
    sim = sys.argv[2] if len(sys.argv) > 2 else "build/lumtor-sim"
    work = tempfile.mkdtemp(prefix="lumtor-bench-")
    prefix = os.path.join(work, "prefix")
    simulators = [simulator(sim, prefix, n, "--baud", "57600") for n in GOOD]
    simulators.append(simulator(sim, prefix, SILENT, "--silent"))
    try:
        alone = {}
        for port in GOOD:
            alone.update(arrivals(lumtor, prefix, [port]))
        together = arrivals(lumtor, prefix, GOOD + [SILENT])
        print("%-6s %12s %12s %10s" % ("port", "of eight, s", "alone, s", "later, ms"))
        worst = 0.0
        for port in GOOD:
            name = "COM%d" % port
            later = (together[name] - alone[name]) * 1000
            worst = max(worst, later)
            print("%-6s %12.3f %12.3f %10.0f" % (name, together[name], alone[name], later))
        print("%-6s %12.3f %12s %10s" % ("COM%d" % SILENT, together["COM%d" % SILENT], "-", "(silent)"))
        print("worst good port: %.0f ms after its own end (goal: 50 ms)" % worst)
    finally:
        for process in simulators:
            process.terminate()
            process.wait()
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
