#!/usr/bin/env python3
"""`lumtor SUBCOMMAND` against lumtor-sim on pseudo-terminals: every subcommand, found and not
found, a late switcher, the older ESC 2.0 format, an echoing adapter, a terminal that comes and
goes, four ports at once, Ctrl-C during a search and during test mode, a busy port. The JSON is
parsed and checked field by field.

Usage: command_line_test.py PROGRAM SIMULATOR [TEST...]
"""
import gzip
import json
import os
import shutil
import signal
import subprocess
import time

import ser2net_process
from cli_fixture import PATIENCE, PROGRAM, ProgramCase, main


class CommandLine(ProgramCase):
    def test_list_shows_the_ports_and_offers_one(self):
        self.simulator(3)
        self.simulator(4)
        code, out, err = self.lumtor("list", "--json")
        self.assertEqual(code, 0, err)
        ports = {entry["port"]: entry for entry in json.loads(out)}
        device = os.readlink(os.path.join(self.prefix, "dosdevices", "com3"))
        self.assertEqual(ports["COM3"]["device"], device)
        self.assertEqual(ports["COM4"]["usb"], False)
        self.assertIsNone(ports["COM4"]["usbIds"])
        # No USB adapter here: the window offers the first port.
        listed = json.loads(out)
        self.assertEqual([entry["port"] for entry in listed if entry["offered"]], [listed[0]["port"]])
        code, out, err = self.lumtor("list")
        self.assertEqual(code, 0, err)
        self.assertIn("COM3  " + device, out)
        self.assertEqual(out.count("(offered)"), 1)
        # The columns line up: every device starts where the first one does.
        lines = out.splitlines()
        self.assertEqual(len({line.index("/dev/") for line in lines}), 1, out)

    def copy_with_settings(self, settings):
        """The program copied into a folder of the test's, with `settings` as the Lumtor.ini beside it."""
        folder = os.path.join(self.work, "exe")
        os.makedirs(folder)
        program = os.path.join(folder, "lumtor")
        shutil.copy(PROGRAM, program)
        with open(os.path.join(folder, "Lumtor.ini"), "w") as ini:
            ini.write(settings)
        return program

    def test_list_says_which_ports_cannot_be_opened_now_and_why(self):
        self.simulator(3)
        self.simulator(4)
        self.simulator(5)
        silent = ser2net_process.SilentServer()
        self.addCleanup(silent.stop)
        refused = "rfc2217://127.0.0.1:%d" % ser2net_process.free_port()
        program = self.copy_with_settings("[PortasRede]\r\nCOM5=%s\r\nCOM20=%s\r\nCOM21=rfc2217://no-such-switcher.invalid:2001\r\n"
                                          "COM22=%s\r\n" % (silent.address, refused, silent.address))
        holder = self.start("test", "--port", "COM4", "--seconds", "30", "--no-record")
        self.addCleanup(holder.communicate)
        self.addCleanup(holder.send_signal, signal.SIGTERM)
        time.sleep(1)
        environment = dict(os.environ, XDG_STATE_HOME=self.state, HOME=self.work)
        listed = subprocess.run([program, "list", "--json", "--prefix", self.prefix], capture_output=True, text=True,
                                env=environment, timeout=PATIENCE)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        ports = {entry["port"]: entry for entry in json.loads(listed.stdout)}
        expected = {"COM3": None, "COM4": "in use by lumtor (pid %d)" % holder.pid,
                    "COM20": "its server %s refused the connection" % refused[10:],
                    "COM21": "its server no-such-switcher.invalid:2001 ", "COM22": None}
        for port, problem in expected.items():
            self.assertEqual(ports[port]["openable"], problem is None, ports[port])
            if problem is None:
                self.assertIsNone(ports[port]["whyNotOpenable"], ports[port])
            else:
                self.assertIn(problem, ports[port]["whyNotOpenable"])
        # A declaration under a local port's name: the network port is listed and opens, and the
        # local one it hides is named, in the list and once on standard error.
        hidden = os.readlink(os.path.join(self.prefix, "dosdevices", "com5"))
        self.assertEqual((ports["COM5"]["device"], ports["COM5"]["hides"]), (silent.address, hidden))
        self.assertEqual(listed.stderr.count("COM5 is declared in Lumtor.ini [PortasRede] as the network port %s, which hides %s"
                                             % (silent.address[10:], hidden)), 1, listed.stderr)
        self.assertIsNone(ports["COM3"]["hides"])
        text = subprocess.run([program, "list", "--prefix", self.prefix], capture_output=True, text=True,
                              env=environment, timeout=PATIENCE).stdout
        self.assertIn("(not openable: in use by lumtor (pid %d))" % holder.pid, text)
        self.assertIn("(hides %s)" % hidden, text)

    def test_find_names_the_speed_and_the_banner_and_leaves_a_record(self):
        self.simulator(3, "--baud", "38400", "--banner", "T.Vorn Comut 2\\r\\n")
        code, [found], err = self.json_of("find", "--port", "com3")
        self.assertEqual(code, 0, err)
        self.assertEqual(found["command"], "find")
        self.assertEqual(found["port"], "COM3")
        self.assertEqual(found["verdict"], "passed")
        self.assertEqual(found["exitCode"], 0)
        self.assertEqual(found["speedFound"], 38400)
        self.assertEqual(found["banner"], "T.Vorn Comut 2")
        self.assertEqual(found["reasons"], [])
        self.assertIsNone(found["settingsWritten"])
        self.assertIsNone(found["testMode"])
        [record] = self.records()
        with gzip.open(record, "rt", encoding="utf-8") as text:
            self.assertIn("COM3", text.read())
        code, out, err = self.lumtor("find", "--port", "3", "--no-record")
        self.assertEqual((code, out), (0, "COM3: found at 38400 bit/s: T.Vorn Comut 2\nCOM3: passed\n"), err)
        self.assertEqual(len(self.records()), 1)

    def test_read_then_write_and_verify(self):
        self.simulator(3, "--baud", "57600", "--rs485", "177")
        code, [read], err = self.json_of("read", "--port", "COM3")
        self.assertEqual(code, 0, err)
        self.assertEqual(read["settingsReadBack"], {"baud": 57600, "rs485Kbps": 177, "esc": "3.0"})
        code, [written], err = self.json_of("write", "--port", "COM3", "--baud", "230400")
        self.assertEqual(code, 0, err)
        self.assertEqual(written["settingsWritten"], {"baud": 230400, "rs485Kbps": 345, "esc": "3.0"})
        self.assertEqual(written["settingsReadBack"], written["settingsWritten"])
        self.assertEqual(written["speedFound"], 57600)  # where it was found, before the write moved it
        code, [found], err = self.json_of("find", "--port", "COM3")
        self.assertEqual(found["speedFound"], 230400)

    def test_test_mode_counts_a_terminal_that_comes_and_goes(self):
        simulator = self.simulator(3, "--online", "1,2", "--echo")
        process = self.start("test", "--port", "COM3", "--seconds", "6", "--expect", "01,02", "--json")
        time.sleep(3)
        simulator.say("off 2")
        time.sleep(1)
        simulator.say("on 2")
        out, err = process.communicate(timeout=PATIENCE)
        self.assertEqual(process.returncode, 1, err)
        [tested] = [json.loads(line) for line in out.splitlines()]
        self.assertEqual(tested["reasons"], ["terminal 02 dropped 1 times (at most 0)"])
        terminals = {t["address"]: t for t in tested["testMode"]["terminals"]}
        self.assertEqual(terminals["02"]["drops"], 1)
        self.assertGreater(terminals["01"]["onAnswers"], 5)
        self.assertEqual(terminals["04"]["onAnswers"], 0)
        self.assertGreaterEqual(tested["testMode"]["seconds"], 6.0)
        self.assertEqual(tested["testMode"]["expected"], ["01", "02"])

    def test_the_keys_typed_on_a_terminal_show_in_the_result(self):
        self.simulator(3, "--online", "1", "--keys", "01:Ola")
        code, out, err = self.lumtor("test", "--port", "COM3", "--seconds", "3", "--no-record")
        self.assertEqual(code, 0, err)
        self.assertIn('COM3: test mode 3 s: on line 01; drops none; keys 01 "Ola"\n', out)

    def test_four_switchers_at_once_each_with_its_own_result(self):
        self.simulator(3)
        self.simulator(4, "--baud", "57600", "--late", "300")
        self.simulator(5, "--esc20", "--echo")
        self.simulator(6, "--silent")
        started = time.monotonic()
        code, results, err = self.json_of("commission", "--seconds", "3", "--port", "COM3", "--port", "COM4",
                                          "--port", "COM5", "--port", "COM6", timeout=120)
        elapsed = time.monotonic() - started
        self.assertEqual(code, 4, err)  # the worst: one switcher never answered
        by_port = {result["port"]: result for result in results}
        self.assertEqual(sorted(by_port), ["COM3", "COM4", "COM5", "COM6"])
        for port in ("COM3", "COM4", "COM5"):
            self.assertEqual(by_port[port]["verdict"], "passed", by_port[port]["reasons"])
            self.assertEqual(by_port[port]["settingsReadBack"], {"baud": 115200, "rs485Kbps": 345, "esc": "3.0"})
            self.assertGreater(by_port[port]["testMode"]["replies"]["count"], 0)
        self.assertEqual(by_port["COM6"]["exitCode"], 4)
        self.assertEqual(by_port["COM6"]["reasons"], ["no switcher answered at any of the four speeds in three passes"])
        # All at once: the silent one's three passes, not the sum of the four runs.
        self.assertLess(elapsed, 60)
        self.assertEqual(len(self.records()), 4)

    def test_each_port_is_judged_and_printed_on_its_own(self):
        self.simulator(3)
        self.simulator(6, "--silent")
        process = self.start("find", "--json", "--no-record", "--port", "COM6", "--port", "COM3", "--port", "LPT1",
                             "--port", "rfc2217://127.0.0.1", "--port", "COM9", "--port", "3")
        started = time.monotonic()
        arrivals = []
        for line in process.stdout:
            arrivals.append((time.monotonic() - started, json.loads(line)))
        err = process.stderr.read()
        process.wait(timeout=PATIENCE)
        self.assertEqual(process.returncode, 2, err)  # the worst: a name that is no port
        by_port = {result["port"]: (at, result) for at, result in arrivals}
        self.assertEqual(sorted(by_port), ["COM3", "COM6", "COM9", "LPT1", "rfc2217://127.0.0.1"])
        expected = {"COM3": 0, "COM6": 4, "COM9": 3, "LPT1": 2, "rfc2217://127.0.0.1": 2}
        for port, code in expected.items():
            self.assertEqual(by_port[port][1]["exitCode"], code, by_port[port][1]["reasons"])
        # Each result comes as its port ends: the good one long before the silent one's three passes.
        self.assertLess(by_port["COM3"][0], 10)
        self.assertLess(by_port["LPT1"][0], 10)
        self.assertGreater(by_port["COM6"][0], 40)
        self.assertEqual(arrivals[-1][1]["port"], "COM6")
        self.assertIn("COM3 is asked for more than once; it runs once", err)

    def test_commission_writes_the_report(self):
        self.simulator(3, "--online", "1")
        report = os.path.join(self.work, "report.pdf")
        code, out, err = self.lumtor("commission", "--port", "COM3", "--seconds", "2", "--expect", "01",
                                     "--report", report, "--no-record")
        self.assertEqual(code, 0, err)
        self.assertTrue(out.endswith("COM3: passed\nCOM3: report " + report + "\n"), out)
        # Dated by the computer's clock, though no record kept one.
        text = subprocess.run(["pdftotext", report, "-"], capture_output=True, text=True, check=True).stdout
        self.assertRegex(text, r"Data e hora\s+\d\d/\d\d/\d{4} \d\d:\d\d:\d\d")
        # A report that cannot be written fails the run, and its verdict says so.
        code, [result], err = self.json_of("commission", "--port", "COM3", "--seconds", "1", "--no-record",
                                           "--report", os.path.join(self.work, "missing", "report.pdf"))
        self.assertEqual((code, result["exitCode"], result["verdict"]), (1, 1, "failed"), err)
        self.assertIn("the report was not written", result["reasons"][-1])
        self.assertIsNone(result["report"])

    def interrupted(self, after, where, *options):
        self.simulator(3, *options)
        process = self.start("commission", "--port", "COM3", "--seconds", "60", "--json")
        time.sleep(after)
        process.send_signal(signal.SIGINT)
        started = time.monotonic()
        out, err = process.communicate(timeout=PATIENCE)
        self.assertLess(time.monotonic() - started, 1.0)
        self.assertEqual(process.returncode, 130, err)
        [result] = [json.loads(line) for line in out.splitlines()]
        self.assertEqual(result["reasons"], ["interrupted " + where])
        self.assertEqual(result["steps"][-1], "closed COM3")
        [record] = self.records()
        self.assertEqual(subprocess.run(["zcat", "-t", record]).returncode, 0)
        # The port is free for the next opener.
        self.assertEqual(self.lumtor("find", "--port", "COM3", "--no-record")[0], 0)
        return result

    def test_ctrl_c_during_the_search(self):
        result = self.interrupted(2, "while searching", "--baud", "230400")
        self.assertIsNone(result["speedFound"])

    def test_ctrl_c_during_test_mode(self):
        result = self.interrupted(7, "in test mode")
        self.assertIn("test mode started", result["steps"])
        # Cut short, test mode still ran for a while, and its figures say how long.
        self.assertGreater(result["testMode"]["seconds"], 0.5)

    def test_a_broken_pipe_ends_the_run_as_ctrl_c_does(self):
        self.simulator(3)
        process = self.start("test", "--port", "COM3", "--seconds", "60", "--json")
        time.sleep(3)
        process.send_signal(signal.SIGPIPE)
        process.communicate(timeout=PATIENCE)
        self.assertEqual(process.returncode, 130)  # interrupted, as by Ctrl-C or SIGTERM
        [record] = self.records()
        self.assertEqual(subprocess.run(["zcat", "-t", record]).returncode, 0, "the record is whole")

    def test_a_busy_port_is_told_with_its_holder(self):
        self.simulator(3)
        holder = self.start("test", "--port", "COM3", "--seconds", "30", "--no-record")
        try:
            time.sleep(1)
            code, out, err = self.lumtor("find", "--port", "COM3", "--no-record")
            self.assertEqual(code, 3, out)
            self.assertIn("COM3: failed: Falha ao abrir a porta COM3 ", out)
            self.assertIn("lumtor", out)
            # The reason with its advice is one line of the port's, as every line of the output.
            self.assertTrue(all(line.startswith("COM3: ") for line in out.splitlines()), out)
        finally:
            holder.send_signal(signal.SIGTERM)
            holder.communicate(timeout=PATIENCE)
        self.assertEqual(holder.returncode, 130)

    def test_a_record_that_cannot_be_written_is_said(self):
        self.simulator(3)
        with open(self.state, "w") as blocker:  # no folder can be made where this file stands
            blocker.write("")
        code, out, err = self.lumtor("find", "--port", "COM3")
        self.assertEqual(code, 0, err)
        self.assertIn("COM3: passed\n", out)
        self.assertIn("Falha ao gravar o registro da sessão", err)

    def test_a_port_not_in_the_list_and_a_wrong_line(self):
        self.simulator(3)
        code, out, err = self.lumtor("find", "--port", "COM9")
        self.assertEqual((code, out, err), (3, "COM9: failed: Porta COM9 não localizada!\n", ""))
        code, out, err = self.lumtor("write", "--port", "COM3", "--baud", "9600")
        self.assertEqual(code, 2)
        self.assertIn("--baud", err)
        # The prefix may come before the subcommand, as the completion offers it.
        environment = dict(os.environ, XDG_STATE_HOME=self.state, HOME=self.work)
        before = subprocess.run([PROGRAM, "--prefix", self.prefix, "find", "--port", "3", "--no-record"], env=environment,
                                capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual((before.returncode, before.stdout.splitlines()[-1]), (0, "COM3: passed"), before.stderr)
        # What was not expected is named as it was typed.
        code, out, err = self.lumtor("find", "--seconds", "5")
        self.assertEqual(code, 2)
        self.assertIn("not expected: --seconds 5;", err)

    def served(self, simulator_number, accepter="tcp"):
        """ser2net at a fixed 57600 bit/s in front of the simulator linked as COM`simulator_number`."""
        if not ser2net_process.program():
            self.skipTest("ser2net is not installed")
        device = os.readlink(os.path.join(self.prefix, "dosdevices", "com%d" % simulator_number))
        server = ser2net_process.Ser2net(device, accepter)
        self.addCleanup(server.stop)
        return server

    def record_text(self):
        [record] = self.records()
        with gzip.open(record, "rt", encoding="utf-8") as text:
            return text.read()

    def test_a_plain_tcp_port_gives_the_lines_own_speed_and_says_it_is_fixed(self):
        self.simulator(7, "--baud", "57600")
        server = self.served(7)
        code, [found], err = self.json_of("find", "--port", server.address)
        self.assertEqual(code, 0, err)
        self.assertEqual(found["speedFound"], 57600)  # the line's, as the switcher reports it
        note = found["fixedSpeed"]
        self.assertIn("Porta de rede 127.0.0.1:%d" % server.port, note)
        self.assertIn("velocidade fixa do servidor", note)
        self.assertEqual(err.count(note), 1, err)
        self.assertIn("found at the server's fixed speed", found["steps"])
        record = self.record_text()
        self.assertIn(note, record)
        self.assertIn("state found fixed-speed", record)
        self.assertIn("Velocidade da linha do servidor: 57600 bit/s", record)
        self.assertNotIn("state found 115200", record)
        code, out, err = self.lumtor("find", "--port", server.address, "--no-record")
        self.assertEqual(code, 0, err)
        self.assertIn("found at 57600 bit/s", out)
        # An RFC 2217 port sets its speed: no note of a fixed one.
        rfc2217 = self.served(7, "telnet(rfc2217),tcp")
        code, [found], err = self.json_of("find", "--port", rfc2217.address, "--no-record")
        self.assertEqual((code, found["speedFound"], found["fixedSpeed"]), (0, 57600, None), err)

    def test_a_write_that_would_strand_the_switcher_behind_a_fixed_speed_is_refused(self):
        self.simulator(7, "--baud", "57600")
        server = self.served(7)
        started = time.monotonic()
        code, [refused], err = self.json_of("write", "--port", server.address, "--baud", "230400")
        self.assertLess(time.monotonic() - started, 10)
        self.assertEqual((code, refused["exitCode"]), (2, 2), err)
        [reason] = refused["reasons"]
        self.assertIn("the network port 127.0.0.1:%d runs at its server's fixed speed" % server.port, reason)
        self.assertIn("--server-follows", reason)
        self.assertIsNone(refused["settingsWritten"])
        self.assertNotIn(" tx ", self.record_text())  # nothing went out on the line
        # Without --baud the switcher keeps its speed, the rest is written and read back.
        code, [written], err = self.json_of("write", "--port", server.address, "--rs485", "177", "--no-record")
        self.assertEqual(code, 0, err)
        self.assertEqual(written["settingsWritten"], {"baud": None, "rs485Kbps": 177, "esc": "3.0"})
        self.assertEqual(written["settingsReadBack"], {"baud": 57600, "rs485Kbps": 177, "esc": "3.0"})
        self.assertEqual(written["speedFound"], 57600)
        # The technician moves the server too: the write goes, and the run says what is left to do.
        code, [moved], err = self.json_of("write", "--port", server.address, "--baud", "115200", "--server-follows",
                                          "--no-record")
        self.assertEqual(code, 0, err)
        self.assertEqual(moved["settingsWritten"]["baud"], 115200)
        self.assertIn("the switcher now runs at 115200 bit/s: set the line of its server 127.0.0.1:%d" % server.port, err)
        code, [found], err = self.json_of("find", "--port", server.address, "--no-record")
        self.assertEqual(code, 4, "the switcher left the server's speed, as it was told")

    def test_a_server_that_accepts_and_never_speaks_is_named(self):
        server = ser2net_process.SilentServer()
        self.addCleanup(server.stop)
        code, [found], err = self.json_of("find", "--port", server.address, "--no-record")
        self.assertEqual(code, 4, err)
        [reason] = found["reasons"]
        self.assertIn("the server %s accepted the connection and never sent a byte" % server.address[10:], reason)
        self.assertIn("não disse nada", found["fixedSpeed"])

    def test_bash_completion(self):
        self.simulator(3)
        completion = os.path.join(os.path.dirname(__file__), "..", "..", "packaging", "lumtor.bash-completion")
        folder = os.path.dirname(os.path.abspath(PROGRAM))

        def complete(*words):
            script = ('source "%s"; COMP_WORDS=(%s); COMP_CWORD=%d; _lumtor; echo "${COMPREPLY[*]}"' %
                      (completion, " ".join("'%s'" % w for w in words), len(words) - 1))
            environment = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"], WINEPREFIX=self.prefix)
            return subprocess.run(["bash", "-c", script], capture_output=True, text=True,
                                  env=environment).stdout.split()

        self.assertEqual(complete("lumtor", "comm"), ["commission"])
        self.assertEqual(complete("lumtor", "commission", "--re"), ["--report", "--report-folder"])
        self.assertEqual(complete("lumtor", "write", "--esc", ""), ["3.0", "2.0"])
        self.assertEqual(complete("lumtor", "write", "--server"), ["--server-follows"])
        self.assertIn("COM3", complete("lumtor", "find", "--port", ""))
        # As the program takes them: lower case, bare numbers, and a --prefix before the subcommand.
        lower = complete("lumtor", "find", "--port", "com")
        self.assertIn("com3", lower)
        self.assertTrue(all(name.startswith("com") for name in lower), lower)
        self.assertIn("3", complete("lumtor", "find", "--port", "3"))
        self.assertEqual(complete("lumtor", "--prefix", self.prefix, "comm"), ["commission"])
        self.assertEqual(complete("lumtor", "--prefix", self.prefix, "find", "--js"), ["--json"])

    def test_help_fits_80_columns(self):
        for arguments in (["--help"], ["commission", "--help"], ["test", "--help"], ["list", "--help"]):
            result = subprocess.run([PROGRAM, *arguments], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, arguments)
            self.assertTrue(result.stdout, arguments)
            for line in result.stdout.splitlines():
                self.assertLessEqual(len(line), 80, line)


if __name__ == "__main__":
    main()
