#!/usr/bin/env python3
"""The real program in a real X server: real clicks and keys from xdotool.

Each test starts an Xvfb of its own (the display number chosen by the server,
so that tests run side by side never collide), with a window manager where it
needs one, runs every wait under a timeout, and always ends the program and
the servers. The program's messages come on standard error with the test's.
Leaves screenshots of the window and of the error box in --out.

ctest runs each test alone, in a process of its own:
    program_test.py --program ... --out ... TestProgram.test_<name>
"""
import argparse
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import typing
import unittest

from PIL import Image

ARGS = None
WAIT = 30  # seconds for anything to appear on screen or on disk


def run(*cmd, timeout=20, check=True, env=None):
    return subprocess.run(cmd, env=env or TestProgram.env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=timeout, check=check)


def pointer_to(x, y, *then, env=None):
    """Moves the pointer to x, y and waits until it is there, then runs
    xdotool's commands then (a click, a drag, ...). xdotool waits 15 s for a
    move to where the pointer already is, which sends no event: that move is
    left out."""
    x, y = str(x), str(y)
    where = run("xdotool", "getmouselocation", "--shell", env=env).stdout
    values = dict(line.split("=", 1) for line in where.split())
    move = [] if (values["X"], values["Y"]) == (x, y) else ["mousemove", "--sync", x, y]
    if move or then:
        run("xdotool", *move, *then, env=env)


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


def screenshot(name, box=None, env=None):
    path = os.path.join(ARGS.out, name)
    run(ARGS.grab, path, env=env)
    if box:
        x, y, w, h = box
        with Image.open(path) as shot:
            shot.crop((x, y, x + w, y + h)).save(path)
    return path


def settled_screenshot(name, box=None, env=None):
    """A screenshot once the screen has stopped changing: two grabs in a row
    alike. Returns its image."""
    previous = [None]

    def alike():
        with Image.open(screenshot(name, box, env)) as shot:
            image = shot.convert("RGB")
        same = previous[0] is not None and image.tobytes() == previous[0].tobytes()
        previous[0] = image
        return image if same else None
    return poll(f"the screen to settle for {name}", alike)


def whole_image(path):
    """The image in path once it is there and whole (it loads to its last
    pixel), else None."""
    try:
        image = Image.open(path)
        image.load()
        return image
    except OSError:  # not there yet, a directory, or still being written
        return None


def curves_on_screen(name, box=None, env=None):
    """Whether a screenshot shows the red, green and blue curves."""
    with Image.open(screenshot(name, box, env)) as shot:
        counts = {c: n for n, c in shot.convert("RGB").getcolors(shot.width * shot.height)}
    return all(counts.get(c, 0) > 100 for c in ((255, 0, 0), (0, 128, 0), (0, 0, 255)))


def window_property(window, name, env=None):
    """The window's property name as xprop prints it, or "" once it is gone."""
    return run("xprop", "-id", window, name, check=False, env=env).stdout


def start_xvfb(dpi, size="1920x1080"):
    """An X server of size pixels at dpi dots per inch on a display number of
    its choosing: the server and ":N", or the server and None when it reported
    none. Without -noreset the server resets when its last client leaves, and
    a program that connects during the reset fails to start."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
         "-dpi", str(dpi), "-nolisten", "tcp", "-noreset"],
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
    return server, (":" + display.decode().strip()) if display.strip() else None


class Screen(typing.NamedTuple):
    """The X server a test runs on: its size in pixels, its dots per inch, and
    whether a window manager (openbox) runs on it."""
    size: str = "1920x1080"
    dpi: int = 96
    window_manager: bool = False


def on(screen):
    """Runs the test it marks on screen rather than on a plain Screen()."""
    def mark(test):
        test.screen = screen
        return test
    return mark


class TestProgram(unittest.TestCase):
    """Each test on an X server of its own, in working folders of its own, so
    that tests can run side by side (one process each, as ctest runs them)."""
    env = None  # the running test's environment: its display; run()'s default

    @classmethod
    def setUpClass(cls):
        for tool in ("Xvfb", "xdotool", "xprop", "xwininfo", "xclip", "prlimit", "openbox"):
            # The test command installs them; a missing one is a failure, not a skip.
            if shutil.which(tool) is None:
                raise AssertionError(f"{tool} is not installed")

    def setUp(self):
        wanted = getattr(getattr(self, self._testMethodName), "screen", Screen())
        server, display = start_xvfb(wanted.dpi, wanted.size)
        self.stop_later(server)
        self.assertIsNotNone(display, "Xvfb did not report a display")
        runtime = self.workdir("pidcompare-runtime-")
        os.chmod(runtime, 0o700)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=runtime, LC_ALL="C.UTF-8")
        env.pop("WAYLAND_DISPLAY", None)
        TestProgram.env = env
        if wanted.window_manager:
            self.stop_later(subprocess.Popen(["openbox"], env=env, stdin=subprocess.DEVNULL,
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            poll("the window manager", lambda: "window id" in run(
                "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout)

    def start(self, workdir, limit_address_space=None, scale_factor=None):
        command = [ARGS.program]
        if limit_address_space:
            command = ["prlimit", f"--as={limit_address_space}", "--"] + command
        env = dict(self.env)
        if scale_factor:
            env["QT_SCALE_FACTOR"] = str(scale_factor)
        # Its messages go with the test's own output.
        program = subprocess.Popen(command, cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                   stdout=sys.stderr, stderr=sys.stderr)
        self.stop_later(program)
        return program

    def workdir(self, prefix="pidcompare-e2e-"):
        path = tempfile.mkdtemp(prefix=prefix)
        self.addCleanup(shutil.rmtree, path, True)
        return path

    def workdir_with_examples(self, memo5=None, memo3=None, memo1=None):
        workdir = self.workdir()
        for name, text in (("memo1.txt", memo1), ("memo3.txt", memo3), ("memo5.txt", memo5)):
            shutil.copy(os.path.join(ARGS.examples, name), workdir)
            if text is not None:
                with open(os.path.join(workdir, name), "wb") as f:
                    f.write(text)
        return workdir

    def export(self, workdir, form, chart_width):
        """Double-clicks the middle of the chart and returns tmp.bmp's image
        once it is whole."""
        x, y, _, height = geometry(form)
        pointer_to(str(x + chart_width // 2), str(y + height // 2),
                   "click", "--repeat", "2", "--delay", "80", "1")
        return poll("the whole tmp.bmp", lambda: whole_image(os.path.join(workdir, "tmp.bmp")))

    def click_ok(self, form):
        x, y, width, _ = geometry(form)
        pointer_to(str(x + width - 179 + 48 + 37), str(y + 358 + 12),
                   "click", "1")

    def serve_clipboard(self, data):
        """Makes data the X clipboard's text, served by xclip until replaced."""
        if getattr(self, "clipboard", None):
            self.clipboard.terminate()
            self.clipboard.wait(10)
        self.clipboard = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], env=self.env,
                                          stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
        self.addCleanup(self.clipboard.wait, 10)
        self.addCleanup(self.clipboard.terminate)
        self.clipboard.stdin.write(data)
        self.clipboard.stdin.close()

        def served():
            out = subprocess.run(["xclip", "-out", "-selection", "clipboard"], env=self.env,
                                 stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
            return out.returncode == 0 and out.stdout == data
        poll("the clipboard to serve the text", served)

    def error_boxes(self):
        """The program's visible error boxes, told by their window role from
        its progress dialogs, which have the same title."""
        return [window for window in visible_windows(self.program_title())
                if '= "error"' in window_property(window, "WM_WINDOW_ROLE")]

    def colour_count(self, name, box, colour):
        with Image.open(screenshot(name, box)) as shot:
            colours = shot.convert("RGB").getcolors(box[2] * box[3])
        return {c: n for n, c in colours}.get(colour, 0)

    def stop_later(self, process):
        """Ends process, if it still runs, when the test is over."""
        def stop():
            process.terminate()  # SIGTERM; nothing once it has ended
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.addCleanup(stop)

    def start_program(self, workdir, env):
        program = subprocess.Popen([ARGS.program], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                   stdout=sys.stderr, stderr=sys.stderr)
        self.stop_later(program)
        return program

    def framed(self, name, env, placed=lambda outer: True, what=None):
        """The visible window called name once the window manager has framed
        it and placed holds for its outer frame (a window fits its frame once
        the manager has said how wide it is): its id, its client area and its
        outer frame on the screen."""
        last = [None]

        def found():
            windows = run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$",
                          check=False, env=env).stdout.split()
            if not windows or "=" not in window_property(windows[0], "_NET_FRAME_EXTENTS", env):
                return None
            try:
                client, outer = self.frame_of(windows[0], env)
            except (subprocess.CalledProcessError, KeyError, ValueError):
                return None  # gone meanwhile
            last[0] = outer
            return (windows[0], client, outer) if placed(outer) else None
        try:
            return poll(what or f"the framed window {name}", found)
        except AssertionError as error:
            raise AssertionError(f"{error}; its outer frame was {last[0]}") from None

    def frame_of(self, window, env):
        extents = run("xprop", "-id", window, "_NET_FRAME_EXTENTS", env=env).stdout
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
        info = run("xwininfo", "-id", window, env=env).stdout
        values = {k.strip(): v.strip() for k, v in
                  (line.split(":", 1) for line in info.splitlines() if ":" in line)}
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        width, height = int(values["Width"]), int(values["Height"])
        return (x, y, width, height), (x - left, y - top, width + left + right, height + top + bottom)

    def click_ok_from_the_right(self, client, scale, env):
        """Clicks "OK" by its place: 48, 358, 75 x 25 inside the panel 179
        wide at the window's right edge, in logical pixels of scale device
        pixels each."""
        x, y, width, _ = client
        pointer_to(str(round(x + width - scale * (179 - 48 - 37))),
                   str(round(y + scale * (358 + 12))), "click", "1", env=env)

    def fits_and_ok_saves(self, name, size, scale, env, expected_frame):
        """Starts the program on a display of size under a window manager: the
        whole frame on the screen at expected_frame, and "OK" clicked by its
        place from the right edge rewrites the parameter files and draws the
        curves. Leaves a screenshot name.png."""
        workdir = self.workdir()
        expected = {}
        for file in ("memo1.txt", "memo3.txt", "memo5.txt"):
            with open(os.path.join(ARGS.examples, file), "rb") as f:
                expected[file] = f.read()
            # Bare line feeds: the program writes them back as CR LF.
            with open(os.path.join(workdir, file), "wb") as f:
                f.write(expected[file].replace(b"\r\n", b"\n"))
        self.start_program(workdir, env)
        # The frame's sides are whole logical pixels: each may round by one.
        slack = 1 if scale == 1 else 2 * scale
        _, client, outer = self.framed("Form1", env, lambda outer: all(
            abs(actual - wanted) <= slack for actual, wanted in zip(outer, expected_frame)))
        screen_width, screen_height = (int(v) for v in size.split("x"))
        # At a fractional scale the frame's edges round to device pixels: one
        # may lie a device pixel beyond the logical one.
        edge = 0 if scale == int(scale) else 1
        self.assertGreaterEqual(outer[0], -edge, f"outer frame {outer}")
        self.assertGreaterEqual(outer[1], -edge, f"outer frame {outer}")
        self.assertLessEqual(outer[0] + outer[2], screen_width + edge, f"outer frame {outer}")
        self.assertLessEqual(outer[1] + outer[3], screen_height + edge, f"outer frame {outer}")
        self.click_ok_from_the_right(client, scale, env)

        def rewritten():
            for file, contents in expected.items():
                with open(os.path.join(workdir, file), "rb") as f:
                    if f.read() != contents:
                        return False
            return True
        poll("the parameter files to be rewritten", rewritten)
        poll("the curves on screen", lambda: curves_on_screen(name + ".png", env=env))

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
        pointer_to(str(x + width - 179 + 48 + 37), str(y + 358 + 12),
                   "click", "1")

        def rewritten():
            contents = {}
            for name in names:
                with open(os.path.join(workdir, name), "rb") as f:
                    contents[name] = f.read()
            return contents == expected
        poll("the parameter files to be rewritten", rewritten)

        poll("red, green and blue curves on screen",
             lambda: curves_on_screen("form1.png", (x, y, width, height)))

        chart_width = width - 179
        image = self.export(workdir, form, chart_width)
        self.assertEqual(image.format, "BMP")
        self.assertEqual(image.size, (chart_width, height))

    def test_empty_directory_shows_the_error_box_before_the_window(self):
        workdir = self.workdir()
        program = self.start(workdir)
        title = os.path.basename(ARGS.program).split(".")[0]
        title = title[:1] + title[1:].lower()
        box = poll("the error box", self.error_boxes)[0]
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
        # Closing the box before the event loop ran must not end the program:
        # the chart's menu opening shows the loop went on taking events.
        x, y, width, height = geometry(form)
        pointer_to(str(x + (width - 179) // 2), str(y + height // 2), "click", "3")
        poll("the chart's menu", lambda: self.menus(form))
        run("xdotool", "key", "Escape")
        poll("the menu to close", lambda: not self.menus(form))
        self.assertIsNone(program.poll())
        self.assertEqual(visible_windows("Form1"), [form])
        self.assertEqual(os.listdir(workdir), [])


    def test_paste_over_capacity_is_refused_and_the_next_start_loads_every_box(self):
        workdir = self.workdir_with_examples()
        program = self.start(workdir)
        form = poll("the window Form1", lambda: visible_windows("Form1"))[0]
        x, y, width, _ = geometry(form)
        memo1 = (str(x + width - 179 + 110), str(y + 40))
        with open(os.path.join(ARGS.examples, "memo1.txt"), "rb") as example:
            expected = example.read()
        # 300 KiB pasted at the end of Memo1's text is refused whole: "OK",
        # handled after the paste, saves the text as it was.
        self.serve_clipboard(b"1" * (300 * 1024))
        pointer_to(*memo1, "click", "1")
        run("xdotool", "key", "ctrl+End", "ctrl+v")
        self.ran(form, workdir)
        with open(os.path.join(workdir, "memo1.txt"), "rb") as f:
            self.assertEqual(f.read(), expected, "the refused text was saved")
        # A short note pasted after it is taken.
        self.serve_clipboard(b"\n# note")
        pointer_to(*memo1, "click", "1")
        run("xdotool", "key", "ctrl+End", "ctrl+v")
        self.click_ok(form)
        expected += b"\r\n# note"

        def saved():
            with open(os.path.join(workdir, "memo1.txt"), "rb") as f:
                return f.read() == expected
        poll("memo1.txt with the note and without the refused text", saved)
        for name in ("memo3.txt", "memo5.txt"):
            with open(os.path.join(workdir, name), "rb") as saved_file, \
                    open(os.path.join(ARGS.examples, name), "rb") as example:
                self.assertEqual(saved_file.read(), example.read(), name)

        program.terminate()
        program.wait(10)
        poll("the window to close", lambda: visible_windows("Form1") == [])
        self.start(workdir)
        form = poll("the window Form1 after the restart", lambda: visible_windows("Form1"))[0]
        # A refused parameter file shows its box before the window, which
        # comes only once the box is closed.
        self.assertEqual(self.error_boxes(), [], "the restart refused a parameter file")
        self.click_ok(form)
        poll("red curve drawn after the restart",
             lambda: self.colour_count("restart.png", geometry(form), (255, 0, 0)) > 100)

    def test_running_out_of_address_space_gives_one_box_and_a_usable_window(self):
        with open(os.path.join(ARGS.examples, "memo5.txt"), "rb") as f:
            memo5 = b"\r\n".join([b"2147483647"] + f.read().split(b"\r\n")[1:])
        workdir = self.workdir_with_examples(memo5)
        self.start(workdir, limit_address_space=1500000000)
        form = poll("the window Form1", lambda: visible_windows("Form1"))[0]
        self.click_ok(form)
        box = poll("the Out of memory box", self.error_boxes, timeout=240)[0]
        screenshot("out_of_memory.png", geometry(box))
        # Nothing marks the moment a second box would have come by: a second
        # watches for one.
        time.sleep(1)
        self.assertEqual(len(self.error_boxes()), 1)
        run("xdotool", "key", "Return")
        poll("the box to close", lambda: self.error_boxes() == [])
        # The points handed so far are drawn, and no box came with drawing them.
        box = geometry(form)
        poll("the red curve after the box",
             lambda: self.colour_count("after_out_of_memory.png", box, (255, 0, 0)) > 100)
        self.assertEqual(self.error_boxes(), [], "a second box followed the first")
        # A zoom works: the chart shows another part, with no box.
        x, y, width, height = box
        chart = (x, y, width - 179, height)
        before = settled_screenshot("before_zoom.png", chart)
        pointer_to(str(x + 200), str(y + 150), "mousedown", "1",
                   "mousemove", "--sync", str(x + 300), str(y + 250), "mousemove", "--sync", str(x + 400),
                   str(y + 350), "mouseup", "1", "mousemove", "--sync", str(x + width - 90), str(y + height - 60))
        poll("the readout to hide", lambda: not self.readouts())
        self.assertNotEqual(settled_screenshot("after_zoom.png", chart).tobytes(), before.tobytes(),
                            "the zoom changed nothing")
        self.assertEqual(self.error_boxes(), [])
        for name in ("memo1.txt", "memo3.txt"):
            with open(os.path.join(workdir, name), "rb") as saved, \
                    open(os.path.join(ARGS.examples, name), "rb") as example:
                self.assertEqual(saved.read(), example.read(), "a stopped run saved " + name)


    def test_unstable_run_keeps_its_left_axis_labels(self):
        # The loop overflows: the chart holds values up to about 1.8e308.
        workdir = self.workdir_with_examples(
            memo5=b"10000\r\n100000\r\n100000\r\n100000\r\n0\r\n1\r\n0\r\n0",
            memo3=b"2.1\r\n0\r\n0\r\n1", memo1=b"0\r\n0\r\n0\r\n1")
        self.start(workdir)
        form = poll("the window Form1", lambda: visible_windows("Form1"))[0]
        self.click_ok(form)
        box = poll("the overflow box", self.error_boxes)[0]
        screenshot("overflow_box.png", geometry(box))
        run("xdotool", "key", "Return")
        poll("the box to close", lambda: self.error_boxes() == [])
        _, _, width, height = geometry(form)
        image = self.export(workdir, form, width - 179).convert("RGB")
        image.save(os.path.join(ARGS.out, "unstable_export.png"))
        dark_left = sum(1 for px in range(2, 60) for py in range(10, height - 40)
                        if max(image.getpixel((px, py))) < 100)
        self.assertGreater(dark_left, 50, "no left-axis labels")
        red = sum(1 for px in range(0, image.width, 2) for py in range(0, image.height, 2)
                  if image.getpixel((px, py)) == (255, 0, 0))
        self.assertGreater(red, 10)

    def test_export_has_the_charts_size_in_device_pixels(self):
        workdir = self.workdir_with_examples()
        self.start(workdir, scale_factor=2)
        form = poll("the window Form1", lambda: visible_windows("Form1"))[0]
        x, y, width, height = geometry(form)
        # The design frame, 947 x 585 logical pixels, is more than the screen's
        # 960 x 540: the window takes the screen's height and moves in.
        self.assertLessEqual(abs(x - 2 * 13), 1)
        self.assertEqual((y, height), (0, 1080))
        self.assertLessEqual(abs(width - 2 * 947), 1)
        image = self.export(workdir, form, width - 2 * 179)
        self.assertEqual(image.size, (width - 2 * 179, height))

    @on(Screen("1366x768", window_manager=True))
    def test_window_fits_a_1366x768_screen_under_a_window_manager(self):
        # Moved in at its designed size.
        self.fits_and_ok_saves("screen_1366x768", "1366x768", 1, self.env, (419, 183, 947, 585))

    @on(Screen(window_manager=True))
    def test_window_fits_the_screen_at_a_scale_of_2_under_a_window_manager(self):
        # 960 x 540 logical pixels: as high as the screen, moved in.
        env = dict(self.env, QT_SCALE_FACTOR="2")
        self.fits_and_ok_saves("scale_2", "1920x1080", 2, env, (26, 0, 1894, 1080))

    @on(Screen(dpi=144, window_manager=True))
    def test_window_fits_the_screen_at_144_dots_per_inch_under_a_window_manager(self):
        # 1280 x 720 logical pixels of 1.5 device pixels: the designed size,
        # moved in.
        env = dict(self.env, QT_FONT_DPI="144")
        self.fits_and_ok_saves("dpi_144", "1920x1080", 1.5, env, (500, 202, 1420, 878))

    @on(Screen(window_manager=True))
    def test_progress_dialog_opens_centred_over_the_window_every_time(self):
        env = self.env
        workdir = self.workdir_with_examples()
        self.start_program(workdir, env)
        # Where the screen holds it: the designed frame exactly.
        form, client, outer = self.framed("Form1", env, lambda outer: outer == (835, 256, 947, 585))
        title = os.path.basename(ARGS.program).split(".")[0]
        title = title[:1] + title[1:].lower()
        centre = (outer[0] + outer[2] / 2, outer[1] + outer[3] / 2)
        for attempt in range(8):
            # A new Limit in Memo5's first line, then "OK": seconds of work.
            pointer_to(str(client[0] + client[2] - 40), str(client[1] + 200),
                       "click", "1", env=env)
            run("xdotool", "key", "ctrl+Home", "shift+End", env=env)
            run("xdotool", "type", str(100000000 + attempt), env=env)
            self.click_ok_from_the_right(client, 1, env)

            def centred(frame):
                return abs(frame[0] + frame[2] / 2 - centre[0]) + abs(frame[1] + frame[3] / 2 - centre[1]) <= 3
            self.framed(title, env, centred, f"run {attempt}'s dialog centred over the window frame {outer}")
            run(ARGS.grab, os.path.join(ARGS.out, f"progress_{attempt}.png"), env=env)
            run("xdotool", "key", "Escape", env=env)
            poll("the dialog to close", lambda: run(
                "xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False, env=env).stdout == "")

    @on(Screen(window_manager=True))
    def test_close_button_during_a_run_cancels_it_and_closes_the_window(self):
        env = self.env
        workdir = self.workdir()
        # Bare line feeds: a save would write them back as CR LF.
        for file in ("memo1.txt", "memo3.txt", "memo5.txt"):
            with open(os.path.join(ARGS.examples, file), "rb") as f:
                lines = f.read().split(b"\r\n")
            if file == "memo5.txt":
                lines[0] = b"100000000"
            with open(os.path.join(workdir, file), "wb") as f:
                f.write(b"\n".join(lines))
        def contents():
            files = {}
            for name in os.listdir(workdir):
                with open(os.path.join(workdir, name), "rb") as f:
                    files[name] = f.read()
            return files
        before = contents()
        program = self.start_program(workdir, env)
        _, client, outer = self.framed("Form1", env, lambda outer: outer == (835, 256, 947, 585))
        self.click_ok_from_the_right(client, 1, env)
        title = os.path.basename(ARGS.program).split(".")[0]
        self.framed(title[:1] + title[1:].lower(), env)
        run(ARGS.grab, os.path.join(ARGS.out, "close_during_run.png"), env=env)
        # The close button: the title bar's right end.
        pointer_to(str(outer[0] + outer[2] - 10), str(outer[1] + (client[1] - outer[1]) // 2),
                   "click", "1", env=env)
        self.assertEqual(program.wait(WAIT), 0)
        self.assertEqual(contents(), before, "a file was saved or made")

    def program_title(self):
        title = os.path.basename(ARGS.program).split(".")[0]
        return title[:1] + title[1:].lower()

    def program_windows(self):
        """The program's visible windows: the main one, and a menu while open."""
        found = run("xdotool", "search", "--onlyvisible", "--class", self.program_title(), check=False)
        return found.stdout.split()

    def readouts(self):
        """The chart's readout while shown: the program's tooltip window."""
        return [window for window in self.program_windows()
                if "_NET_WM_WINDOW_TYPE_TOOLTIP" in window_property(window, "_NET_WM_WINDOW_TYPE")]

    def menus(self, form):
        """The program's visible windows besides form and the readout: the
        chart's menu while open (its X11 type is a plain "normal")."""
        readouts = self.readouts()
        return [window for window in self.program_windows() if window != form and window not in readouts]

    def ran(self, form, workdir):
        """Presses "OK" and waits for the run's end: the files are saved then."""
        memo1 = os.path.join(workdir, "memo1.txt")
        before = os.stat(memo1).st_mtime_ns
        self.click_ok(form)
        poll("the run to save the files", lambda: os.stat(memo1).st_mtime_ns != before, timeout=120)
        poll("the run's progress dialog to close", lambda: visible_windows(self.program_title()) == [])

    def test_chart_menu_by_right_click_and_menu_key_while_a_right_drag_pans(self):
        workdir = self.workdir_with_examples()
        self.start(workdir)
        form = poll("the window Form1", lambda: visible_windows("Form1"))[0]
        self.ran(form, workdir)
        x, y, width, height = geometry(form)
        chart = (x, y, width - 179, height)
        middle = (str(x + chart[2] // 2), str(y + height // 2))
        panel = (str(x + width - 90), str(y + height - 60))

        # A right drag pans the curves and opens no menu.
        pointer_to(*panel)
        before = settled_screenshot("before_pan.png", chart)
        pointer_to(*middle, "mousedown", "3",
                   "mousemove", "--sync", str(int(middle[0]) + 40), str(int(middle[1]) + 20),
                   "mousemove", "--sync", str(int(middle[0]) + 120), str(int(middle[1]) + 60), "mouseup", "3",
                   "mousemove", "--sync", *panel)
        poll("the readout to hide", lambda: not self.readouts())
        # The release leaves no mark to wait for: half a second watches for a
        # menu.
        time.sleep(0.5)
        self.assertEqual(self.program_windows(), [form], "a right drag opened the menu")
        after = settled_screenshot("after_pan.png", chart)
        self.assertNotEqual(before.tobytes(), after.tobytes(), "the right drag did not pan")

        # A right-click opens it; the third command exports the points as the
        # command line writes them.
        pointer_to(*middle, "click", "3")
        poll("the chart's menu", lambda: len(self.program_windows()) == 2)
        settled_screenshot("chart_menu.png", (x, y, width, height))
        run("xdotool", "key", "Down", "Down", "Down", "Return")
        poll("the export's file dialog", lambda: visible_windows("Export points as CSV"))
        run("xdotool", "type", "points")
        run("xdotool", "key", "Return")
        csv_file = os.path.join(workdir, "points.csv")
        poll("points.csv", lambda: os.path.exists(csv_file) and os.path.getsize(csv_file) > 1000)
        batch = subprocess.run([ARGS.program, "--batch", "--csv", "-"], cwd=workdir, env=self.env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(batch.returncode, 0, batch.stderr)
        with open(csv_file, "rb") as f:
            self.assertEqual(f.read(), batch.stdout)

        # The Menu key, with the chart focused by a plain click: the second
        # command saves the image.
        pointer_to(*middle, "click", "1")
        run("xdotool", "key", "Menu")
        poll("the chart's menu from the Menu key", lambda: len(self.program_windows()) == 2)
        run("xdotool", "key", "Down", "Down", "Return")
        poll("the image's file dialog", lambda: visible_windows("Save image as"))
        run("xdotool", "type", "shot")
        run("xdotool", "key", "Return")
        image = poll("the whole shot.png", lambda: whole_image(os.path.join(workdir, "shot.png")))
        self.assertEqual(image.size, (chart[2], chart[3]))

    def test_long_export_shows_its_progress_and_cancel_writes_nothing(self):
        # 10^7 steps, the ramp to the end: every value changes from step to
        # step, and without integral terms both outputs lag the setpoint, so
        # that every row's three numbers must be made anew (a cell equal to
        # another of its row is copied).
        with open(os.path.join(ARGS.examples, "memo5.txt"), "rb") as f:
            lines = f.read().split(b"\r\n")
        memo5 = b"\r\n".join([b"10000000"] + lines[1:3] + [b"10000000"] + lines[4:])
        workdir = self.workdir_with_examples(memo5, memo3=b"2\r\n0\r\n0.05\r\n0.1", memo1=b"0.1\r\n0\r\n0.01\r\n1")
        self.start(workdir)
        form = poll("the window Form1", lambda: visible_windows("Form1"))[0]
        self.ran(form, workdir)
        before = sorted(os.listdir(workdir))
        x, y, width, height = geometry(form)
        pointer_to(str(x + (width - 179) // 2), str(y + height // 2), "click", "3")
        poll("the chart's menu", lambda: len(self.program_windows()) == 2)
        run("xdotool", "key", "Down", "Down", "Down", "Return")
        poll("the export's file dialog", lambda: visible_windows("Export points as CSV"))
        run("xdotool", "type", "long")
        run("xdotool", "key", "Return")
        # Esc at once: a loaded machine may finish the export while a
        # screenshot is taken.
        poll("the export's progress dialog", lambda: visible_windows(self.program_title()), timeout=60)
        run("xdotool", "key", "Escape")
        poll("the progress dialog to close", lambda: visible_windows(self.program_title()) == [], timeout=60)
        # The chart's menu opening shows the window took events after the
        # cancel, which was done with by then.
        pointer_to(str(x + (width - 179) // 2), str(y + height // 2), "click", "3")
        poll("the chart's menu after the cancel", lambda: self.menus(form))
        self.assertEqual(self.error_boxes(), [])
        self.assertEqual(sorted(os.listdir(workdir)), before, "a cancelled export left a file")

    def test_failed_export_leaves_no_drag_armed(self):
        workdir = self.workdir_with_examples()
        os.mkdir(os.path.join(workdir, "tmp.bmp"))
        self.start(workdir)
        form = poll("the window Form1", lambda: visible_windows("Form1"))[0]
        self.ran(form, workdir)
        x, y, width, height = geometry(form)
        chart = (x, y, width - 179, height)
        panel = (str(x + width - 90), str(y + height - 60))
        pointer_to(*panel)
        before = settled_screenshot("before_failed_export.png", chart)
        pointer_to(str(x + 200), str(y + 150), "click", "--repeat", "2", "--delay", "80", "1")
        poll("the error box", self.error_boxes)
        run("xdotool", "key", "Return")
        poll("the box to close", lambda: self.error_boxes() == [])
        # A plain click well away from the double-click: nothing happens.
        pointer_to(str(x + 450), str(y + 400), "click", "1")
        pointer_to(*panel)
        poll("the readout to hide", lambda: not self.readouts())
        # The click's release may show nothing to wait for: half a second
        # watches for a zoom or a rubber band.
        time.sleep(0.5)
        after = settled_screenshot("after_failed_export.png", chart)
        self.assertEqual(before.tobytes(), after.tobytes(), "the click zoomed or left a rubber band")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("--program", "--grab", "--examples", "--out"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    os.makedirs(ARGS.out, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
