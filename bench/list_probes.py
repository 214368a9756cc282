#!/usr/bin/env python3
"""Times `lumtor list`, which looks at every port before it answers whether it can be opened now,
with N declared network ports whose servers never answer a connect (their queue of connections
full: each probe waits out its second). The probes run together, so the list should take about
one second whatever N is; one after the other they would take N seconds.

Usage: bench/list_probes.py [build/lumtor]
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time


class DeafServer:
    """A listening socket whose queue is full and never taken: a further connect gets no answer."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(0)
        self.port = self.listener.getsockname()[1]
        self.fillers = []
        for _ in range(2):
            filler = socket.socket()
            filler.setblocking(False)
            filler.connect_ex(("127.0.0.1", self.port))
            self.fillers.append(filler)
        time.sleep(0.05)

    def close(self):
        for filler in self.fillers:
            filler.close()
        self.listener.close()


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/lumtor"
    work = tempfile.mkdtemp(prefix="lumtor-bench-list-")
    try:
        print("declared ports  list took (s)")
        for count in (1, 4, 8, 16):
            servers = [DeafServer() for _ in range(count)]
            folder = os.path.join(work, "exe%d" % count)
            os.makedirs(folder)
            copy = os.path.join(folder, "lumtor")
            shutil.copy(program, copy)
            with open(os.path.join(folder, "Lumtor.ini"), "w") as settings:
                settings.write("[PortasRede]\r\n" + "".join("COM%d=rfc2217://127.0.0.1:%d\r\n" % (20 + i, s.port)
                                                           for i, s in enumerate(servers)))
            started = time.monotonic()
            listed = subprocess.run([copy, "list", "--json", "--prefix", os.path.join(work, "prefix")],
                                    capture_output=True, text=True, env=dict(os.environ, HOME=work))
            took = time.monotonic() - started
            if listed.returncode != 0 or listed.stdout.count('"openable":false') < count:
                sys.exit("lumtor list failed: %s" % listed.stderr)
            print("%14d  %13.2f" % (count, took))
            for server in servers:
                server.close()
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
