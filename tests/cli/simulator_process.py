"""lumtor-sim as the command line's tests run it: linked as COM`number` in `prefix`, its prompt
on a pipe."""
import os
import subprocess
import time


class Simulator:
    def __init__(self, program, prefix, number, *options, patience=20):
        self.patience = patience
        self.process = subprocess.Popen([program, "--prefix", prefix, "--com", str(number), *options],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        link = os.path.join(prefix, "dosdevices", "com%d" % number)
        deadline = time.monotonic() + patience
        while not os.path.islink(link):
            if time.monotonic() > deadline:
                raise AssertionError("the simulator never linked " + link)
            time.sleep(0.02)

    def say(self, command):
        self.process.stdin.write((command + "\n").encode())
        self.process.stdin.flush()

    def stop(self):
        self.process.terminate()
        self.process.wait(self.patience)
        self.process.stdin.close()
