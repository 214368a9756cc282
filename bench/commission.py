#!/usr/bin/env python3
"""Times `lumtor commission` and `lumtor find` against lumtor-sim on pseudo-terminals.

Prints:
  - the wall time of commission for one switcher and for four at once, and their ratio (four in
    the time of one: at most 1.05);
  - how far find and commission stand above the protocol's own waits (the search's first tick
    150 ms, its 1000 ms check, the write one wait after the hit, the second search's tick and
    check, the read-back 1000 ms after its hit, the test time): at most 50 ms;
  - the command line's processor time per second of test mode.

With --wine, the program is lumtor.exe under Wine (the Wine server started before the runs, the
simulators' COM names listed in the registry's SERIALCOMM): the times are also shown less Wine's
own start of a program, and the processor time adds the Wine server's.

Usage: bench/commission.py [build/lumtor [build/lumtor-sim]] [--rounds N] [--seconds N]
       bench/commission.py --wine build-windows/lumtor.exe build/lumtor-sim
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


WINE = "/usr/lib/wine/wine64"


class Runner:
    """How the program is started: as it is, or under Wine in a prefix of its own."""

    def __init__(self, program, prefix, wine):
        self.program, self.prefix, self.wine = program, prefix, wine
        self.environment = dict(os.environ)
        if wine:
            os.makedirs(prefix)
            self.environment.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                                    DISPLAY="")
            quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-p"], env=self.environment, check=True, **quiet)
            subprocess.run([WINE, "wineboot"], env=self.environment, stdin=subprocess.DEVNULL, timeout=120, **quiet)

    def command(self, *arguments):
        return ([WINE] if self.wine else []) + [self.program, *arguments, "--prefix", self.prefix, "--no-record"]

    def list_port(self, number):
        if self.wine:
            subprocess.run([WINE, "reg", "add", r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM", "/v", r"\Device\VCP%d" % number,
                            "/t", "REG_SZ", "/d", "COM%d" % number, "/f"], env=self.environment, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def server_seconds(self):
        """Processor seconds the Wine server has used so far (0 without Wine)."""
        if not self.wine:
            return 0.0
        pids = subprocess.run(["pgrep", "wineserver"], capture_output=True, text=True).stdout.split()
        total = 0.0
        for pid in pids:
            try:
                with open("/proc/%s/environ" % pid, "rb") as environ:
                    if ("WINEPREFIX=" + self.prefix).encode() not in environ.read().split(b"\0"):
                        continue
                with open("/proc/%s/stat" % pid) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
            except OSError:
                continue
        return total

    def start_seconds(self):
        """Wall seconds Wine takes to start a program and end it, with its server running."""
        if not self.wine:
            return 0.0
        times = []
        for _ in range(5):
            started = time.monotonic()
            subprocess.run([WINE, self.program, "--version"], env=self.environment, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            times.append(time.monotonic() - started)
        return statistics.median(times)

    def stop(self):
        if self.wine:
            subprocess.run(["wineserver", "-k"], env=self.environment)


def start_simulators(simulator, prefix, numbers, runner):
    processes = []
    for number in numbers:
        processes.append(subprocess.Popen([simulator, "--prefix", prefix, "--com", str(number), "--online", "all"],
                                          stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL))
        link = os.path.join(prefix, "dosdevices", "com%d" % number)
        while not os.path.islink(link):
            time.sleep(0.01)
        runner.list_port(number)
    return processes


def run(runner, *arguments):
    """Wall seconds of one run, which must pass."""
    started = time.monotonic()
    process = subprocess.Popen(runner.command(*arguments), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=runner.environment)
    out, err = process.communicate()
    wall = time.monotonic() - started
    if process.returncode != 0:
        raise SystemExit("%s failed (%d): %s%s" % (" ".join(arguments), process.returncode, out, err))
    return wall


def processor_seconds(runner, *arguments):
    started = time.monotonic()
    server_before = runner.server_seconds()
    process = subprocess.Popen(runner.command(*arguments), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=runner.environment)
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s failed" % " ".join(arguments))
    own = usage.ru_utime + usage.ru_stime
    return own, runner.server_seconds() - server_before, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", nargs="?", default="build/lumtor")
    parser.add_argument("simulator", nargs="?", default="build/lumtor-sim")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=5, help="test mode's time in commission")
    parser.add_argument("--wine", action="store_true", help="the program is lumtor.exe, run under Wine")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="lumtor-bench-")
    prefix = os.path.join(work, "prefix")
    runner = Runner(args.program, prefix, args.wine)
    # A new Wine prefix has COM1 already (the machine's first serial port).
    numbers = list(range(11, 15) if args.wine else range(1, 5))
    ports = ["COM%d" % number for number in numbers]
    simulators = start_simulators(args.simulator, prefix, numbers, runner)
    try:
        seconds = ["--seconds", str(args.seconds)]
        start = runner.start_seconds()
        finds = [run(runner, "find", "--port", ports[0]) for _ in range(args.rounds)]
        ones = [run(runner, "commission", "--port", ports[0], *seconds) for _ in range(args.rounds)]
        all_ports = [option for port in ports for option in ("--port", port)]
        fours = [run(runner, "commission", *all_ports, *seconds) for _ in range(args.rounds)]
        cpu, server_cpu, wall = processor_seconds(runner, "test", "--port", ports[0], "--seconds", "30")
    finally:
        for simulator in simulators:
            simulator.terminate()
            simulator.wait()
        runner.stop()
        shutil.rmtree(work)

    one, four = statistics.median(ones), statistics.median(fours)
    commission_waits = COMMISSION_WAITS_MS + 1000 * args.seconds
    print("commission, one switcher:     %7.3f s (median of %d)" % (one, args.rounds))
    print("commission, four at once:     %7.3f s" % four)
    print("four / one:                   %7.3f (goal at most 1.05)" % (four / one))
    find_above = statistics.median(finds) * 1000 - FIND_WAITS_MS
    commission_above = one * 1000 - commission_waits
    print("find above its waits:         %7.0f ms (%d ms of waits; goal within 50 ms)" % (find_above, FIND_WAITS_MS))
    print("commission above its waits:   %7.0f ms (%d ms of waits; goal within 50 ms)" %
          (commission_above, commission_waits))
    if args.wine:
        print("Wine's start of a program:    %7.0f ms (lumtor.exe --version, server running)" % (start * 1000))
        print("find above its waits:         %7.0f ms, less Wine's start" % (find_above - start * 1000))
        print("commission above its waits:   %7.0f ms, less Wine's start" % (commission_above - start * 1000))
    print("processor time in test mode:  %7.1f ms per second (%.2f s over %.1f s of `test --seconds 30`)" %
          (cpu / wall * 1000, cpu, wall))
    if args.wine:
        print("  and the Wine server's:      %7.1f ms per second (%.2f s)" % (server_cpu / wall * 1000, server_cpu))


if __name__ == "__main__":
    main()
