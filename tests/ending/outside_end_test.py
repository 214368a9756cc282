#!/usr/bin/env python3
"""The real program ended from outside during test mode, against lumtor-sim on a pseudo-terminal,
under a private Xvfb: by SIGTERM, SIGHUP and SIGINT, and by the display going away. Each way out
must leave what closing the window leaves: the program gone within a second, its session record
complete (zcat -t passes, its last event the port's close), the COM port database reset (the
settings ask for it and no CSerial.ini is installed) and the port free for the next opener. A
database that cannot be written is told on standard error, with no box, and the end goes on.

Usage: outside_end_test.py PROGRAM SIMULATOR
"""
import fcntl
import gzip
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

PATIENCE = 20  # seconds; only a broken program makes a step wait this long
TIOCGEXCL = 0x80045440  # whether a terminal is in exclusive mode (linux/tty.h)
SETTINGS = b"[Configuracao]\r\nAutoGravar=1\r\nAutoModoTeste=1\r\nLimpaLista=1\r\n"


class Failure(Exception):
    pass


def wait_for(what, probe, seconds=PATIENCE):
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.05)


def record_so_far(folder):
    """The text of the one record in `folder` as far as it has been written, and its path."""
    names = [n for n in os.listdir(folder) if n.endswith(".log.gz")] if os.path.isdir(folder) else []
    if len(names) != 1:
        return "", None
    path = os.path.join(folder, names[0])
    with open(path, "rb") as f:
        data = f.read()
    return zlib.decompressobj(16 + zlib.MAX_WBITS).decompress(data).decode("utf-8", "replace"), path


def start_display(work):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        raise Failure("Xvfb did not start")
    return server, ":" + number


def one_way_out(program, simulator, work, way, com_db_blocked):
    prefix = os.path.join(work, "prefix")
    state = os.path.join(work, "state")
    os.makedirs(os.path.join(prefix, "drive_c"))
    com_db = os.path.join(prefix, "ComDB")
    if com_db_blocked:
        os.makedirs(com_db)  # a folder where the file must go: writing the database fails
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    server, display = start_display(work)
    sim = lumtor = None
    try:
        sim = subprocess.Popen([simulator, "--prefix", prefix, "--com", "7", "--online", "0,1,3"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        link = os.path.join(prefix, "dosdevices", "com7")
        wait_for("the simulator's link", lambda: os.path.exists(link))
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", WINEPREFIX=prefix, HOME=work,
                   XDG_STATE_HOME=state, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=runtime)
        lumtor = subprocess.Popen([program, "--port", "COM7"], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT)
        xdotool = dict(os.environ, DISPLAY=display)
        wait_for("the window", lambda: subprocess.run(["xdotool", "search", "--name", "Lumtor V"], env=xdotool,
                                                      capture_output=True).stdout.strip())
        # "Iniciar" by its key: the search, the automatic write and read-back, then test mode.
        records = os.path.join(state, "Lumtor")
        def test_mode_runs():
            subprocess.run(["xdotool", "key", "alt+i"], env=xdotool, capture_output=True)
            return "state test-mode-started" in record_so_far(records)[0]
        wait_for("test mode", test_mode_runs, seconds=40)
        time.sleep(0.5)  # a few polls

        asked = time.monotonic()
        if way == "display":
            server.kill()
        else:
            lumtor.send_signal(way)
        status = lumtor.wait(timeout=PATIENCE)
        took = time.monotonic() - asked
        said = lumtor.stdout.read().decode("utf-8", "replace")

        expected_status = 1 if way == "display" else 128 + way
        if status != expected_status:
            raise Failure("exit status %d, not %d; it said:\n%s" % (status, expected_status, said))
        if took > 1.0:
            raise Failure("it took %.2f s to end" % took)
        text, path = record_so_far(records)
        checked = subprocess.run(["zcat", "-t", path], capture_output=True, text=True)
        if checked.returncode != 0 or checked.stderr:
            raise Failure("zcat -t on the record: " + checked.stderr)
        with gzip.open(path, "rt", encoding="utf-8") as whole:
            last = whole.read().splitlines()[-1]
        if not last.endswith(" close COM7"):
            raise Failure("the record ends with %r, not the port's close" % last)
        if com_db_blocked:
            # The failure is told where nobody has to answer it, and the end goes on.
            if "lumtor: Failed to set data for 'ComDB'" not in said:
                raise Failure("the database's failure was not told:\n" + said)
        elif not os.path.isfile(com_db) or os.path.getsize(com_db) != 32:
            raise Failure("the COM port database was not reset")
        port = os.open(os.path.realpath(link), os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            exclusive = struct.unpack("i", fcntl.ioctl(port, TIOCGEXCL, struct.pack("i", 0)))[0]
        finally:
            os.close(port)
        if exclusive:
            raise Failure("the port was left in exclusive mode")
        # What would have gone into a box (an error of the close) goes to standard error.
        if not com_db_blocked and "lumtor: " in said:
            raise Failure("the close reported an error:\n" + said)
        return took
    finally:
        for process in (lumtor, sim, server):
            if process and process.poll() is None:
                process.kill()
                process.wait()


def main():
    program, simulator = sys.argv[1], sys.argv[2]
    missing = [tool for tool in ("Xvfb", "xdotool", "zcat") if not shutil.which(tool)]
    if missing:
        print("needs " + ", ".join(missing))
        return 1
    failures = 0
    for way, name, com_db_blocked in ((signal.SIGTERM, "SIGTERM", False), (signal.SIGHUP, "SIGHUP", False),
                                      (signal.SIGINT, "SIGINT", False), ("display", "the display going away", False),
                                      (signal.SIGTERM, "SIGTERM, the COM port database not writable", True)):
        with tempfile.TemporaryDirectory(prefix="lumtor-end-") as work:
            # The settings file lives beside the program when that folder is writable: a copy of
            # the program gets a folder of its own.
            exe = os.path.join(work, "exe")
            os.makedirs(exe)
            shutil.copy(program, exe)
            with open(os.path.join(exe, "Lumtor.ini"), "wb") as settings:
                settings.write(SETTINGS)
            try:
                took = one_way_out(os.path.join(exe, os.path.basename(program)), simulator, work, way, com_db_blocked)
                print("ok   %s: ended in %.3f s" % (name, took))
            except (Failure, subprocess.TimeoutExpired) as failure:
                failures += 1
                print("FAIL %s: %s" % (name, failure))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
