"""Debian's ser2net as the command line's tests run it: one connection on 127.0.0.1 serving a
device (lumtor-sim's pseudo-terminal) at a fixed speed, as an RFC 2217 port or a plain TCP one."""
import os
import shutil
import socket
import subprocess
import tempfile
import time


def program():
    """ser2net, in the PATH or in the system's folders an ordinary user's PATH leaves out; None
    when it is not installed."""
    return shutil.which("ser2net") or shutil.which("ser2net", path="/usr/sbin:/sbin:/usr/local/sbin")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Ser2net:
    def __init__(self, device, accepter="tcp", line="57600n81", patience=20):
        self.port = free_port()
        self.address = "rfc2217://127.0.0.1:%d" % self.port
        self.folder = tempfile.mkdtemp(prefix="lumtor-ser2net-")
        config = os.path.join(self.folder, "ser2net.yaml")
        with open(config, "w") as text:
            text.write("connection: &switcher\n  accepter: %s,127.0.0.1,%d\n  connector: serialdev,%s,%s,local\n" %
                       (accepter, self.port, device, line))
        self.process = subprocess.Popen([program(), "-n", "-u", "-c", config, "-P", os.path.join(self.folder, "pid")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + patience
        while not self.listening():
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.stop()
                raise AssertionError("ser2net never listened on %d" % self.port)
            time.sleep(0.02)

    def listening(self):
        # Without connecting, which ser2net would take for a client: the kernel's table of sockets.
        with open("/proc/net/tcp") as table:
            return any(line.split()[1].endswith(":%04X" % self.port) and line.split()[3] == "0A"
                       for line in list(table)[1:])

    def stop(self):
        self.process.terminate()
        self.process.wait(20)
        shutil.rmtree(self.folder, ignore_errors=True)


class SilentServer:
    """Accepts connections (the kernel does, into its queue) and never says a word."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0), backlog=8)
        self.address = "rfc2217://127.0.0.1:%d" % self.listener.getsockname()[1]

    def stop(self):
        self.listener.close()
