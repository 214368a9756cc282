#!/usr/bin/env python3
"""The far side of a serial line for a Windows program under Wine: a pseudo-terminal linked as
COM`n` in the Wine prefix's dosdevices, steered over a local TCP connection, while COMMAND runs.
The program finds the control port in LUMTOR_FAR_LINE ("127.0.0.1:PORT").

Usage: far_line.py [--prefix PREFIX] --com N -- COMMAND...   (PREFIX: $WINEPREFIX by default)

Commands, one a line, each answered with one line:
  send HEX   the far side sends these bytes               -> ok
  received   what it received since the last time, in hex -> HEX (maybe empty)
  speed      the line's speed as the far side sees it     -> bit/s
  hangup     the far side closes; the name stays          -> ok
  unplug     the far side closes and the name goes        -> ok
  plug       a fresh far side under the same name         -> ok
  serve      ser2net serves the far side's line as an RFC 2217 port on 127.0.0.1 -> the TCP port;
             from then on hangup and unplug stop the server, and plug starts it again on the
             same port in front of the fresh far side
"""
import argparse
import os
import pty
import shutil
import socket
import subprocess
import sys
import tempfile
import termios
import threading
import time

SPEEDS = {getattr(termios, "B%d" % speed): speed for speed in
          (50, 75, 110, 134, 150, 200, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400,
           460800, 921600)}


def free_local_port():
    with socket.create_server(("127.0.0.1", 0)) as probe:
        return probe.getsockname()[1]


def listening(port):
    """Without connecting, which ser2net would take for a client: the kernel's table of sockets."""
    needle = ":%04X " % port
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as lines:
            for line in lines:
                fields = line.split()
                if len(fields) > 3 and (fields[1] + " ").endswith(needle) and fields[3] == "0A":
                    return True
    return False


class Ser2net:
    """Debian's ser2net (in /usr/sbin, off an ordinary user's PATH) serving one line."""

    def __init__(self, device, port):
        self.folder = tempfile.mkdtemp(prefix="lumtor-ser2net-")
        config = os.path.join(self.folder, "ser2net.yaml")
        with open(config, "w") as out:
            out.write("connection: &line\n  accepter: telnet(rfc2217),tcp,127.0.0.1,%d\n"
                      "  connector: serialdev,%s,115200n81,local\n" % (port, device))
        program = shutil.which("ser2net", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
        self.process = subprocess.Popen([program, "-n", "-u", "-c", config, "-P", os.path.join(self.folder, "pid")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 5
        while not listening(port):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.stop()
                raise RuntimeError("ser2net does not listen on %d" % port)
            time.sleep(0.02)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(5)
        shutil.rmtree(self.folder, ignore_errors=True)


# The harness of one test may still be going while the next one links the name.
LINKING = threading.Lock()


class FarLine:
    def __init__(self, link):
        self.link = link
        self.master = None
        self.server = None
        self.served_port = 0
        self.plug()

    def plug(self):
        self.close()
        self.master, slave = pty.openpty()
        self.name = os.ttyname(slave)
        os.close(slave)
        os.set_blocking(self.master, False)
        with LINKING:
            if os.path.lexists(self.link):
                os.remove(self.link)
            os.symlink(self.name, self.link)

    def stop_serving(self):
        if self.server is not None:
            self.server.stop()
            self.server = None

    def close(self):
        self.stop_serving()
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def unlink(self):
        """Removes the name, unless a newer far side has taken it."""
        with LINKING:
            if os.path.islink(self.link) and os.readlink(self.link) == self.name:
                os.remove(self.link)

    def answer(self, line):
        word, _, rest = line.partition(" ")
        if word == "send":
            data = bytes.fromhex(rest)
            while data:
                data = data[os.write(self.master, data):]
            return "ok"
        if word == "received":
            got = b""
            while True:
                try:
                    chunk = os.read(self.master, 65536)
                except (BlockingIOError, OSError):
                    break
                if not chunk:
                    break
                got += chunk
            return got.hex()
        if word == "speed":
            return str(SPEEDS.get(termios.tcgetattr(self.master)[5], 0))
        if word == "serve":
            self.served_port = free_local_port()
            self.server = Ser2net(self.name, self.served_port)
            return str(self.served_port)
        if word in ("hangup", "unplug") and self.served_port:
            self.stop_serving()
            return "ok"
        if word == "hangup":
            self.close()
            return "ok"
        if word == "unplug":
            self.close()
            self.unlink()
            return "ok"
        if word == "plug":
            self.stop_serving()
            self.plug()
            if self.served_port:
                self.server = Ser2net(self.name, self.served_port)
            return "ok"
        return "unknown command " + word


def steer(connection, link):
    line = FarLine(link)  # each connection is one harness: a fresh far side
    with connection, connection.makefile("rw", newline="\n") as stream:
        for request in stream:
            stream.write(line.answer(request.strip()) + "\n")
            stream.flush()
    line.close()
    line.unlink()


def serve(listener, link):
    # A test may make its next harness before the last one has gone.
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=steer, args=(connection, link), daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", default=os.environ.get("WINEPREFIX"))
    parser.add_argument("--com", type=int, required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    folder = os.path.join(args.prefix, "dosdevices")
    os.makedirs(folder, exist_ok=True)
    listener = socket.create_server(("127.0.0.1", 0))
    threading.Thread(target=serve, args=(listener, os.path.join(folder, "com%d" % args.com)), daemon=True).start()
    environment = dict(os.environ, LUMTOR_FAR_LINE="127.0.0.1:%d" % listener.getsockname()[1])
    sys.exit(subprocess.run(command, env=environment).returncode)


if __name__ == "__main__":
    main()
