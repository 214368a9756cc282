#!/usr/bin/env python3
"""Times the station (`lumtor commission --each-plugged`) from a unit's plug to the first byte the
program sends its switcher, and to its result line, for units plugged one after another (a
simulated switcher linked as a new COM name stands for an adapter plugged in).

The station takes a port half a second after it is first listed (udev's rights and names come a
moment after the node), looking at the list four times a second: goal about 0.5 to 0.75 s to the
first byte.

Usage: bench/station_plug.py [build/lumtor [build/lumtor-sim [UNITS]]]
"""
import json
import os
import queue
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def lines_of(stream):
    found = queue.Queue()

    def read():
        for line in stream:
            found.put((time.monotonic(), line))

    threading.Thread(target=read, daemon=True).start()
    return found


def main():
    lumtor = sys.argv[1] if len(sys.argv) > 1 else "build/lumtor"
    sim = sys.argv[2] if len(sys.argv) > 2 else "build/lumtor-sim"
    units = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    work = tempfile.mkdtemp(prefix="lumtor-bench-")
    prefix = os.path.join(work, "prefix")
    station = subprocess.Popen([lumtor, "commission", "--each-plugged", "--json", "--seconds", "2", "--no-record",
                                "--report-folder", work, "--prefix", prefix],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    results = lines_of(station.stdout)
    time.sleep(2)  # its start: the ports listed then are left alone
    first_bytes, ends = [], []
    try:
        print("%-6s %16s %14s  %s" % ("unit", "to first byte, s", "to result, s", "verdict"))
        for unit in range(1, units + 1):
            switcher = subprocess.Popen([sim, "--prefix", prefix, "--com", "10", "--trace"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            trace = lines_of(switcher.stdout)
            plugged, _ = trace.get(timeout=10)  # "lumtor-sim: COM10 -> ..." once the link is there
            while True:
                at, line = trace.get(timeout=30)
                if line.startswith("< "):
                    break
            ended, result = results.get(timeout=120)
            result = json.loads(result)
            first_bytes.append(at - plugged)
            ends.append(ended - plugged)
            print("%-6d %16.3f %14.3f  %s" % (unit, at - plugged, ended - plugged, result["verdict"]))
            switcher.terminate()
            switcher.wait()
            time.sleep(1)  # pulled for a moment
        print("median: %.3f s to the first byte, %.3f s to the result" % (statistics.median(first_bytes),
                                                                         statistics.median(ends)))
    finally:
        station.terminate()
        station.wait()
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
