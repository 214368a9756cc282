#!/usr/bin/env python3
"""lumtor.exe's window under Wine against lumtor-sim, driven through its real controls: a second
Windows program (window_driver.exe) finds them by their text or name, clicks, types and reads
them back. Each case has a Wine prefix, a Wine server and an X server of its own; the simulator
is linked as a COM name in the prefix's dosdevices and listed in the registry's SERIALCOMM.

Usage: window_under_wine_test.py LUMTOR_EXE DRIVER_EXE SIMULATOR [TEST...]
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

# Given on the command line when run as the test; set by the screenshot tool that borrows Window.
PROGRAM, DRIVER, SIMULATOR = sys.argv[1:4] if __name__ == "__main__" else (None, None, None)
WINE = "/usr/lib/wine/wine64"
PATIENCE = 40  # seconds; only a broken program makes a step wait this long
CAPTION = "Morvane Tecnologia - Lumtor V 3.1.0.0"


class Window:
    """The driver's conversation: one command, one JSON answer."""

    def __init__(self, environment):
        self.process = subprocess.Popen([WINE, DRIVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=environment, text=True, encoding="utf-8")
        ready = json.loads(self.process.stdout.readline())
        if ready != "ready":
            raise AssertionError("the driver found no window of the program: %r" % ready)

    def ask(self, *words):
        self.process.stdin.write(" ".join(str(word) for word in words) + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def do(self, *words):
        answer = self.ask(*words)
        if answer != "ok":
            raise AssertionError("%s: %r" % (" ".join(str(w) for w in words), answer))

    def until(self, holds, *words, patience=PATIENCE):
        """Asks again until the answer holds; the last answer."""
        deadline = time.monotonic() + patience
        while True:
            answer = self.ask(*words)
            if holds(answer) or time.monotonic() > deadline:
                return answer
            time.sleep(0.2)

    def stop(self):
        self.process.stdin.close()
        self.process.wait(PATIENCE)


class WindowUnderWine(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="lumtor-wine-window-")
        self.prefix = os.path.join(self.work, "prefix")
        os.mkdir(self.prefix)
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        display = ":" + self.xvfb.stdout.readline().strip().decode()
        self.environment = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                                WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=display)
        subprocess.run(["wineserver", "-p"], env=self.environment, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run([WINE, "wineboot"], env=self.environment, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        self.folder = os.path.join(self.work, "Lumtor")
        os.mkdir(self.folder)
        self.program = os.path.join(self.folder, "lumtor.exe")
        shutil.copy(PROGRAM, self.program)
        self.simulators = []
        self.lumtor = None
        self.window = None

    def tearDown(self):
        if self.window:
            self.window.stop()
        if self.lumtor:
            self.lumtor.kill()
            self.lumtor.wait(PATIENCE)
        for simulator, output in self.simulators:
            simulator.terminate()
            simulator.wait(PATIENCE)
            output.close()
        subprocess.run(["wineserver", "-k"], env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.xvfb.terminate()
        self.xvfb.wait(PATIENCE)
        shutil.rmtree(self.work)

    def list_in_serialcomm(self, number):
        # A link made by hand is not in Wine's map of ports: it is written there as Windows would.
        subprocess.run([WINE, "reg", "add", r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM", "/v", r"\Device\VCP%d" % number,
                        "/t", "REG_SZ", "/d", "COM%d" % number, "/f"], env=self.environment, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def simulator(self, number, *options):
        output = open(os.path.join(self.work, "sim%d.out" % number), "w+")
        process = subprocess.Popen([SIMULATOR, "--prefix", self.prefix, "--com", str(number), *options],
                                   stdin=subprocess.PIPE, stdout=output, stderr=subprocess.STDOUT)
        self.simulators.append((process, output))
        link = os.path.join(self.prefix, "dosdevices", "com%d" % number)
        deadline = time.monotonic() + PATIENCE
        while not os.path.islink(link):
            self.assertLess(time.monotonic(), deadline, "the simulator never linked " + link)
            time.sleep(0.02)
        self.list_in_serialcomm(number)
        return output

    def settings(self, text):
        with open(os.path.join(self.folder, "Lumtor.ini"), "w", newline="\r\n") as settings:
            settings.write(text)

    def start(self):
        self.lumtor = subprocess.Popen([WINE, self.program, "--no-record"], env=self.environment,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = Window(self.environment)
        self.assertIn(CAPTION, self.window.ask("windows"))
        return self.window

    def shows(self, output, text, patience=PATIENCE):
        deadline = time.monotonic() + patience
        while time.monotonic() < deadline:
            output.seek(0)
            if text in output.read():
                return True
            time.sleep(0.2)
        return False

    def test_iniciar_runs_the_automatic_chain_to_test_mode_and_the_terminals_keys_are_echoed(self):
        self.settings("[Configuracao]\nAutoGravar=1\nAutoModoTeste=1\n")
        sim = self.simulator(3, "--baud", "57600", "--online", "1,3", "--keys", "01:Ola")
        w = self.start()
        self.assertEqual(w.ask("text", "edPorta"), "COM3")
        w.do("click", "Iniciar")
        # Found at 57600, the defaults written (115200), found again, read back, test mode.
        self.assertEqual(w.until(lambda a: a == "ON", "cell", "sgMonitor", 1, 4), "ON")
        self.assertEqual(w.ask("cell", "sgMonitor", 1, 2), "ON")
        self.assertEqual(w.until(lambda a: a == "OFF", "cell", "sgMonitor", 1, 3), "OFF")
        self.assertEqual(w.ask("text", "cbSTBAUD"), "115200")
        self.assertEqual(w.ask("text", "cbSTVEL485"), "345 kbps")
        self.assertEqual(w.ask("text", "cbESC"), "ESC - V3.0")
        self.assertEqual(w.ask("status", 1), "Conectado [COM3 : 115.200]")
        self.assertEqual(w.ask("page"), "Modo Teste")
        self.assertTrue(self.shows(sim, '01 shows "Ola"'), "terminal 01 never showed its keys echoed")
        self.assertIsNone(w.ask("box"))
        # The test-mode page's "Parar" ends test mode; the page's "Iniciar" can start it again.
        w.do("click", "Parar")
        self.assertEqual(w.until(lambda a: a == "ok", "click", "Iniciar"), "ok")

    def test_the_diagnostics_window_counts_the_terminals_and_saves_the_installation_report(self):
        self.settings("[Configuracao]\nAutoGravar=1\nAutoModoTeste=1\n")
        self.simulator(3, "--baud", "115200", "--online", "1")
        w = self.start()
        w.do("click", "Iniciar")
        self.assertEqual(w.until(lambda a: a == "ON", "cell", "sgMonitor", 1, 2), "ON")
        w.do("click", "Diagnóstico")
        self.assertIn("Diagnóstico", w.until(lambda a: "Diagnóstico" in a, "windows"))
        self.assertEqual(w.ask("cell", "sgTerminais", 0, 2), "01")
        answers_on = w.until(lambda a: a not in (None, "", "0"), "cell", "sgTerminais", 2, 2)
        self.assertGreater(int(answers_on), 0)
        self.assertEqual(w.ask("cell", "sgTerminais", 2, 1), "0")  # terminal 00 answers OFF
        w.do("type", "mmObservacoes", "Cabo trocado")
        w.do("click", "Salvar relatório...")
        self.assertIsNotNone(w.until(lambda a: a is not None, "box"))
        report = os.path.join(self.work, "relatorio.pdf")
        w.do("save", "Z:" + report.replace("/", "\\"))
        deadline = time.monotonic() + PATIENCE
        while not os.path.exists(report) and time.monotonic() < deadline:
            time.sleep(0.2)
        time.sleep(1.0)
        text = subprocess.run(["pdftotext", "-layout", report, "-"], capture_output=True, text=True, check=True).stdout
        for part in ("Relatório de instalação", "COM3", "Comutadora Morvane CM-485 v3.0", "Cabo trocado"):
            with self.subTest(part=part):
                self.assertIn(part, text)
        self.assertIsNone(w.ask("box"))

    def test_the_keyboard_reaches_the_pages_main_buttons_and_esc_cancels_the_search(self):
        # Alt and a letter clicks the button that carries it on the page shown; Esc is the window's
        # cancel key; a button that turns disabled hands the keyboard on.
        self.simulator(7, "--silent")
        w = self.start()
        # The keyboard starts at the port field; Tab goes on in the order of the page.
        self.assertEqual(w.until(lambda a: a is not None, "focus"), "edPorta")
        w.do("type", "edPorta", "COM7")
        w.do("press", "tab")
        self.assertEqual(w.until(lambda a: a != "edPorta", "focus"), "btnIniciar")
        w.do("press", "alt+i")
        self.assertEqual(w.until(lambda a: a and a.startswith("Conectado"), "status", 1), "Conectado...")
        w.do("press", "esc")
        self.assertIn("Busca Cancelada!", w.until(lambda a: "Busca Cancelada!" in a, "text", "mmLog"))
        w.do("press", "alt+p")
        self.assertEqual(w.until(lambda a: a == "Deconectado", "status", 1), "Deconectado")

    def test_the_communication_page_shows_the_switchers_banner(self):
        self.simulator(4, "--baud", "115200")
        w = self.start()
        w.do("type", "edPorta", "COM4")
        w.do("tab", "Comunicação")
        self.assertEqual(w.until(lambda a: a and a.startswith("Conectado"), "status", 1), "Conectado [COM4 : 115.200]")
        w.do("keys", "mmComunicacao", "v")
        banner = w.until(lambda a: "Comutadora Morvane CM-485 v3.0" in a, "text", "mmComunicacao")
        self.assertIn("Linha 001 - Comutadora Morvane CM-485 v3.0", banner)

    def test_the_settings_dialog_saves_lumtor_ini(self):
        w = self.start()
        w.do("tool", "Configuração do programa.")
        self.assertIn("Configuração", w.until(lambda a: "Configuração" in a, "windows"))
        self.assertFalse(w.ask("checked", "Envia gravação padrão"))
        w.do("click", "Envia gravação padrão")
        w.do("click", "Inciar Modo Teste automático")
        self.assertTrue(w.until(lambda a: a is True, "checked", "Inciar Modo Teste automático"))
        w.do("close", "Configuração")
        self.assertNotIn("Configuração", w.until(lambda a: "Configuração" not in a, "windows"))
        with open(os.path.join(self.folder, "Lumtor.ini"), newline="") as settings:
            text = settings.read()
        self.assertIn("[Configuracao]\r\n", text)
        self.assertIn("AutoGravar=1\r\n", text)
        self.assertIn("AutoModoTeste=1\r\n", text)
        # The main window takes clicks again once the dialog is gone.
        self.assertEqual(w.ask("click", "Iniciar"), "ok")

    def test_the_picture_window_opens_fresh_from_its_tool_button_and_the_main_window_waits_for_it(self):
        w = self.start()
        for showing in range(2):
            with self.subTest(showing=showing):
                w.do("tool", "Ver imagem da Comutadora USB")
                self.assertIn("Comutadora USB", w.until(lambda a: "Comutadora USB" in a, "windows"))
                # Modal: the main window takes no clicks while it is shown.
                self.assertEqual(w.ask("click", "Iniciar"), "missing")
                w.do("close", "Comutadora USB")
                self.assertNotIn("Comutadora USB", w.until(lambda a: "Comutadora USB" not in a, "windows"))
        self.assertEqual(w.until(lambda a: a == "ok", "click", "Cancela Busca"), "ok")

    def test_the_terminal_network_file_is_generated_where_the_save_dialog_says(self):
        self.simulator(5, "--baud", "57600")
        w = self.start()
        w.do("click", "Iniciar")
        self.assertEqual(w.until(lambda a: a == "Configuração", "page"), "Configuração")
        w.do("click", "Velocidade Baud")
        self.assertEqual(w.until(lambda a: a == "57600", "text", "cbSTBAUD"), "57600")
        w.do("tool", "Gerar arquivo de configuração")
        self.assertIsNotNone(w.until(lambda a: a is not None, "box"))
        target = os.path.join(self.work, "CSerial.ini")
        w.do("save", "Z:" + target.replace("/", "\\"))
        # Written key by key: whole once its last terminal is there.
        text = ""
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if os.path.exists(target):
                with open(target, newline="") as generated:
                    text = generated.read()
                count = re.search(r"NTerminais=(\d+)\r\n", text)
                if count and "%d=%02d\r\n" % (int(count[1]) - 1, int(count[1]) - 1) in text:
                    break
            time.sleep(0.2)
        self.assertTrue(text.startswith("[Configuracao]\r\nBaud=57600\r\nTMChar=15\r\nTmClear=15\r\n"), text)
        self.assertIn("[ListaTerminal]\r\nNTerminais=5\r\n0=00\r\n", text)

    def test_a_missing_port_and_a_busy_port_are_told_in_a_box(self):
        self.simulator(6, "--baud", "115200")
        w = self.start()
        w.do("type", "edPorta", "COM9")
        w.do("click", "Iniciar")
        box = w.until(lambda a: a is not None, "box")
        self.assertEqual(box["text"], "Porta COM9 não localizada!")
        w.do("box-ok")
        self.assertIsNone(w.until(lambda a: a is None, "box"))
        # A port that Windows refuses as it refuses one that another program holds (access
        # denied: Wine lets a second opener of a pseudo-terminal in, so the name leads to a folder).
        os.mkdir(os.path.join(self.work, "held"))
        os.symlink(os.path.join(self.work, "held"), os.path.join(self.prefix, "dosdevices", "com8"))
        self.list_in_serialcomm(8)
        w.do("type", "edPorta", "COM8")
        w.do("click", "Iniciar")
        box = w.until(lambda a: a is not None, "box")
        self.assertEqual(box["caption"], "Erro")
        self.assertIn("Falha ao abrir a porta COM", box["text"])
        self.assertIn("COM8", box["text"])
        self.assertIn("em uso por outro programa", box["text"])
        w.do("box-ok")
        self.assertEqual(w.ask("status", 1), "Desconectado")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
