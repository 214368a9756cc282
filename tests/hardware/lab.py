#!/usr/bin/env python3
"""Boots Debian's kernel under QEMU on the host's own tree and runs one command in it, against
the kernel's real serial drivers: FTDI adapters on an emulated xHCI bus (ftdi_sio), each wired to a
lumtor-sim on a host pseudo-terminal (some of them left out until the guest plugs them in), and a
PCI 16550 (8250). Prints what the command prints and
ends with its exit code; a guest that does not come up ends with 2.

While the command runs, the guest reaches the host on /dev/virtio-ports/lab.control, one line
per request, one line back ("ok ..." or "error ..."):
  pull N          the adapter N (from 1) is pulled out (returns once QEMU has let it go)
  plug N          it is plugged in again
  sim N OPTION... its switcher is started again with these lumtor-sim options (a pull and a plug)
"""
import argparse
import json
import os
import select
import shlex
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


class Qmp:
    """QEMU's machine protocol: one command at a time, events kept until asked for."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.connect(path)
        self.buffer = b""
        self.events = []
        self.read()  # the greeting
        self.command("qmp_capabilities")

    def read(self, timeout=30):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.sock], [], [], left)[0]:
                raise TimeoutError("QMP said nothing")
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("QMP closed")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def command(self, name, **arguments):
        self.sock.sendall(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        while True:
            message = self.read()
            if "event" in message:
                self.events.append(message)
            elif "error" in message:
                raise RuntimeError(f"{name}: {message['error'].get('desc')}")
            else:
                return message.get("return")

    def wait_event(self, name, device, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            for event in self.events:
                if event["event"] == name and event.get("data", {}).get("device") == device:
                    self.events.remove(event)
                    return
            self.events.append(self.read(max(0.01, deadline - time.monotonic())))


class Switcher:
    """One lumtor-sim on a pseudo-terminal of its own; QEMU opens the terminal's slave."""

    def __init__(self, sim, folder, number, options):
        self.prefix = os.path.join(folder, f"prefix{number}")
        self.log = open(os.path.join(folder, f"sim{number}.log"), "ab")
        # Its prompt stays open on a pipe: the end of its input would only end the prompt.
        self.process = subprocess.Popen([sim, "--prefix", self.prefix, "--com", "20", *options],
                                        stdin=subprocess.PIPE, stdout=self.log, stderr=subprocess.STDOUT)
        link = os.path.join(self.prefix, "dosdevices", "com20")
        deadline = time.monotonic() + 10
        while not os.path.islink(link):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"lumtor-sim {' '.join(options)} did not start (see {self.log.name})")
            time.sleep(0.01)
        self.terminal = os.readlink(link)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


class Lab:
    def __init__(self, args, folder):
        self.args = args
        self.folder = folder
        self.switchers = {}
        self.plugged = set()

    def adapter_device(self, n):
        return {"driver": "usb-serial", "id": f"usb{n}", "chardev": f"line{n}", "serial": f"LAB{n:04d}"}

    def qemu_command(self, cache, share):
        kernel_line = ("console=ttyS0 quiet loglevel=3 panic=-1 8250.nr_uarts=5 "
                       f"labguest={os.path.join(HERE, 'guest.sh')}")
        command = [
            "qemu-system-x86_64", "-machine", "q35", "-accel", "tcg,thread=multi", "-smp", "4", "-m", "3072",
            "-nodefaults", "-display", "none", "-no-reboot", "-serial", "stdio",
            "-kernel", os.path.join(cache, "vmlinuz"), "-initrd", os.path.join(cache, "initrd.gz"),
            "-append", kernel_line,
            "-fsdev", "local,id=root,path=/,security_model=none,readonly=on,multidevs=remap",
            "-device", "virtio-9p-pci,fsdev=root,mount_tag=hostroot",
            "-fsdev", f"local,id=share,path={share},security_model=none,multidevs=remap",
            "-device", "virtio-9p-pci,fsdev=share,mount_tag=labshare",
            "-qmp", f"unix:{self.folder}/qmp.sock,server=on,wait=off",
            "-device", "virtio-serial-pci",
            "-chardev", f"socket,id=control,path={self.folder}/control.sock,server=on,wait=off",
            "-device", "virtserialport,chardev=control,name=lab.control",
            "-device", "qemu-xhci,id=xhci",
            # A real 16550 on the PCI bus, besides the four legacy ports (only ttyS0 answers there).
            "-chardev", "null,id=uart", "-device", "pci-serial,chardev=uart",
        ]
        for n, switcher in self.switchers.items():
            command += ["-chardev", f"serial,id=line{n},path={switcher.terminal}"]
            # The adapters past --adapters wait with their switchers to be plugged in.
            if n <= self.args.adapters:
                device = self.adapter_device(n)
                command += ["-device", ",".join([device["driver"]] + [f"{k}={v}" for k, v in device.items() if k != "driver"])]
                self.plugged.add(n)
        return command

    def pull(self, n):
        if n not in self.plugged:
            return
        self.qmp.command("device_del", id=f"usb{n}")
        self.qmp.wait_event("DEVICE_DELETED", f"usb{n}")
        self.plugged.discard(n)

    def plug(self, n):
        if n in self.plugged:
            return
        self.qmp.command("device_add", **self.adapter_device(n))
        self.plugged.add(n)

    def restart_switcher(self, n, options):
        self.pull(n)
        self.qmp.command("chardev-remove", id=f"line{n}")
        self.switchers[n].stop()
        self.switchers[n] = Switcher(self.args.sim, self.folder, n, options)
        self.qmp.command("chardev-add", id=f"line{n}",
                         backend={"type": "serial", "data": {"device": self.switchers[n].terminal}})
        self.plug(n)

    def answer(self, line):
        words = shlex.split(line)
        if not words:
            return "error empty request"
        what, rest = words[0], words[1:]
        try:
            n = int(rest[0]) if rest else 0
            if n not in self.switchers:
                return f"error no adapter {n}"
            if what == "pull":
                self.pull(n)
            elif what == "plug":
                self.plug(n)
            elif what == "sim":
                self.restart_switcher(n, rest[1:])
            else:
                return f"error unknown request {what}"
        except Exception as error:  # the guest hears of it and fails its check
            return f"error {error}"
        return "ok"


def wait_for(path, process, timeout=20):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        if process.poll() is not None or time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--adapters", type=int, default=1, help="FTDI adapters plugged in at start (default 1)")
    parser.add_argument("--unplugged", type=int, default=0,
                        help="FTDI adapters after those, with their switchers, left for a 'plug' (default 0)")
    parser.add_argument("--sim", default=os.path.join(ROOT, "build", "lumtor-sim"), help="the lumtor-sim to run")
    parser.add_argument("--cache", default=os.path.join(ROOT, "build", "hardware-lab"),
                        help="where the kernel and initramfs are kept (made once)")
    parser.add_argument("--timeout", type=int, default=600, help="seconds the guest may run (default 600)")
    parser.add_argument("command", nargs=argparse.REMAINDER, help="the command to run in the guest")
    args = parser.parse_args()
    if args.command and args.command[0] == "--":
        args.command = args.command[1:]
    if not args.command:
        parser.error("no command")

    cache = subprocess.run(["bash", os.path.join(HERE, "prepare.sh"), args.cache], check=True,
                           stdout=subprocess.PIPE, text=True).stdout.strip().splitlines()[-1]
    with tempfile.TemporaryDirectory(prefix="lumtor-lab.") as folder:
        share = os.path.join(folder, "share")
        os.mkdir(share)
        with open(os.path.join(share, "command"), "w") as script:
            script.write(f"cd {shlex.quote(os.getcwd())}\n{shlex.join(args.command)}\n")
        lab = Lab(args, folder)
        try:
            for n in range(1, args.adapters + args.unplugged + 1):
                lab.switchers[n] = Switcher(args.sim, folder, n, [])
            return run(lab, cache, share, args.timeout)
        finally:
            for switcher in lab.switchers.values():
                switcher.stop()


def run(lab, cache, share, timeout):
    started = time.monotonic()
    qemu = subprocess.Popen(lab.qemu_command(cache, share), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    try:
        for name in ("qmp.sock", "control.sock"):
            if not wait_for(os.path.join(lab.folder, name), qemu):
                print("lab: QEMU did not start:", qemu.stdout.read().decode(errors="replace"), file=sys.stderr)
                return 2
        lab.qmp = Qmp(os.path.join(lab.folder, "qmp.sock"))
        control = socket.socket(socket.AF_UNIX)
        control.connect(os.path.join(lab.folder, "control.sock"))
        requests = b""
        console = os.fdopen(qemu.stdout.fileno(), "rb", buffering=0, closefd=False)
        while qemu.poll() is None:
            if time.monotonic() - started > timeout:
                print(f"lab: the guest ran past {timeout} s and was stopped", file=sys.stderr)
                qemu.send_signal(signal.SIGTERM)
                break
            ready = select.select([console, control], [], [], 0.5)[0]
            if console in ready:
                chunk = console.read(65536)
                if chunk:
                    sys.stdout.buffer.write(chunk)
                    sys.stdout.flush()
            if control in ready:
                chunk = control.recv(4096)
                requests += chunk
                while b"\n" in requests:
                    line, requests = requests.split(b"\n", 1)
                    control.sendall(lab.answer(line.decode()).encode() + b"\n")
        rest = qemu.stdout.read()
        sys.stdout.buffer.write(rest)
        qemu.wait(10)
    finally:
        if qemu.poll() is None:
            qemu.kill()
            qemu.wait()
    try:
        with open(os.path.join(share, "rc")) as rc:
            code = int(rc.read().strip())
    except (OSError, ValueError):
        print("lab: the guest did not come up or did not finish its command", file=sys.stderr)
        return 2
    print(f"lab: exit {code} after {time.monotonic() - started:.1f} s", file=sys.stderr)
    return code


if __name__ == "__main__":
    sys.exit(main())
