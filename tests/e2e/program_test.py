#!/usr/bin/env python3
"""The real program in a real X server: real clicks and keys from xdotool.

Starts its own Xvfb (the display number chosen by the server, so parallel runs
do not collide), runs every wait under a timeout, and always ends the program
and the server. Leaves screenshots of the window and of the error box in --out.
"""
import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

ARGS = None
WAIT = 30  # seconds for anything to appear on screen or on disk


def run(*cmd, timeout=20, check=True):
    return subprocess.run(cmd, env=TestProgram.env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=timeout, check=check)


def poll(what, probe, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")


def visible_windows(name):
    found = run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False)
    return found.stdout.split()


def geometry(window):
    out = run("xdotool", "getwindowgeometry", "--shell", window).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def screenshot(name, box=None):
    path = os.path.join(ARGS.out, name)
    run(ARGS.grab, path)
    if box:
        x, y, w, h = box
        with Image.open(path) as shot:
            shot.crop((x, y, x + w, y + h)).save(path)
    return path


class TestProgram(unittest.TestCase):
    env = None
    xvfb = None

    @classmethod
    def setUpClass(cls):
        for tool in ("Xvfb", "xdotool", "xprop"):
            # The test command installs them; a missing one is a failure, not a skip.
            if shutil.which(tool) is None:
                raise AssertionError(f"{tool} is not installed")
        read_end, write_end = os.pipe()
        cls.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
             "-dpi", "96", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        display = b""
        deadline = time.monotonic() + WAIT
        while not display.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 1)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                display += chunk
        os.close(read_end)
        if not display.strip():
            cls.tearDownClass()
            raise AssertionError("Xvfb did not report a display")
        runtime = tempfile.mkdtemp(prefix="pidcompare-runtime-")
        os.chmod(runtime, 0o700)
        cls.env = dict(os.environ, DISPLAY=":" + display.decode().strip(), QT_QPA_PLATFORM="xcb",
                       XDG_RUNTIME_DIR=runtime, LC_ALL="C.UTF-8")
        cls.env.pop("WAYLAND_DISPLAY", None)

    @classmethod
    def tearDownClass(cls):
        if cls.xvfb:
            cls.xvfb.terminate()
            try:
                cls.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                cls.xvfb.kill()
                cls.xvfb.wait()

    def start(self, workdir):
        log = open(os.path.join(workdir, "program.log"), "wb")
        self.addCleanup(log.close)
        program = subprocess.Popen([ARGS.program], cwd=workdir, env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log)

        def stop():
            if program.poll() is None:
                program.send_signal(signal.SIGTERM)
                try:
                    program.wait(10)
                except subprocess.TimeoutExpired:
                    program.kill()
                    program.wait()
        self.addCleanup(stop)
        return program

    def workdir(self):
        path = tempfile.mkdtemp(prefix="pidcompare-e2e-")
        self.addCleanup(shutil.rmtree, path, True)
        return path

    def test_ok_rewrites_the_files_and_double_click_exports(self):
        workdir = self.workdir()
        names = ("memo1.txt", "memo3.txt", "memo5.txt")
        expected = {}
        for name in names:
            with open(os.path.join(ARGS.examples, name), "rb") as f:
                expected[name] = f.read()
            # Bare line feeds: the program must write them back as CR LF.
            with open(os.path.join(workdir, name), "wb") as f:
                f.write(expected[name].replace(b"\r\n", b"\n"))
        self.start(workdir)
        form = poll("the window Form1", lambda: visible_windows("Form1"))[0]
        x, y, width, height = geometry(form)
        self.assertEqual((x, y, width, height), (835, 256, 947, 585))

        # "OK": 48, 358, 75 x 25 inside the 179 wide panel at the right.
        run("xdotool", "mousemove", "--sync", str(x + width - 179 + 48 + 37), str(y + 358 + 12),
            "click", "1")

        def rewritten():
            contents = {}
            for name in names:
                with open(os.path.join(workdir, name), "rb") as f:
                    contents[name] = f.read()
            return contents == expected
        poll("the parameter files to be rewritten", rewritten)

        def curves_drawn():
            time.sleep(0.5)
            with Image.open(screenshot("form1.png", (x, y, width, height))) as shot:
                colours = shot.convert("RGB").getcolors(width * height)
            counts = {c: n for n, c in colours}
            return all(counts.get(c, 0) > 100 for c in ((255, 0, 0), (0, 128, 0), (0, 0, 255)))
        poll("red, green and blue curves on screen", curves_drawn)

        chart_width = width - 179
        run("xdotool", "mousemove", "--sync", str(x + chart_width // 2), str(y + height // 2),
            "click", "--repeat", "2", "--delay", "80", "1")
        bitmap = os.path.join(workdir, "tmp.bmp")
        poll("tmp.bmp", lambda: os.path.exists(bitmap) and os.path.getsize(bitmap) > 54)
        time.sleep(0.5)  # let the writer finish before reading
        with Image.open(bitmap) as image:
            self.assertEqual(image.format, "BMP")
            self.assertEqual(image.size, (chart_width, height))

    def test_empty_directory_shows_the_error_box_before_the_window(self):
        workdir = self.workdir()
        program = self.start(workdir)
        title = os.path.basename(ARGS.program).split(".")[0]
        title = title[:1] + title[1:].lower()
        box = poll("the error box", lambda: visible_windows(title))[0]
        self.assertEqual(visible_windows("Form1"), [], "the window came up before the error box")
        self.assertIn(f'"{title}"', run("xprop", "-id", box, "WM_CLASS").stdout)
        screenshot("error_box.png", geometry(box))

        run("xdotool", "key", "Return")
        form = poll("the window Form1 after OK", lambda: visible_windows("Form1"))[0]
        poll("the error box to close", lambda: visible_windows(title) == [])
        self.assertEqual(run("xdotool", "getwindowname", form).stdout.strip(), "Form1")
        # Taskbars find the program's title in the class and the icon name.
        self.assertIn(f'"{title}"', run("xprop", "-id", form, "WM_CLASS").stdout)
        self.assertIn(f'"{title}"', run("xprop", "-id", form, "_NET_WM_ICON_NAME").stdout)
        time.sleep(1)  # closing the box before the event loop ran must not end the program
        self.assertIsNone(program.poll())
        self.assertEqual(visible_windows("Form1"), [form])
        self.assertEqual(sorted(os.listdir(workdir)), ["program.log"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("--program", "--grab", "--examples", "--out"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
