#!/usr/bin/env python3
"""Under Wine and an X server of its own, saves a PNG of each page of lumtor.exe's window (after a
run against lumtor-sim, so the pages show a switcher's values), of the "Diagnóstico" window, of the
settings dialog and of the picture window. Needs a built build-windows/ (lumtor.exe, window_driver.exe) and build/lumtor-sim.

Usage: tools/windows_screenshots.py OUT [BUILD_WINDOWS] [LINUX_BUILD]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "win32_e2e"))
import window_under_wine_test  # noqa: E402
from window_under_wine_test import Window, WINE  # noqa: E402


def main():
    out = os.path.abspath(sys.argv[1])
    windows_build = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "build-windows")
    linux_build = sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, "..", "build")
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="lumtor-wine-shots-")
    prefix = os.path.join(work, "prefix")
    os.mkdir(prefix)
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    display = ":" + xvfb.stdout.readline().strip().decode()
    environment = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                       DISPLAY=display)
    processes = []
    try:
        subprocess.run(["wineserver", "-p"], env=environment, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run([WINE, "wineboot"], env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        simulator = subprocess.Popen([os.path.join(linux_build, "lumtor-sim"), "--prefix", prefix, "--com", "3",
                                      "--baud", "57600", "--keys", "01:Ola"], stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(simulator)
        while not os.path.islink(os.path.join(prefix, "dosdevices", "com3")):
            time.sleep(0.05)
        subprocess.run([WINE, "reg", "add", r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM", "/v", r"\Device\VCP3", "/t",
                        "REG_SZ", "/d", "COM3", "/f"], env=environment, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        folder = os.path.join(work, "Lumtor")
        os.mkdir(folder)
        shutil.copy(os.path.join(windows_build, "lumtor.exe"), folder)
        with open(os.path.join(folder, "Lumtor.ini"), "w", newline="\r\n") as settings:
            settings.write("[Configuracao]\nAutoGravar=1\nAutoModoTeste=1\n")
        lumtor = subprocess.Popen([WINE, os.path.join(folder, "lumtor.exe"), "--no-record"], env=environment,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(lumtor)
        window_under_wine_test.DRIVER = os.path.join(windows_build, "window_driver.exe")
        w = Window(environment)

        def shot(name):
            time.sleep(0.8)
            subprocess.run(["import", "-display", display, "-window", "root", os.path.join(out, name + ".png")],
                           check=True)
            print(os.path.join(out, name + ".png"))

        shot("porta")
        w.do("click", "Iniciar")
        w.until(lambda a: a == "Modo Teste", "page")
        time.sleep(3)
        shot("modo_teste")
        w.do("click", "Diagnóstico")
        w.until(lambda a: "Diagnóstico" in a, "windows")
        time.sleep(1.5)
        shot("diagnostico")
        w.do("close", "Diagnóstico")
        w.until(lambda a: "Diagnóstico" not in a, "windows")
        w.do("tab", "Configuração")
        shot("configuracao")
        w.do("tab", "Comunicação")
        w.until(lambda a: a and a.startswith("Conectado"), "status", 1)
        w.do("keys", "mmComunicacao", "v")
        w.until(lambda a: "Comutadora" in a, "text", "mmComunicacao")
        shot("comunicacao")
        w.do("tab", "Porta")
        w.do("tool", "Configuração do programa.")
        w.until(lambda a: "Configuração" in a, "windows")
        shot("configuracao_do_programa")
        w.do("close", "Configuração")
        w.until(lambda a: "Configuração" not in a, "windows")
        w.do("tool", "Ver imagem da Comutadora USB")
        w.until(lambda a: "Comutadora USB" in a, "windows")
        shot("imagem_da_comutadora")
        w.do("close", "Comutadora USB")
        w.stop()
    finally:
        for process in reversed(processes):
            process.kill()
            process.wait()
        subprocess.run(["wineserver", "-k"], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
