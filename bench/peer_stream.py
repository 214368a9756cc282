#!/usr/bin/python3
"""Receiving a serial line at full speed: Lumtor beside the serial terminal CuteCom.

Streams switcher-like traffic (terminal status events, key events, text lines) at 230400 bit/s
(23,040 bytes/s) through a pseudo-terminal into each program under its own Xvfb, in turns
(Lumtor, CuteCom, Lumtor, CuteCom ...), and prints for each run the processor time, peak memory,
the bytes left unread and, for Lumtor, the longest pause of its event loop during the stream
(the program reports it when LUMTOR_LOOP_PAUSE_REPORT is set); then the ratio of the medians.

  peer_stream.py LUMTOR [--seconds 30] [--rounds 3] [--page comunicacao|teste] [--log]
  peer_stream.py LUMTOR --memory 10 [--page ...] [--log]     Lumtor alone for 10 minutes:
                                                              resident memory once a minute
  peer_stream.py LUMTOR --perf FILE ...                       also records `perf record -g` of
                                                              Lumtor's runs into FILE

--page teste starts test mode; --log also ticks "Log de entrada" there. Needs xvfb, xdotool and
cutecom (Debian packages of those names); --perf needs linux-perf. Never run by the tests.
"""
import argparse, os, pty, random, shutil, socket, statistics, subprocess, sys, tempfile, threading, time, tty

RATE = 23040
# Offsets inside Lumtor's window: the page tabs, test mode's "Iniciar", "Log de entrada".
TAB = {'comunicacao': (357, 57), 'teste': (242, 57)}
TEST_START = (55, 91)
LOG_BOX = (600, 68)
CUTECOM_OPEN = (50, 43)


def traffic_block():
    """A thousand rounds of the traffic; streamed over and over."""
    out = bytearray()
    for n in range(1000):
        out += b'\x1b%02d\x01' % (n % 11)
        out += b'%02dA' % (n % 11)
        out += b'Terminal %02d pronto, tecla %d\r\n' % (n % 11, n)
    return bytes(out)


def stream_traffic(master, seconds, sample=None):
    """Writes the traffic into the pseudo-terminal `master` at line speed for `seconds`, reading
    back what the program sends; `sample(elapsed)` every ten seconds. Returns the bytes left
    unread."""
    block = traffic_block()
    at, sent, unread = 0, 0, 0
    t0 = time.monotonic()
    next_sample = t0
    while time.monotonic() - t0 < seconds:
        due = int((time.monotonic() - t0) * RATE) - sent - unread
        while due > 0:
            piece = block[at:at + due]
            try:
                n = os.write(master, piece)
            except BlockingIOError:
                # The program does not keep up: what does not fit is never sent.
                unread += due
                break
            at, sent, due = (at + n) % len(block), sent + n, due - n
        if sample and time.monotonic() >= next_sample:
            sample(time.monotonic() - t0)
            next_sample += 10
        time.sleep(0.005)
        try:
            while os.read(master, 65536):
                pass
        except (BlockingIOError, OSError):
            pass
    return unread


def cpu_seconds(pid):
    fields = open('/proc/%d/stat' % pid).read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def status_mib(pid, key):
    for line in open('/proc/%d/status' % pid):
        if line.startswith(key + ':'):
            return int(line.split()[1]) / 1024
    return 0.0


def end_process(proc):
    """Asks a program to end, and kills it when it has not within five seconds."""
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def free_display():
    """A display number no X server answers on, abstract sockets included (a server in another
    file-system view of the machine shares those)."""
    for _ in range(100):
        n = random.randrange(100, 1000)
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect('\0/tmp/.X11-unix/X%d' % n)
        except OSError:
            if not os.path.exists('/tmp/.X%d-lock' % n):
                return ':%d' % n
        finally:
            probe.close()
    raise RuntimeError('no free X display')


def xdo(env, *args):
    return subprocess.run(['xdotool'] + [str(a) for a in args], env=env, capture_output=True, text=True,
                          timeout=30).stdout


def window_origin(env, name):
    deadline = time.monotonic() + 30
    while True:
        found = xdo(env, 'search', '--onlyvisible', '--name', name).split()
        if found or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    if not found:
        raise RuntimeError('no window named %s appeared on %s; windows: %s' % (
            name, env['DISPLAY'], xdo(env, 'search', '--name', '.*').split()))
    time.sleep(0.5)  # mapped is not yet drawn
    geometry = dict(l.split('=') for l in xdo(env, 'getwindowgeometry', '--shell', found[0]).split())
    return int(geometry['X']), int(geometry['Y'])


def own_display(home):
    """An Xvfb of its own, and the environment of a program on it with `home` as its home, runtime
    folder and Wine prefix's parent: (Xvfb process, environment)."""
    display = free_display()
    xvfb = subprocess.Popen(['Xvfb', display, '-screen', '0', '1280x900x24'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.8)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=home, HOME=home, WINEPREFIX=os.path.join(home, 'wine'))
    for k in ('QT_QPA_PLATFORM', 'QT_ACCESSIBILITY', 'QT_LINUX_ACCESSIBILITY_ALWAYS_ON'):
        env.pop(k, None)
    return xvfb, env


def click(env, origin, offset):
    xdo(env, 'mousemove', origin[0] + offset[0], origin[1] + offset[1], 'click', 1)
    time.sleep(0.5)


class Run:
    """One program on one pseudo-terminal under its own Xvfb."""

    def __init__(self, which, exe, page, log, loop_probe=True):
        self.which, self.tmp = which, tempfile.mkdtemp(prefix='peer-stream-')
        self.master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.pauses = []  # (time, longest pause of that second in ms)
        self.xvfb, self.env = own_display(self.tmp)
        if loop_probe:  # its report wakes the program once a second
            self.env['LUMTOR_LOOP_PAUSE_REPORT'] = '1'
        self.proc = None
        try:
            self.proc = self.start_cutecom() if which == 'cutecom' else self.start_lumtor(exe, page, log)
        except Exception:
            self.close()
            raise
        time.sleep(1.0)

    def start_cutecom(self):
        conf = os.path.join(self.tmp, '.config', 'CuteCom')
        os.makedirs(conf)
        open(os.path.join(conf, 'CuteCom5.conf'), 'w').write(
            '[sessions]\n1\\BaudRate=230400\n1\\DataBits=8\n1\\Device=%s\n1\\FlowControl=0\n'
            '1\\OpenMode=3\n1\\Parity=0\n1\\StopBits=1\n1\\autoReconnect=false\n1\\name=Default\nsize=1\n'
            % os.ttyname(self.slave))
        proc = subprocess.Popen(['cutecom'], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        click(self.env, window_origin(self.env, 'CuteCom'), CUTECOM_OPEN)
        return proc

    def start_lumtor(self, exe, page, log):
        prefix = self.env['WINEPREFIX']
        os.makedirs(os.path.join(prefix, 'dosdevices'))
        os.makedirs(os.path.join(prefix, 'drive_c', 'Ostrane'))
        os.symlink(os.ttyname(self.slave), os.path.join(prefix, 'dosdevices', 'com7'))
        open(os.path.join(prefix, 'drive_c', 'Ostrane', 'CSerial.ini'), 'w').write('[Configuracao]\r\nPorta=COM7\r\n')
        run_dir = os.path.join(self.tmp, 'bin')  # a copy, so that its Lumtor.ini stays in this run's folder
        os.makedirs(run_dir)
        shutil.copy(exe, run_dir)
        proc = subprocess.Popen([os.path.join(run_dir, os.path.basename(exe))], env=self.env, cwd=self.tmp,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        threading.Thread(target=self.read_pauses, args=(proc.stderr,), daemon=True).start()
        origin = window_origin(self.env, 'Lumtor')
        click(self.env, origin, TAB[page])
        if page == 'teste':
            click(self.env, origin, TEST_START)
            if log:
                click(self.env, origin, LOG_BOX)
        return proc

    def read_pauses(self, stream):
        for line in stream:
            words = line.split()
            if len(words) == 3 and words[0] == 'loop-pause-ms':
                self.pauses.append((time.monotonic(), float(words[1])))

    def stream(self, seconds, sample=None):
        """Writes at line speed for `seconds`; returns (cpu seconds, bytes left unread)."""
        cpu0, t0 = cpu_seconds(self.proc.pid), time.monotonic()
        unread = stream_traffic(self.master, seconds, sample)
        self.window = (t0 + 1, time.monotonic())  # the first second holds the start of the stream
        time.sleep(1.0)
        return cpu_seconds(self.proc.pid) - cpu0, unread

    def longest_pause(self):
        inside = [ms for t, ms in self.pauses if self.window[0] <= t <= self.window[1] + 1]
        return max(inside) if inside else None

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            end_process(self.proc)
        self.xvfb.terminate()
        self.xvfb.wait()
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.tmp, ignore_errors=True)


def side_by_side(args):
    cpu = {'lumtor': [], 'cutecom': []}
    for _ in range(args.rounds):
        for which in ('lumtor', 'cutecom'):
            run = Run(which, args.lumtor, args.page, args.log)
            perf = None
            try:
                if args.perf and which == 'lumtor':
                    perf = subprocess.Popen(['perf', 'record', '-F', '999', '--call-graph', 'dwarf,16384', '-o', args.perf, '-p', str(run.proc.pid)],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                used, unread = run.stream(args.seconds)
                if perf:
                    perf.send_signal(2)
                    perf.wait()
                alive = run.proc.poll() is None
                peak = status_mib(run.proc.pid, 'VmHWM') if alive else 0
                pause = run.longest_pause()
            finally:
                run.close()
            cpu[which].append(used)
            print('%-8s %4.0f s  cpu %6.2f s = %5.1f%% of a core  peak %6.1f MiB  unread %7d B  %s  alive %s'
                  % (which, args.seconds, used, 100 * used / args.seconds, peak, unread,
                     'longest loop pause %5.1f ms' % pause if pause is not None else '                         ',
                     alive), flush=True)
    ratio = statistics.median(cpu['lumtor']) / max(statistics.median(cpu['cutecom']), 1e-9)
    print('cpu ratio lumtor/cutecom (medians, page %s%s): %.3f'
          % (args.page, ', log ticked' if args.log else '', ratio))


def memory(args):
    run = Run('lumtor', args.lumtor, args.page, args.log)
    samples = []

    def sample(elapsed):
        samples.append((elapsed, status_mib(run.proc.pid, 'VmRSS')))
        if int(elapsed) % 60 < 10:
            print('minute %4.1f  rss %6.1f MiB' % (elapsed / 60, samples[-1][1]), flush=True)

    try:
        used, unread = run.stream(args.memory * 60, sample)
        pause = run.longest_pause()
    finally:
        run.close()
    first = [rss for t, rss in samples if t >= 60][0]
    print('page %s%s, %d min: rss minute 1 %.1f MiB, end %.1f MiB, change %+.1f MiB; cpu %.1f%% of a core; '
          'unread %d B; longest loop pause %s ms'
          % (args.page, ', log ticked' if args.log else '', args.memory, first, samples[-1][1],
             samples[-1][1] - first, 100 * used / (args.memory * 60), unread, pause))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('lumtor')
    parser.add_argument('--seconds', type=float, default=30)
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--page', choices=sorted(TAB), default='comunicacao')
    parser.add_argument('--log', action='store_true')
    parser.add_argument('--memory', type=float, metavar='MINUTES')
    parser.add_argument('--perf', metavar='FILE')
    args = parser.parse_args()
    args.lumtor = os.path.abspath(args.lumtor)
    if args.memory:
        memory(args)
    else:
        side_by_side(args)


if __name__ == '__main__':
    sys.exit(main())
