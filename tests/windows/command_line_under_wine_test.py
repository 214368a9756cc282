#!/usr/bin/env python3
"""lumtor.exe under Wine against lumtor-sim, through the Win32 serial API: a COM name linked in
the Wine prefix's dosdevices to the simulator's pseudo-terminal and listed in the registry's
SERIALCOMM. Each case has a Wine prefix of its own, with its server started before the program
and stopped after it.

Usage: command_line_under_wine_test.py LUMTOR_EXE SIMULATOR LINUX_LUMTOR [TEST...]
"""
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from simulator_process import Simulator  # noqa: E402
from far_line import Ser2net, free_local_port  # noqa: E402

PROGRAM, SIMULATOR, LINUX_PROGRAM = sys.argv[1], sys.argv[2], sys.argv[3]
WINE = "/usr/lib/wine/wine64"
PATIENCE = 30  # seconds; only a broken program makes a step wait this long
SPEEDS = (115200, 57600, 38400, 230400)


class WineCommandLine(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="lumtor-wine-cli-")
        self.prefix = os.path.join(self.work, "prefix")
        os.mkdir(self.prefix)
        self.environment = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                                WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY="")
        # The server and the prefix's boot before the program: a server that the program's first
        # start left behind would hold the test's pipes.
        subprocess.run(["wineserver", "-p"], env=self.environment, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run([WINE, "wineboot"], env=self.environment, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        self.simulators = []

    def tearDown(self):
        for simulator in self.simulators:
            simulator.stop()
        subprocess.run(["wineserver", "-k"], env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.work)

    def registry(self, *arguments):
        subprocess.run([WINE, "reg", *arguments], env=self.environment, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def list_in_serialcomm(self, device, port):
        self.registry("add", r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM", "/v", device, "/t", "REG_SZ", "/d", port, "/f")

    def simulator(self, number, *options, usb=True):
        simulator = Simulator(SIMULATOR, self.prefix, number, *options, patience=PATIENCE)
        self.simulators.append(simulator)
        # A link made by hand is not in Wine's map of ports: it is written there as Windows would.
        self.list_in_serialcomm((r"\Device\VCP%d" if usb else r"\Device\Serial%d") % number, "COM%d" % number)
        return simulator

    def start(self, *arguments):
        return subprocess.Popen([WINE, PROGRAM, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=self.environment, text=True)

    def lumtor(self, *arguments, timeout=120):
        process = self.start(*arguments)
        out, err = process.communicate(timeout=timeout)
        return process.returncode, out, err

    def json_of(self, *arguments, timeout=120):
        code, out, err = self.lumtor(*arguments, "--json", timeout=timeout)
        return code, [json.loads(line) for line in out.splitlines()], err

    def records(self):
        """The session records, in %LOCALAPPDATA%\\Lumtor of the prefix's user."""
        return sorted(glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "AppData", "Local", "Lumtor", "*")))

    def test_find_at_each_of_the_four_speeds(self):
        for number, speed in enumerate(SPEEDS, start=3):
            with self.subTest(speed=speed):
                self.simulator(number, "--baud", str(speed))
                code, [found], err = self.json_of("find", "--port", "com%d" % number, "--no-record")
                self.assertEqual(code, 0, err)
                self.assertEqual(found["port"], "COM%d" % number)
                self.assertEqual(found["speedFound"], speed)
                self.assertEqual(found["banner"], "Comutadora Morvane CM-485 v3.0")
                self.assertEqual(found["verdict"], "passed")
        self.assertEqual(self.records(), [])
        code, out, err = self.lumtor("find", "--port", "4")
        self.assertEqual((code, out), (0, "COM4: found at 57600 bit/s: Comutadora Morvane CM-485 v3.0\nCOM4: passed\n"),
                         err)
        [record] = self.records()
        self.assertTrue(record.endswith(".gz"), record)
        self.assertIn("COM4", subprocess.run(["zcat", record], capture_output=True, text=True, check=True).stdout)

    def test_commission_writes_the_report_as_pdf(self):
        if not shutil.which("pdftotext"):
            self.skipTest("poppler-utils (pdftotext) is not installed")
        self.simulator(7, "--online", "1")
        report = os.path.join(self.work, "relatório.pdf")  # an accent in the name, which Windows takes in UTF-16
        code, out, err = self.lumtor("commission", "--port", "COM7", "--seconds", "2", "--expect", "01", "--no-record",
                                     "--report", "Z:" + report.replace("/", "\\"))
        self.assertEqual(code, 0, err)
        self.assertTrue(out.endswith("COM7: report Z:" + report.replace("/", "\\") + "\n"), out)
        text = subprocess.run(["pdftotext", "-layout", report, "-"], capture_output=True, text=True, check=True).stdout
        for part in ("Relatório de instalação", "COM7", "Comutadora Morvane CM-485 v3.0", "Terminais", "Linha do tempo",
                     "Observações", "Últimas linhas do log", "página 1 de "):
            self.assertIn(part, text)
        # A folder that is not there: the run fails, and says which file it could not write.
        missing = "Z:" + os.path.join(self.work, "missing", "x.pdf").replace("/", "\\")
        code, [result], err = self.json_of("commission", "--port", "COM7", "--seconds", "1", "--no-record",
                                           "--report", missing)
        self.assertEqual((code, result["exitCode"], result["verdict"]), (1, 1, "failed"), err)
        self.assertIn("the report was not written: Não foi possível gravar o relatório em " + missing + ": ",
                      result["reasons"][-1])

    def test_report_of_a_session_record_as_the_linux_program_makes_it(self):
        if not shutil.which("pdftotext"):
            self.skipTest("poppler-utils (pdftotext) is not installed")
        self.simulator(7, "--online", "1")
        code, out, err = self.lumtor("test", "--port", "COM7", "--seconds", "2")
        self.assertEqual(code, 0, err)
        [record] = self.records()
        report = os.path.join(self.work, "relatório.pdf")
        windows_report = "Z:" + report.replace("/", "\\")
        code, out, err = self.lumtor("--report", "Z:" + record.replace("/", "\\"), windows_report)
        self.assertEqual((code, out, err), (0, windows_report + "\n", ""))
        linux_report = os.path.join(self.work, "linux.pdf")
        linux = subprocess.run([LINUX_PROGRAM, "--report", record, linux_report], capture_output=True, text=True,
                               timeout=60, env=dict(os.environ, HOME=self.work))
        self.assertEqual(linux.returncode, 0, linux.stderr)
        texts = [subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout
                 for path in (report, linux_report)]
        for part in ("Relatório de instalação", "COM7", "Terminais", "Linha do tempo", "página 2 de 2"):
            with self.subTest(part=part):
                self.assertIn(part, texts[0])
                self.assertIn(part, texts[1])
        # A record that is not there: told as the Linux program tells it, and nothing written.
        missing = os.path.join(self.work, "none.log.gz")
        code, out, err = self.lumtor("--report", "Z:" + missing.replace("/", "\\"), windows_report + ".2")
        self.assertEqual((code, out), (1, ""))
        self.assertIn("none.log.gz cannot be read", err)
        self.assertFalse(os.path.exists(report + ".2"))

    def test_commission_gives_the_json_of_the_linux_program(self):
        options = ("--baud", "57600", "--online", "1,3", "--keys", "3:ab")
        self.simulator(7, *options)
        linux_prefix = os.path.join(self.work, "linux-prefix")
        os.mkdir(linux_prefix)
        linux_simulator = Simulator(SIMULATOR, linux_prefix, 7, *options, patience=PATIENCE)
        self.simulators.append(linux_simulator)
        arguments = ("commission", "--port", "COM7", "--seconds", "4", "--expect", "01,03", "--no-record", "--json")
        code, out, err = self.lumtor(*arguments)
        self.assertEqual(code, 0, err)
        windows = json.loads(out)
        linux = subprocess.run([LINUX_PROGRAM, *arguments, "--prefix", linux_prefix], capture_output=True,
                               text=True, timeout=120, env=dict(os.environ, HOME=self.work))
        self.assertEqual(linux.returncode, 0, linux.stderr)
        linux = json.loads(linux.stdout)
        self.assertEqual(sorted(windows), sorted(linux))
        # The device names the platform: the registry's device name against the terminal's node.
        self.assertEqual(windows["device"], r"\Device\VCP7")
        for field in sorted(set(linux) - {"device", "testMode"}):
            with self.subTest(field=field):
                self.assertEqual(windows[field], linux[field])
        # Test mode's counts follow the clock: the same within a round of polls.
        mode, linux_mode = windows["testMode"], linux["testMode"]
        self.assertEqual(sorted(mode), sorted(linux_mode))
        for field in ("expected", "maxDrops", "bytesThrownAway", "unansweredPolls"):
            with self.subTest(field="testMode." + field):
                self.assertEqual(mode[field], linux_mode[field])
        self.assertAlmostEqual(mode["seconds"], linux_mode["seconds"], delta=0.1)
        self.assertAlmostEqual(mode["rounds"]["count"], linux_mode["rounds"]["count"], delta=1)
        self.assertAlmostEqual(mode["rounds"]["medianMs"], linux_mode["rounds"]["medianMs"], delta=25)
        self.assertAlmostEqual(mode["replies"]["medianMs"], linux_mode["replies"]["medianMs"], delta=25)
        self.assertEqual([t["address"] for t in mode["terminals"]], [t["address"] for t in linux_mode["terminals"]])
        for terminal, linux_terminal in zip(mode["terminals"], linux_mode["terminals"]):
            with self.subTest(terminal=terminal["address"]):
                self.assertEqual(sorted(terminal), sorted(linux_terminal))
                for field in ("availability", "drops", "keys"):
                    self.assertEqual(terminal[field], linux_terminal[field], field)
                for field in ("polls", "onAnswers", "offAnswers"):
                    self.assertAlmostEqual(terminal[field], linux_terminal[field], delta=1, msg=field)

    def test_a_silent_switcher_ends_with_4(self):
        self.simulator(5, "--silent")
        code, [result], err = self.json_of("find", "--port", "COM5", "--no-record", timeout=140)
        self.assertEqual(code, 4, err)
        self.assertEqual(result["reasons"], ["no switcher answered at any of the four speeds in three passes"])
        self.assertEqual(result["steps"][-1], "closed COM5")

    def test_a_missing_port_ends_with_3(self):
        self.simulator(3)
        code, out, err = self.lumtor("find", "--port", "COM9", "--no-record")
        self.assertEqual((code, out, err), (3, "COM9: failed: Porta COM9 não localizada!\n", ""))
        # Listed, but no device behind the name: the open fails with Windows' own code.
        self.list_in_serialcomm(r"\Device\VCP8", "COM8")
        code, out, err = self.lumtor("find", "--port", "COM8", "--no-record")
        self.assertEqual(code, 3, out + err)
        self.assertIn("COM8: failed: Falha ao abrir a porta COM8", out)
        # A name with an accent arrives whole through the wide-character arguments, and a device
        # server that nothing serves or whose name nobody knows is refused: each told as the Linux
        # program tells it, Winsock's errors in the words of Linux's.
        for port, exit_code in (("COMé", 2), ("rfc2217://127.0.0.1:%d" % free_local_port(), 3),
                                ("rfc2217://nobody.invalid:2001", 3)):
            with self.subTest(port=port):
                windows = self.lumtor("find", "--port", port, "--no-record")
                linux = subprocess.run([LINUX_PROGRAM, "find", "--port", port, "--no-record", "--prefix", self.work],
                                       capture_output=True, text=True, timeout=60, env=dict(os.environ, HOME=self.work))
                self.assertEqual(windows, (linux.returncode, linux.stdout, linux.stderr))
                self.assertEqual(windows[0], exit_code)
                self.assertIn(port, windows[1] + windows[2])

    def test_a_device_servers_port_through_winsock(self):
        # lumtor-sim on the Linux side behind ser2net; the Windows program connects over 127.0.0.1.
        linux_side = os.path.join(self.work, "linux")
        self.simulators.append(Simulator(SIMULATOR, linux_side, 4, "--baud", "57600", patience=PATIENCE))
        port = free_local_port()
        server = Ser2net(os.readlink(os.path.join(linux_side, "dosdevices", "com4")), port)
        self.addCleanup(server.stop)
        address = "rfc2217://127.0.0.1:%d" % port
        # Given as the port, the speed set through the server as the search goes.
        code, [found], err = self.json_of("find", "--port", address, "--no-record")
        self.assertEqual(code, 0, err)
        self.assertEqual((found["port"], found["speedFound"], found["verdict"]), (address, 57600, "passed"))
        self.assertEqual(found["banner"], "Comutadora Morvane CM-485 v3.0")
        # Declared in the Lumtor.ini beside the program, under a COM name of its own.
        program = os.path.join(self.work, "exe", "lumtor.exe")
        os.mkdir(os.path.dirname(program))
        shutil.copy(PROGRAM, program)
        with open(os.path.join(self.work, "exe", "Lumtor.ini"), "w", newline="\r\n") as settings:
            refused = "rfc2217://127.0.0.1:%d" % free_local_port()
            settings.write("[PortasRede]\nCOM20=%s\nCOM21=no address\nCOM22=%s\n" % (address, refused))
        listed = subprocess.run([WINE, program, "list", "--json"], capture_output=True, text=True, env=self.environment,
                                timeout=120)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        network = [entry for entry in json.loads(listed.stdout) if entry["port"] in ("COM20", "COM21", "COM22")]
        self.assertEqual([(entry["port"], entry["device"], entry["usb"], entry["openable"]) for entry in network],
                         [("COM20", address, False, True), ("COM22", refused, False, False)])
        self.assertEqual(network[1]["whyNotOpenable"], "its server %s refused the connection" % refused[10:])
        found = subprocess.run([WINE, program, "find", "--port", "com20", "--no-record"], capture_output=True,
                               text=True, env=self.environment, timeout=120)
        self.assertEqual((found.returncode, found.stdout),
                         (0, "COM20: found at 57600 bit/s: Comutadora Morvane CM-485 v3.0\nCOM20: passed\n"),
                         found.stderr)

    def test_ctrl_c_ends_with_130_and_lets_the_port_go(self):
        self.simulator(3)
        process = self.start("test", "--port", "COM3", "--seconds", "60", "--json")
        time.sleep(6)
        process.send_signal(signal.SIGINT)  # Wine hands it to the console's handler as Ctrl-C
        out, err = process.communicate(timeout=PATIENCE)
        self.assertEqual(process.returncode, 130, err)
        [result] = [json.loads(line) for line in out.splitlines()]
        self.assertEqual(result["reasons"], ["interrupted in test mode"])
        self.assertEqual(result["steps"][-1], "closed COM3")
        # The record was ended: a whole gzip stream.
        [record] = self.records()
        self.assertEqual(subprocess.run(["gzip", "-t", record]).returncode, 0)
        self.assertEqual(self.lumtor("find", "--port", "COM3", "--no-record")[0], 0)

    def test_the_station_commissions_a_port_listed_after_its_start(self):
        self.simulator(3)  # there at the start: left alone
        process = subprocess.Popen([WINE, PROGRAM, "commission", "--each-plugged", "--seconds", "1", "--json",
                                    "--no-record"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=self.environment, text=True, cwd=self.work)
        time.sleep(6)  # Wine starts the program
        self.simulator(8)
        line = process.stdout.readline()
        self.assertIsNone(process.poll(), "the result waited for the end of the station")
        result = json.loads(line)
        self.assertEqual((result["port"], result["unit"], result["verdict"]), ("COM8", 1, "passed"), result["reasons"])
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=PATIENCE)
        self.assertEqual(process.returncode, 0, err)
        [summary] = [json.loads(line) for line in out.splitlines()]
        self.assertEqual((summary["summary"]["units"], summary["summary"]["passed"]), (1, 1))

    def test_list_shows_serialcomm_in_the_registrys_order(self):
        # Wine's own COM1 goes; the key stays (volatile, as Windows makes it: reg cannot make it again).
        self.registry("delete", r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM", "/va", "/f")
        for device, port in ((r"\Device\VCP1", "COM3"), (r"\Device\Serial11", "COM12"), (r"\Device\VCP0", "COM5"),
                             (r"\Device\Serial2", "COM2")):
            self.list_in_serialcomm(device, port)
        query = subprocess.run([WINE, "reg", "query", r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM"], env=self.environment,
                               capture_output=True, text=True, check=True).stdout
        enumerated = [line.split()[0] for line in query.splitlines() if "REG_SZ" in line]
        self.assertEqual(sorted(enumerated), [r"\Device\Serial11", r"\Device\Serial2", r"\Device\VCP0", r"\Device\VCP1"])
        code, out, err = self.lumtor("list", "--json")
        self.assertEqual(code, 0, err)
        listed = json.loads(out)
        # As the registry enumerates them (Wine by name, Windows as stored): nothing sorted by port.
        self.assertEqual([entry["device"] for entry in listed], enumerated)
        ports = {entry["device"]: (entry["port"], entry["usb"]) for entry in listed}
        self.assertEqual(ports, {r"\Device\VCP1": ("COM3", True), r"\Device\Serial11": ("COM12", False),
                                 r"\Device\VCP0": ("COM5", True), r"\Device\Serial2": ("COM2", False)})
        # The first USB entry in that order is offered.
        first_usb = next(entry["port"] for entry in listed if entry["usb"])
        self.assertEqual([entry["port"] for entry in listed if entry["offered"]], [first_usb])
        code, out, err = self.lumtor("list")
        self.assertEqual(code, 0, err)
        # Listed in the registry with no device behind the name: each says it cannot be opened now.
        self.assertIn("COM12  \\Device\\Serial11  (not openable: no device behind it now)\n", out)
        self.assertEqual([entry["whyNotOpenable"] for entry in listed], ["no device behind it now"] * 4)
        self.assertIn(first_usb + "  ", out)
        self.assertEqual(out.count("(offered)"), 1)

    def test_the_window_programs_options_answer_without_a_window(self):
        # Without a subcommand lumtor.exe is the window; its options are read before any window
        # is made, as the Linux program reads them.
        for arguments in (("--version",), ("--help",), ("--port",), ("--no-such-option",)):
            with self.subTest(arguments=arguments):
                windows = self.lumtor(*arguments)
                linux = subprocess.run([LINUX_PROGRAM, *arguments], capture_output=True, text=True, timeout=60,
                                       env=dict(os.environ, HOME=self.work, DISPLAY=""))
                self.assertEqual(windows, (linux.returncode, linux.stdout, linux.stderr))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
