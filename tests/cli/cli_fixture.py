"""What the command line's tests share: the program and the simulator named on the test's command
line, and a case with a Windows side, a state folder and switchers of its own."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from simulator_process import Simulator

PROGRAM, SIMULATOR = sys.argv[1], sys.argv[2]
PATIENCE = 20  # seconds; only a broken program makes a step wait this long


class ProgramCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="lumtor-cli-")
        self.prefix = os.path.join(self.work, "prefix")
        self.state = os.path.join(self.work, "state")
        self.simulators = []

    def tearDown(self):
        for simulator in self.simulators:
            simulator.stop()
        shutil.rmtree(self.work)

    def simulator(self, number, *options):
        simulator = Simulator(SIMULATOR, self.prefix, number, *options, patience=PATIENCE)
        self.simulators.append(simulator)
        return simulator

    def start(self, *arguments):
        environment = dict(os.environ, XDG_STATE_HOME=self.state, HOME=self.work)
        return subprocess.Popen([PROGRAM, *arguments, "--prefix", self.prefix], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=environment, text=True)

    def lumtor(self, *arguments, timeout=90):
        process = self.start(*arguments)
        out, err = process.communicate(timeout=timeout)
        return process.returncode, out, err

    def json_of(self, *arguments, timeout=90):
        code, out, err = self.lumtor(*arguments, "--json", timeout=timeout)
        return code, [json.loads(line) for line in out.splitlines()], err

    def records(self):
        folder = os.path.join(self.state, "Lumtor")
        return sorted(os.path.join(folder, n) for n in os.listdir(folder)) if os.path.isdir(folder) else []


def main():
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
