#!/usr/bin/env python3
"""`lumtor commission --each-plugged`, the station, against lumtor-sim: each switcher linked as a
COM name after the start is a unit plugged in, commissioned as it comes, several at once, each
result printed the moment it ends; Ctrl-C sums up.

Usage: station_test.py PROGRAM SIMULATOR [TEST...]
"""
import json
import os
import queue
import re
import signal
import threading

from cli_fixture import PATIENCE, ProgramCase, main

# The station lists the ports it leaves alone as it starts; a switcher linked before then would
# be one of them.
STARTUP = 2.0
# How long a hand keeps an adapter out: the station looks at the ports four times a second.
PULLED = 1.0


class Station(ProgramCase):
    def station(self, *options):
        process = self.start("commission", "--each-plugged", "--seconds", "1", *options)
        lines = queue.Queue()

        def read():
            for line in process.stdout:
                lines.put(line)
            lines.put(None)

        threading.Thread(target=read, daemon=True).start()
        self.addCleanup(lambda: process.poll() is None and process.kill())
        threading.Event().wait(STARTUP)
        return process, lines

    def pull(self, simulator):
        simulator.stop()
        self.simulators.remove(simulator)
        threading.Event().wait(PULLED)

    def next_line(self, lines):
        line = lines.get(timeout=60)
        self.assertIsNotNone(line, "the station ended early")
        return line

    def results(self, lines, count):
        return {result["port"]: result for result in (json.loads(self.next_line(lines)) for _ in range(count))}

    def ended(self, process, lines):
        process.send_signal(signal.SIGINT)
        process.wait(PATIENCE)
        rest = []
        while (line := lines.get(timeout=PATIENCE)) is not None:
            rest.append(line)
        return process.returncode, rest, process.stderr.read()

    def test_each_unit_is_commissioned_as_it_comes_and_the_summary_tells_the_failures(self):
        self.simulator(3)  # there at the start: left alone
        reports = os.path.join(self.work, "reports")
        os.mkdir(reports)
        process, lines = self.station("--expect", "01,02", "--json", "--report-folder", reports)

        self.simulator(4)
        first = self.results(lines, 1)["COM4"]
        self.assertIsNone(process.poll(), "the result waited for the end of the station")
        self.assertEqual((first["unit"], first["verdict"], first["exitCode"]), (1, "passed", 0), first["reasons"])
        self.assertEqual(first["settingsReadBack"], {"baud": 115200, "rs485Kbps": 345, "esc": "3.0"})
        self.assertRegex(first["report"], "^" + re.escape(reports) + r"/Relatorio-instalacao-\d{8}-\d{6}-COM4\.pdf$")
        with open(first["report"], "rb") as report:
            self.assertEqual(report.read(5), b"%PDF-")

        # Two at once: the one whose terminal 02 is missing fails on its own.
        self.simulator(5, "--online", "1")
        self.simulator(6, "--baud", "57600")
        both = self.results(lines, 2)
        self.assertEqual(sorted(both), ["COM5", "COM6"])
        self.assertEqual(both["COM5"]["exitCode"], 1)
        self.assertEqual(both["COM5"]["reasons"], ["terminal 02 was never on line"])
        self.assertEqual((both["COM6"]["verdict"], both["COM6"]["speedFound"]), ("passed", 57600))
        self.assertEqual({both["COM5"]["unit"], both["COM6"]["unit"]}, {2, 3})

        code, rest, err = self.ended(process, lines)
        self.assertEqual(code, 1, err)
        [summary] = [json.loads(line) for line in rest]
        self.assertEqual(summary["summary"]["units"], 3)
        self.assertEqual((summary["summary"]["passed"], summary["summary"]["failed"]), (2, 1))
        [failure] = summary["summary"]["failures"]
        self.assertEqual((failure["port"], failure["exitCode"]), ("COM5", 1))
        self.assertEqual(failure["reasons"], both["COM5"]["reasons"])
        self.assertEqual(len(os.listdir(reports)), 3)
        self.assertEqual(len(self.records()), 3)

    def test_a_port_plugged_again_is_a_new_unit_and_ctrl_c_cuts_the_one_running(self):
        there = self.simulator(3)
        process, lines = self.station("--report-folder", self.work)
        self.pull(there)
        self.simulator(3)
        self.assertEqual(self.next_line(lines), "COM3: unit 1\n")
        while not (line := self.next_line(lines)).startswith("COM3: report "):
            pass
        self.pull(self.simulators[-1])
        self.simulator(3, "--silent")
        threading.Event().wait(3)  # searching now
        code, rest, err = self.ended(process, lines)
        self.assertEqual(code, 130, err)
        self.assertEqual(rest[0], "COM3: unit 2\n")
        self.assertIn("COM3: failed: interrupted while searching\n", rest)
        self.assertEqual(rest[-2:], ["station: 2 units: 1 passed, 0 failed, 1 interrupted\n",
                                     "  unit 2, COM3: exit 130: interrupted while searching\n"])

    def test_a_report_that_cannot_be_written_fails_its_unit(self):
        process, lines = self.station("--json", "--report-folder", os.path.join(self.work, "missing"))
        self.simulator(4)
        result = self.results(lines, 1)["COM4"]
        self.assertEqual((result["exitCode"], result["report"]), (1, None))
        self.assertIn("missing", result["reasons"][-1])
        code, _, err = self.ended(process, lines)
        self.assertEqual(code, 1, err)

    def test_the_station_takes_no_port_and_no_report_file(self):
        for arguments in (["commission", "--each-plugged", "--port", "3"],
                          ["commission", "--each-plugged", "--report", "x.pdf"],
                          ["commission", "--report-folder", self.work],
                          ["test", "--each-plugged", "--seconds", "1"]):
            with self.subTest(arguments=arguments):
                code, out, err = self.lumtor(*arguments)
                self.assertEqual((code, out), (2, ""), err)
                self.assertRegex(err, "^lumtor: .*--help lists the options\n$")


if __name__ == "__main__":
    main()
