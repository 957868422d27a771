#!/usr/bin/env python3
"""The cost of a click on "OK" as the user meets it, measured from outside.

For each Limit, beside each other in one run and in turns:

- the bare run: `pidcompare --batch` on the same parameter files (the
  simulation alone, nothing kept), its CPU time and wall time;
- the click: the real program in its own Xvfb on the example parameters with
  that Limit, "OK" clicked (a button press and release sent through the
  XTEST extension on a connection opened beforehand, so that the clock starts
  when the click goes to the server, not when a helper program starts),
  waited on until the parameter files
  are rewritten and the process has gone idle (no CPU time used for a while):
  its CPU time and wall time from the click to idle, and its peak resident
  memory over the idle figure before the click, per point;
- the next click: Limit set to 40 in the window and "OK" clicked again, from
  the click to idle (emptying the chart of the first click's points);
- then the CPU time of a zoom (left drag) and of a pan (right drag) over the
  curves of the first click (with --drags).

Several --program options measure several builds side by side (e.g. before
and after a change), each in turn at every repetition. The summary gives the
medians and the ratios of click to bare run.

    bench/click/measure_click.py --program build/app/pidcompare --limit 10000000 --limit 100000000
"""
import argparse
import ctypes
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")
NEXT_LIMIT = 40
# The window's layout at 96 dots per inch, from the panel's left edge: OK,
# and the first line of the schedule's value box.
OK_AT = (48 + 37, 358 + 12)
LIMIT_LINE_AT = (1 + 87 + 30, 177 + 22)
PANEL_WIDTH = 179


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime of all threads


def status_kib(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                               "-dpi", "96", "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    display = b""
    while not display.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 30)
        if not ready:
            break
        piece = os.read(read_end, 16)
        if not piece:
            break
        display += piece
    os.close(read_end)
    return server, ":" + display.decode().strip()


def cpu_until_idle(pid, since):
    """CPU time used from since until the process has used none for 0.5 s,
    and when it last used some."""
    last, quiet_since = cpu_seconds(pid), time.monotonic()
    while time.monotonic() - quiet_since < 0.5:
        time.sleep(0.01)
        now = cpu_seconds(pid)
        if now != last:
            last, quiet_since = now, time.monotonic()
    return last - since, quiet_since


def write_memo5(folder, examples, limit):
    with open(os.path.join(examples, "memo5.txt"), "rb") as f:
        lines = f.read().split(b"\r\n")
    with open(os.path.join(folder, "memo5.txt"), "wb") as f:
        f.write(b"\r\n".join([str(limit).encode()] + lines[1:]))


def work_folder(examples, limit):
    folder = tempfile.mkdtemp(prefix="pidcompare-click-")
    for name in ("memo1.txt", "memo3.txt"):
        shutil.copy(os.path.join(examples, name), folder)
    write_memo5(folder, examples, limit)
    return folder


def bare_run(program, examples, limit):
    """CPU and wall seconds of `program --batch` at limit."""
    folder = work_folder(examples, limit)
    try:
        start = time.monotonic()
        child = subprocess.Popen([program, "--batch"], cwd=folder, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 env=dict(os.environ, LC_ALL="C.UTF-8"))
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            sys.exit(f"{program} --batch at Limit {limit} failed with status {child.returncode}")
        return {"cpu": usage.ru_utime + usage.ru_stime, "wall": wall}
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Buttons:
    """Mouse buttons pressed through XTEST on a connection of our own, made
    once: a click costs a few microseconds here, where starting xdotool for it
    takes 0.1-0.2 s before the click reaches the server."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            sys.exit(f"cannot open display {display}")

    def click(self, button=1):
        self.xtst.XTestFakeButtonEvent(self.display, button, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, button, 0, 0)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


class Window:
    """The real program on display, in a folder of its own."""

    def __init__(self, program, examples, limit, display):
        self.folder = work_folder(examples, limit)
        self.env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        self.process = subprocess.Popen([program], cwd=self.folder, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = []
        for _ in range(100):
            window = self.xdotool("search", "--onlyvisible", "--name", "^Form1$").stdout.split()
            if window:
                break
            time.sleep(0.1)
        if not window:
            sys.exit("the window did not appear")
        time.sleep(1)
        geometry = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell",
                                                                 window[0]).stdout.split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        self.width, self.height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        self.panel = self.x + self.width - PANEL_WIDTH
        self.buttons = Buttons(display)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, check=False)

    def saved_at(self):
        return os.stat(os.path.join(self.folder, "memo5.txt")).st_mtime_ns

    def click_ok(self, points):
        """CPU and wall seconds from the click to idle, with the peak memory
        over the idle figure before it, per point."""
        pid = self.process.pid
        cpu_until_idle(pid, 0)
        with open(f"/proc/{pid}/clear_refs", "w") as f:
            f.write("5")  # the peak starts again from here
        idle_rss = status_kib(pid, "VmRSS")
        saved = self.saved_at()
        self.move_to(self.panel + OK_AT[0], self.y + OK_AT[1])
        cpu_before = cpu_seconds(pid)
        wall_before = time.monotonic()
        self.buttons.click()
        while self.saved_at() == saved:
            time.sleep(0.01)
        cpu, quiet_since = cpu_until_idle(pid, cpu_before)
        peak = status_kib(pid, "VmHWM")
        return {"cpu": cpu, "wall": quiet_since - wall_before, "peak_mib": (peak - idle_rss) / 1024,
                "bytes_per_point": (peak - idle_rss) * 1024 / points}

    def move_to(self, x, y):
        # Away first: a synchronous move to where the pointer already is waits
        # for a motion that never comes (xdotool gives up after 15 s).
        self.xdotool("mousemove", "0", "0")
        self.xdotool("mousemove", "--sync", str(x), str(y))

    def type_limit(self, limit):
        self.xdotool("mousemove", "--sync", str(self.panel + LIMIT_LINE_AT[0]), str(self.y + LIMIT_LINE_AT[1]),
                     "click", "1", "key", "ctrl+Home", "shift+End", "type", str(limit))
        cpu_until_idle(self.process.pid, 0)

    def drag_cpu(self, button, start, end):
        # The chart fills the window left of the panel; drags well inside its plot.
        chart_width = self.width - PANEL_WIDTH
        at = lambda fx, fy: (str(self.x + int(chart_width * fx)), str(self.y + int(self.height * fy)))
        self.move_to(*at(*start))
        time.sleep(0.3)
        before = cpu_seconds(self.process.pid)
        self.xdotool("mousedown", button, "mousemove", "--sync", *at(*end), "mouseup", button)
        cpu, _ = cpu_until_idle(self.process.pid, before)
        return cpu

    def close(self):
        self.buttons.close()
        self.process.terminate()
        self.process.wait(30)
        shutil.rmtree(self.folder, ignore_errors=True)


def measure(program, examples, limit, display, next_click, drags):
    figures = {"bare": bare_run(program, examples, limit)}
    window = Window(program, examples, limit, display)
    try:
        figures["click"] = window.click_ok(3 * (limit + 1))
        if drags:
            figures["zoom"] = window.drag_cpu("1", (0.3, 0.3), (0.6, 0.6))
            figures["pan"] = window.drag_cpu("3", (0.5, 0.5), (0.35, 0.55))
        if next_click:
            window.type_limit(NEXT_LIMIT)
            figures["next"] = window.click_ok(3 * (NEXT_LIMIT + 1))
    finally:
        window.close()
    return figures


def report(program, limit, figures):
    bare, click = figures["bare"], figures["click"]
    line = (f"{program} Limit {limit}: bare run CPU {bare['cpu']:.3f} s, wall {bare['wall']:.3f} s; "
            f"click CPU {click['cpu']:.3f} s ({click['cpu'] / bare['cpu']:.2f} x), "
            f"wall {click['wall']:.3f} s ({click['wall'] / bare['wall']:.2f} x), "
            f"peak {click['peak_mib']:.1f} MiB = {click['bytes_per_point']:.2f} bytes a point")
    if "zoom" in figures:
        line += f"; zoom CPU {figures['zoom']:.3f} s, pan CPU {figures['pan']:.3f} s"
    if "next" in figures:
        line += f"; next click (Limit {NEXT_LIMIT}) CPU {figures['next']['cpu']:.3f} s, wall {figures['next']['wall']:.3f} s"
    print(line, flush=True)


def summary(results):
    print("\nMedians (click over bare run of the same Limit):")
    for (program, limit), runs in results.items():
        med = lambda f: statistics.median(f(r) for r in runs)
        text = (f"{program} Limit {limit} ({len(runs)} runs): "
                f"click CPU {med(lambda r: r['click']['cpu']):.3f} s / bare {med(lambda r: r['bare']['cpu']):.3f} s "
                f"= {med(lambda r: r['click']['cpu'] / r['bare']['cpu']):.2f} x; "
                f"wall {med(lambda r: r['click']['wall']):.3f} s / {med(lambda r: r['bare']['wall']):.3f} s "
                f"= {med(lambda r: r['click']['wall'] / r['bare']['wall']):.2f} x; "
                f"{med(lambda r: r['click']['bytes_per_point']):.2f} bytes a point")
        if all("next" in r for r in runs):
            text += (f"; next click CPU {med(lambda r: r['next']['cpu']):.3f} s, "
                     f"wall {med(lambda r: r['next']['wall']):.3f} s")
        print(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", action="append", required=True,
                        help="the program to measure; give several to measure them side by side")
    parser.add_argument("--limit", type=int, action="append",
                        help="Limit of the click (several allowed; default 10000000)")
    parser.add_argument("--repeat", type=int, default=1, help="rounds, each measuring every program in turn")
    parser.add_argument("--no-next", dest="next_click", action="store_false",
                        help=f"leave out the next click at Limit {NEXT_LIMIT}")
    parser.add_argument("--drags", action="store_true", help="also time a zoom and a pan after the click")
    parser.add_argument("--examples", default=os.path.join(os.path.dirname(__file__), "../../data/examples"))
    args = parser.parse_args()
    limits = args.limit or [10_000_000]
    programs = [os.path.abspath(p) for p in args.program]

    with open("/proc/loadavg") as f:
        print(f"load average at the start: {' '.join(f.read().split()[:3])}", flush=True)
    server, display = start_xvfb()
    results = {}
    try:
        for _ in range(args.repeat):
            for limit in limits:
                for program in programs:
                    figures = measure(program, args.examples, limit, display, args.next_click, args.drags)
                    report(program, limit, figures)
                    results.setdefault((program, limit), []).append(figures)
    finally:
        server.terminate()
        server.wait(10)
    with open("/proc/loadavg") as f:
        print(f"load average at the end: {' '.join(f.read().split()[:3])}")
    summary(results)


if __name__ == "__main__":
    main()
