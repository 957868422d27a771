#!/usr/bin/env python3
"""The cost of one click on "OK" as the user meets it, measured from outside.

Starts the real program in its own Xvfb on the example parameters with the
given Limit, clicks "OK" with xdotool, and waits until the parameter files
are rewritten and the process has gone idle (no CPU time used for a while).
Prints the process's CPU time from the click to idle, the wall time, and its
peak resident memory over the idle figure before the click, per point; then
the CPU time of a zoom (left drag) and of a pan (right drag) over the curves.

    bench/click/measure_click.py --program build/app/pidcompare --limit 10000000
"""
import argparse
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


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
    """CPU time used from since until the process has used none for 0.5 s."""
    last, quiet_since = cpu_seconds(pid), time.monotonic()
    while time.monotonic() - quiet_since < 0.5:
        time.sleep(0.05)
        now = cpu_seconds(pid)
        if now != last:
            last, quiet_since = now, time.monotonic()
    return last - since, quiet_since


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--limit", type=int, default=10_000_000)
    parser.add_argument("--examples", default=os.path.join(os.path.dirname(__file__), "../../data/examples"))
    args = parser.parse_args()

    server, display = start_xvfb()
    workdir = tempfile.mkdtemp(prefix="pidcompare-click-")
    program = None
    try:
        for name in ("memo1.txt", "memo3.txt"):
            shutil.copy(os.path.join(args.examples, name), workdir)
        with open(os.path.join(args.examples, "memo5.txt"), "rb") as f:
            lines = f.read().split(b"\r\n")
        with open(os.path.join(workdir, "memo5.txt"), "wb") as f:
            f.write(b"\r\n".join([str(args.limit).encode()] + lines[1:]))
        saved_at = os.path.getmtime(os.path.join(workdir, "memo5.txt"))
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        program = subprocess.Popen([os.path.abspath(args.program)], cwd=workdir, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xdotool = lambda *a: subprocess.run(["xdotool", *a], env=env, capture_output=True, text=True, check=False)
        window = ""
        for _ in range(100):
            window = xdotool("search", "--onlyvisible", "--name", "^Form1$").stdout.split()
            if window:
                break
            time.sleep(0.1)
        if not window:
            sys.exit("the window did not appear")
        time.sleep(1)
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window[0]).stdout.split())
        x, y, width = int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"])
        idle_rss = status_kib(program.pid, "VmRSS")
        cpu_before = cpu_seconds(program.pid)
        wall_before = time.monotonic()
        xdotool("mousemove", "--sync", str(x + width - 179 + 48 + 37), str(y + 358 + 12), "click", "1")
        # Done: the files are saved and the process has used no CPU for 0.5 s.
        while os.path.getmtime(os.path.join(workdir, "memo5.txt")) == saved_at:
            time.sleep(0.05)
        cpu, quiet_since = cpu_until_idle(program.pid, cpu_before)
        wall = quiet_since - wall_before
        peak = status_kib(program.pid, "VmHWM")
        points = 3 * (args.limit + 1)
        print(f"Limit {args.limit}: CPU {cpu:.3f} s from click to idle, wall {wall:.3f} s; "
              f"peak RSS over idle {(peak - idle_rss) / 1024:.1f} MiB = "
              f"{(peak - idle_rss) * 1024 / points:.2f} bytes a point")
        # The chart fills the window left of the panel; drags well inside its plot.
        chart_width, height = width - 179, int(geometry["HEIGHT"])
        at = lambda fx, fy: (str(x + int(chart_width * fx)), str(y + int(height * fy)))
        for name, button, start, end in (("zoom", "1", at(0.3, 0.3), at(0.6, 0.6)),
                                         ("pan", "3", at(0.5, 0.5), at(0.35, 0.55))):
            xdotool("mousemove", "--sync", *start)
            time.sleep(0.3)
            before = cpu_seconds(program.pid)
            xdotool("mousedown", button, "mousemove", "--sync", *end, "mouseup", button)
            cpu, _ = cpu_until_idle(program.pid, before)
            print(f"{name}: CPU {cpu:.3f} s")
    finally:
        if program:
            program.terminate()
            program.wait(10)
        server.terminate()
        server.wait(10)
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
