#!/usr/bin/python3
"""Start and rest of Lumtor beside a bare Qt window (QMainWindow + QLabel), each under its own Xvfb.

Start: in turns (Lumtor, bare window, ...), the time from starting the program to its window
being visible (xdotool asked every 5 ms) and the resident memory a second later; then the medians
and their ratio. Rest: Lumtor alone, its window shown, no port open (or, with --port-open, its
communication page open on a pseudo-terminal on which nothing arrives); over REST seconds, the
context switches of all its threads (voluntary and not), its clock ticks (user + system) and the
processor time the scheduler counted for each thread (to the microsecond).

  start_and_rest.py LUMTOR BARE_WINDOW [--rounds 3] [--rest 60] [--port-open]

BARE_WINDOW is build/bench_gui_bare_window. Needs xvfb and xdotool. Never run by the tests.
"""
import argparse, glob, os, shutil, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_stream import Run, end_process, own_display, status_mib, xdo  # noqa: E402


def clock_ticks(pid):
    fields = open('/proc/%d/stat' % pid).read().rsplit(')', 1)[1].split()
    return int(fields[11]) + int(fields[12])


def threads(pid):
    """(context switches, voluntary and not; processor nanoseconds) of each live thread, by id."""
    counts = {}
    for task in glob.glob('/proc/%d/task/*' % pid):
        try:
            switches = sum(int(line.split()[1]) for line in open(task + '/status')
                           if line.startswith(('voluntary_ctxt_switches:', 'nonvoluntary_ctxt_switches:')))
            counts[int(os.path.basename(task))] = (switches, int(open(task + '/schedstat').read().split()[0]))
        except OSError:
            pass  # the thread ended while being read
    return counts


class Session:
    """One program under its own Xvfb, with a home and a Wine prefix of its own (no ports)."""

    def __init__(self, exe, title):
        self.tmp = tempfile.mkdtemp(prefix='start-rest-')
        self.xvfb, self.env = own_display(self.tmp)
        run_dir = os.path.join(self.tmp, 'bin')  # a copy, so that its settings file stays here
        os.makedirs(run_dir)
        shutil.copy(exe, run_dir)
        begin = time.monotonic()
        self.proc = subprocess.Popen([os.path.join(run_dir, os.path.basename(exe))], env=self.env, cwd=self.tmp,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not xdo(self.env, 'search', '--onlyvisible', '--name', title).split():
            if time.monotonic() - begin > 30:
                raise RuntimeError('no window named %s' % title)
            time.sleep(0.005)
        self.start_s = time.monotonic() - begin

    def close(self):
        end_process(self.proc)
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


def start(args):
    runs = {'lumtor': [], 'bare': []}
    for _ in range(args.rounds):
        for which, exe, title in (('lumtor', args.lumtor, 'Lumtor'), ('bare', args.bare, 'Bare Qt window')):
            session = Session(exe, title)
            try:
                time.sleep(1.0)
                rss = status_mib(session.proc.pid, 'VmRSS')
            finally:
                session.close()
            runs[which].append((session.start_s, rss))
            print('%-7s start to visible window %6.3f s  resident %6.1f MiB' % (which, session.start_s, rss), flush=True)
    median = {w: (statistics.median(s for s, _ in r), statistics.median(m for _, m in r)) for w, r in runs.items()}
    print('medians: lumtor %.3f s %.1f MiB, bare window %.3f s %.1f MiB; start ratio %.2f' % (
        median['lumtor'][0], median['lumtor'][1], median['bare'][0], median['bare'][1],
        median['lumtor'][0] / median['bare'][0]))


def rest(args):
    if args.port_open:
        session = Run('lumtor', args.lumtor, 'comunicacao', False, loop_probe=False)
    else:
        session = Session(args.lumtor, 'Lumtor')
    try:
        time.sleep(3.0)  # the boxes prepared after start, and the first refreshes
        pid = session.proc.pid
        before, ticks = threads(pid), clock_ticks(pid)
        time.sleep(args.rest)
        after, ticks = threads(pid), clock_ticks(pid) - ticks
    finally:
        session.close()
    # Only threads alive at both readings can be compared; one that came or went meanwhile is named.
    lasting = sorted(set(before) & set(after))
    switches = {tid: after[tid][0] - before[tid][0] for tid in lasting}
    cpu_ms = {tid: (after[tid][1] - before[tid][1]) / 1e6 for tid in lasting}
    others = [tid for tid in lasting if tid != pid]
    changed = sorted(set(before) ^ set(after))
    hz = os.sysconf('SC_CLK_TCK')
    print('rest %d s, %s: main thread %d context switches (%.2f a second) and %.2f ms of processor; its %d other '
          'threads %d and %.2f ms; %d clock ticks = %.3f %% of a core (scheduler: %.4f %%)%s' % (
              args.rest, 'port open on the communication page' if args.port_open else 'no port open',
              switches.get(pid, 0), switches.get(pid, 0) / args.rest, cpu_ms.get(pid, 0.0), len(others),
              sum(switches[t] for t in others), sum(cpu_ms[t] for t in others), ticks, 100.0 * ticks / hz / args.rest,
              100.0 * sum(cpu_ms.values()) / 1000 / args.rest,
              '; threads that came or went: %s' % changed if changed else ''))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('lumtor')
    parser.add_argument('bare')
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--rest', type=int, default=60, metavar='SECONDS')
    parser.add_argument('--only', choices=('start', 'rest'))
    parser.add_argument('--port-open', action='store_true', help='rest with the communication page open on a port')
    args = parser.parse_args()
    args.lumtor, args.bare = os.path.abspath(args.lumtor), os.path.abspath(args.bare)
    if args.only != 'rest':
        start(args)
    if args.only != 'start':
        rest(args)


if __name__ == '__main__':
    main()
