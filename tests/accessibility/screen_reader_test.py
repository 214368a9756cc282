#!/usr/bin/env python3
"""Drives the real program as a screen reader does: over AT-SPI, under a private Xvfb, D-Bus
session and accessibility bus, against lumtor-sim on a pseudo-terminal.

It finds the controls by their accessible names, sets the port through the accessibility
interface, starts the search, reads the log and the grid, presses "Gravar" and checks what went
over the line. Every process it starts carries a marker in its environment, and every process
with that marker is ended when the test ends, whatever happened.

Usage: screen_reader_test.py PROGRAM SIMULATOR
"""
import os
import pty
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import uuid

MARKER = "LUMTOR_SCREEN_READER_TEST"
PATIENCE = 30  # seconds; only a broken program or bus makes a step wait this long
BUDGET = 80  # seconds for the whole run, well inside the test runner's limit, so cleanup always runs
DEADLINE = time.monotonic() + BUDGET


class Failure(Exception):
    pass


def wait_for(what, probe, seconds=PATIENCE):
    """Polls `probe` until it gives a true value, which is returned; fails after `seconds`."""
    deadline = min(time.monotonic() + seconds, DEADLINE)
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.1)


class Processes:
    """Starts processes marked as this run's, and ends all of them, their children included."""

    def __init__(self):
        self.mark = str(uuid.uuid4())
        self.env = dict(os.environ, **{MARKER: self.mark})
        self.started = []

    def start(self, args, extra_env=None, **options):
        env = dict(self.env, **(extra_env or {}))
        process = subprocess.Popen(args, env=env, start_new_session=True, **options)
        self.started.append(process)
        return process

    def marked(self):
        """Every process whose environment carries this run's marker (bus services included)."""
        needle = ("%s=%s" % (MARKER, self.mark)).encode()
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as environ:
                    if needle in environ.read().split(b"\0"):
                        pids.append(int(entry))
            except OSError:
                pass
        return pids

    def end_all(self):
        for signal_number in (signal.SIGTERM, signal.SIGKILL):
            for pid in self.marked():
                try:
                    os.kill(pid, signal_number)
                except OSError:
                    pass
            for process in self.started:
                try:
                    process.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    pass
            if not self.marked():
                break
        leftover = self.marked()
        if leftover:
            print("processes left running: %s" % leftover, file=sys.stderr)


def read_line_from(fd):
    text = b""
    while not text.endswith(b"\n"):
        chunk = os.read(fd, 256)
        if not chunk:
            break
        text += chunk
    os.close(fd)
    return text.decode().strip()


def start_display(processes):
    read_end, write_end = os.pipe()
    processes.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                    pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = read_line_from(read_end)
    if not number:
        raise Failure("Xvfb did not start")
    processes.env["DISPLAY"] = ":" + number


def start_session_bus(processes):
    read_end, write_end = os.pipe()
    processes.start(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
                    pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    address = read_line_from(read_end)
    if not address:
        raise Failure("the D-Bus session bus did not start")
    processes.env["DBUS_SESSION_BUS_ADDRESS"] = address


class Simulator:
    """lumtor-sim with --trace: collects every command the switcher reads."""

    def __init__(self, processes, path, prefix, com):
        self.process = processes.start([path, "--prefix", prefix, "--com", str(com), "--baud", "57600",
                                        "--online", "0,3", "--trace"],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.decode(errors="replace").rstrip("\n"))

    def commands(self):
        return [line[2:] for line in list(self.lines) if line.startswith("< ")]

    def output(self):
        return "\n".join(self.lines)


class Screen:
    """The program as AT-SPI shows it."""

    def __init__(self, pyatspi):
        self.pyatspi = pyatspi
        self.application = wait_for("the program on the accessibility bus", self._find_application)

    def _find_application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.name == "Lumtor" and application.childCount > 0:
                return application
        return None

    def showing(self, accessible):
        return accessible.getState().contains(self.pyatspi.STATE_SHOWING)

    def find_all(self, predicate):
        return self.pyatspi.utils.findAllDescendants(self.application, predicate)

    def control(self, name, role, on_view=True):
        """The one control with that accessible name and role (on view, unless told otherwise)."""
        def probe():
            found = self.find_all(lambda a: a.name == name and a.getRole() == role and (self.showing(a) or not on_view))
            return found[0] if len(found) == 1 else None
        return wait_for("a control named %r" % name, probe)

    def press(self, name):
        button = self.control(name, self.pyatspi.ROLE_PUSH_BUTTON)
        actions = button.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        actions.doAction(names.index("Press"))

    def text_of(self, accessible):
        text = accessible.queryText()
        return text.getText(0, text.characterCount)

    def names(self):
        return [a.name for a in self.find_all(lambda a: True)]


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(program, simulator_path):
    work = tempfile.mkdtemp(prefix="lumtor-a11y-")
    processes = Processes()
    other_master = None
    try:
        prefix = os.path.join(work, "prefix")
        os.makedirs(os.path.join(prefix, "dosdevices"))
        # A second serial port, COM1, listed before the switcher's COM7 and so chosen at start.
        other_master, other_slave = pty.openpty()
        os.symlink(os.ttyname(other_slave), os.path.join(prefix, "dosdevices", "com1"))
        # The program's own folder holds its settings: test mode starts after the read-back.
        exe = os.path.join(work, "exe")
        os.makedirs(exe)
        shutil.copy2(program, os.path.join(exe, "lumtor"))
        with open(os.path.join(exe, "Lumtor.ini"), "w", newline="") as settings:
            settings.write("[Configuracao]\r\nAutoModoTeste=1\r\n")

        processes.env.update({"WINEPREFIX": prefix, "HOME": work, "XDG_RUNTIME_DIR": work})
        for name in ("QT_QPA_PLATFORM", "SESSION_MANAGER", "XDG_SESSION_TYPE"):
            processes.env.pop(name, None)
        start_display(processes)
        start_session_bus(processes)
        simulator = Simulator(processes, simulator_path, prefix, 7)
        wait_for("the simulator's link", lambda: os.path.exists(os.path.join(prefix, "dosdevices", "com7")))

        processes.start([os.path.join(exe, "lumtor")], {"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"},
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        # This process is the screen reader: it talks to the same buses.
        os.environ.update({key: processes.env[key] for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        import pyatspi
        screen = Screen(pyatspi)

        # No control is announced by its internal name.
        internal = {"edPorta", "edTM", "edMsg", "cbSTBAUD", "cbSTVEL485", "cbESC", "mmComunicacao", "mmLog",
                    "sgMonitor", "lbBytes", "lbListaCOM", "pcPaginas"}
        spoken = set(screen.names())
        check(not (spoken & internal), "announced by internal names: %s" % sorted(spoken & internal))

        port = screen.control("Porta", pyatspi.ROLE_TEXT)
        check(screen.text_of(port) == "COM1", "the port field starts with %r" % screen.text_of(port))
        port.queryEditableText().setTextContents("com7")
        wait_for("the port field to show com7", lambda: screen.text_of(port) == "com7")

        screen.press("Iniciar")
        status = wait_for("the switcher to be found on COM7 at 57600",
                          lambda: [a for a in screen.find_all(lambda a: a.name.startswith("Conectado ["))])
        check(status[0].name == "Conectado [COM7 : 57.600]", "status: %r" % status[0].name)
        log = screen.control("Registro", pyatspi.ROLE_TEXT)
        check("Comutadora Morvane" in screen.text_of(log), "log after the search: %r" % screen.text_of(log))
        check("V" in simulator.commands(), "commands before the write: %s" % simulator.commands())

        # The hit shows page "Configuração"; the empty boxes make "Gravar" write the defaults.
        screen.press("Gravar")
        wait_for("the write of the defaults on the line",
                 lambda: any(c.startswith("XYZB1D1E0F") for c in simulator.commands()))
        baud = screen.control("Baud", pyatspi.ROLE_TEXT, on_view=False)
        wait_for("the read-back to fill Baud", lambda: screen.text_of(baud) == "115200")

        # Test mode starts after the read-back: terminals 00 and 03 are on line.
        grid = screen.control("Monitor", pyatspi.ROLE_TABLE).queryTable()

        def cell(row, column):
            accessible = grid.getAccessibleAt(row, column)
            return accessible.name if accessible is not None else None

        wait_for("test mode to show 00 and 03 on line",
                 lambda: cell(1, 1) == "ON" and cell(4, 1) == "ON" and cell(2, 1) == "OFF")
        check([cell(row, 0) for row in (1, 4, 11)] == ["00", "03", "10"],
              "grid addresses: %s" % [cell(row, 0) for row in (1, 4, 11)])
        status = screen.find_all(lambda a: a.name.startswith("Conectado ["))
        check([a.name for a in status] == ["Conectado [COM7 : 115.200]"], "status after the write: %s" %
              [a.name for a in status])
        print("switcher read: %s" % simulator.commands()[:12])
    except Failure as failure:
        out = simulator.output() if "simulator" in locals() else ""
        print("FAILED: %s\nsimulator said:\n%s" % (failure, out), file=sys.stderr)
        return 1
    finally:
        processes.end_all()
        if other_master is not None:
            os.close(other_master)
            os.close(other_slave)
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


def stop(signal_number, _frame):
    raise Failure("stopped by signal %d" % signal_number)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signal_number, stop)
    sys.exit(run(sys.argv[1], sys.argv[2]))
