#!/usr/bin/python3
"""The Win32 window under Wine beside the Qt window on Linux, on the same machine.

For each program, under an X server of its own: the time from its start to its main window shown
(median of --rounds starts; Wine's server and prefix are up before the clock starts, as on a
Windows machine that has booted), then the processor time it takes on the "Comunicação" page while
a pseudo-terminal streams switcher traffic at 230400 bit/s into it for --seconds (for Wine, the
program's and its wineserver's), and the bytes it left unread.

  win32_window.py [--windows-build build-windows] [--linux-build build] [--rounds 5] [--seconds 20]

Needs xvfb and xdotool. Never run by the tests.
"""
import argparse, os, pty, shutil, statistics, subprocess, sys, tempfile, time, tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_stream import RATE, TAB, click, cpu_seconds, end_process, own_display, stream_traffic, window_origin, xdo  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "win32_e2e"))
import window_under_wine_test  # noqa: E402

WINE = "/usr/lib/wine/wine64"
CAPTION = "Morvane Tecnologia - Lumtor V 3.1.0.0"


def shown_after(env, started):
    """Seconds from `started` until a window with the program's caption is visible."""
    deadline = started + 60
    while time.monotonic() < deadline:
        if xdo(env, "search", "--onlyvisible", "--name", CAPTION).split():
            return time.monotonic() - started
        time.sleep(0.01)
    raise RuntimeError("the window never showed")


class Side:
    """One program with its X server, its Windows side (a Wine prefix, or the folder the Linux
    program reads as one) and a pseudo-terminal linked as COM7."""

    def __init__(self, windows, exe, driver):
        self.windows, self.exe, self.driver = windows, exe, driver
        self.tmp = tempfile.mkdtemp(prefix="win32-window-bench-")
        self.xvfb, self.env = own_display(self.tmp)
        self.env["WINEDEBUG"] = "-all"
        self.env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        prefix = self.env["WINEPREFIX"]
        self.server = None
        if windows:
            self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
            subprocess.run([WINE, "wineboot"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=180)
            subprocess.run([WINE, "reg", "add", r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM", "/v", r"\Device\VCP7", "/t",
                            "REG_SZ", "/d", "COM7", "/f"], env=self.env, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        os.makedirs(os.path.join(prefix, "dosdevices"), exist_ok=True)
        os.symlink(os.ttyname(self.slave), os.path.join(prefix, "dosdevices", "com7"))
        self.folder = os.path.join(self.tmp, "bin")  # a copy, so its Lumtor.ini stays here
        os.makedirs(self.folder)
        shutil.copy(exe, self.folder)
        self.program = os.path.join(self.folder, os.path.basename(exe))

    def start(self):
        command = ([WINE] if self.windows else []) + [self.program, "--port", "COM7", "--no-record"]
        started = time.monotonic()
        proc = subprocess.Popen(command, env=self.env, cwd=self.tmp, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return proc, shown_after(self.env, started)

    def communication_page(self):
        if self.windows:
            window_under_wine_test.DRIVER = self.driver
            driver = window_under_wine_test.Window(self.env)
            driver.do("tab", "Comunicação")
            driver.until(lambda answer: answer and answer.startswith("Conectado"), "status", 1)
            return driver
        click(self.env, window_origin(self.env, "Lumtor"), TAB["comunicacao"])
        return None

    def cpu(self, proc):
        return cpu_seconds(proc.pid) + (cpu_seconds(self.server.pid) if self.server else 0.0)

    def stream(self, proc, seconds):
        """Writes at line speed for `seconds`; (processor seconds, bytes left unread)."""
        cpu0 = self.cpu(proc)
        unread = stream_traffic(self.master, seconds)
        time.sleep(1.0)
        return self.cpu(proc) - cpu0, unread

    def close(self):
        if self.server:
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.server.wait(30)
        end_process(self.xvfb)
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.tmp, ignore_errors=True)


def measure(name, side, rounds, seconds):
    starts = []
    try:
        for _ in range(rounds):
            proc, shown = side.start()
            starts.append(shown)
            end_process(proc)
            time.sleep(0.5)
        proc, _ = side.start()
        driver = side.communication_page()
        time.sleep(1.0)
        cpu, unread = side.stream(proc, seconds)
        if driver:
            driver.stop()
        end_process(proc)
    finally:
        side.close()
    print("%-22s start to window shown: median %.3f s (min %.3f, max %.3f, %d starts)" % (
        name, statistics.median(starts), min(starts), max(starts), len(starts)))
    print("%-22s communication page at %d bit/s for %d s: %.2f s of processor (%.1f %%), %d bytes unread" % (
        name, RATE * 10, seconds, cpu, 100.0 * cpu / seconds, unread))
    return statistics.median(starts), cpu


def main():
    root = os.path.join(HERE, "..")
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--windows-build", default=os.path.join(root, "build-windows"))
    parser.add_argument("--linux-build", default=os.path.join(root, "build"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=20)
    args = parser.parse_args()
    driver = os.path.join(args.windows_build, "window_driver.exe")
    win_start, win_cpu = measure("Win32 window (Wine)", Side(True, os.path.join(args.windows_build, "lumtor.exe"),
                                                              driver), args.rounds, args.seconds)
    qt_start, qt_cpu = measure("Qt window (Linux)", Side(False, os.path.join(args.linux_build, "lumtor"), driver),
                               args.rounds, args.seconds)
    print("Win32 / Qt: start %.2f x, processor on the communication page %.2f x" % (
        win_start / qt_start, win_cpu / qt_cpu if qt_cpu > 0 else float("inf")))


if __name__ == "__main__":
    main()
