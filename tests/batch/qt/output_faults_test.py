#!/usr/bin/env python3
"""The real program as a hostile user or a careless script meets it: outputs
that cannot be written, planted FIFOs and devices, read-only folders, control
characters, options without --batch, and what a terminal shows. Each test runs
in a temporary directory of its own, seeded with the example parameter files,
which must stay untouched."""
import argparse
import fcntl
import os
import pty
import re
import resource
import shutil
import signal
import stat
import subprocess
import struct
import sys
import tempfile
import termios
import time
import unittest

ARGS = None
PARAMETER_FILES = ("memo1.txt", "memo3.txt", "memo5.txt")
NOBODY = 65534
# Where the window would abort for want of a display, had it been started.
NO_DISPLAY = {"DISPLAY": ":31999", "QT_QPA_PLATFORM": "xcb", "WAYLAND_DISPLAY": "none"}
# The characters that change the order in which a line is read.
BIDI_CONTROLS = set("\u061c\u200e\u200f") | {chr(c) for c in range(0x202a, 0x202f)} | \
    {chr(c) for c in range(0x2066, 0x206a)}


class TestOutputFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A copy of the program that another user can run: the build tree may
        # lie in a folder only its owner can enter (a clone in mktemp -d).
        cls.shared_bin = tempfile.mkdtemp(prefix="pidfaults-bin-")
        os.chmod(cls.shared_bin, 0o755)
        cls.program_for_others = shutil.copy(ARGS.program, cls.shared_bin)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.shared_bin)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pidfaults-")
        os.chmod(self.dir, 0o755)  # for the runs as another user
        for name in PARAMETER_FILES:
            shutil.copy(os.path.join(ARGS.examples, name), self.dir)
        self.before = self.parameter_files()

    def tearDown(self):
        self.assertEqual(self.parameter_files(), self.before)
        os.chmod(self.dir, 0o755)
        shutil.rmtree(self.dir)

    def parameter_files(self):
        state = {}
        for name in PARAMETER_FILES:
            with open(self.path(name), "rb") as f:
                state[name] = (f.read(), os.stat(self.path(name)).st_ino)
        return state

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_program(self, *args, env=None, stdout=subprocess.PIPE, stderr=subprocess.PIPE, prepare=None,
                    program=None):
        environment = dict(os.environ, LC_ALL="C.UTF-8")
        environment.update(env or {})
        return subprocess.run([program or ARGS.program, *args], cwd=self.dir, env=environment, stdin=subprocess.DEVNULL,
                              stdout=stdout, stderr=stderr, preexec_fn=prepare, timeout=120)

    def test_every_write_to_standard_output_is_checked(self):
        def closed():
            os.close(1)

        def reader_gone():
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)

        def reader_gone_as_a_shell_leaves_it():
            signal.signal(signal.SIGPIPE, signal.SIG_DFL)

        outputs = ("--help", "--version", "--batch --metrics", "--batch --json", "--batch --csv -",
                   "--batch --sweep memo3:0=0.5:3:0.25", "--batch --sweep memo3:0=0.5:3:0.25 --merge part-1.csv")
        with open(self.path("part-1.csv"), "wb") as part:
            self.run_program("--batch", "--sweep", "memo3:0=0.5:3:0.25", stdout=part)
        for args in outputs:
            for fault, reason in (("/dev/full", "No space left on device"), ("closed", "Bad file descriptor"),
                                  ("pipe", "Broken pipe"), ("pipe, SIGPIPE's default", "Broken pipe")):
                with self.subTest(args=args, fault=fault):
                    if fault == "/dev/full":
                        with open("/dev/full", "wb") as full:
                            out = self.run_program(*args.split(), stdout=full)
                    elif fault == "closed":
                        out = self.run_program(*args.split(), stdout=None, prepare=closed)
                    else:
                        read_end, write_end = os.pipe()
                        os.close(read_end)
                        # Ignored, as a caller may have it, or as a shell
                        # leaves it: the program ends on the signal unless it
                        # sees the failed write itself.
                        prepare = reader_gone if fault == "pipe" else reader_gone_as_a_shell_leaves_it
                        out = self.run_program(*args.split(), stdout=write_end, prepare=prepare)
                        os.close(write_end)
                    self.assertEqual(out.returncode, 1, out.stderr)
                    self.assertEqual(out.stderr.decode().splitlines()[-1],
                                     f"Stream write error on standard output. {reason}.")

    def test_failed_file_write_names_the_file_and_keeps_the_old_one(self):
        with open(self.path("run.csv"), "wb") as f:
            f.write(b"old rows\n")

        def small_disk():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        out = self.run_program("--batch", "--csv", "run.csv", prepare=small_disk)
        self.assertEqual(out.returncode, 1)
        self.assertEqual(out.stderr.decode().splitlines()[-1],
                         f'Stream write error in file "{self.dir}/run.csv". File too large.')
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(PARAMETER_FILES + ("run.csv",)))
        with open(self.path("run.csv"), "rb") as f:
            self.assertEqual(f.read(), b"old rows\n")

    def test_read_only_folder_is_not_rewritten_in_place(self):
        for option, name in (("--csv", "run.csv"), ("--image", "run.png"), ("--image", "run.bmp")):
            with self.subTest(name=name):
                with open(self.path(name), "wb") as f:
                    f.write(b"old bytes\n")
                os.chmod(self.path(name), 0o666)
                os.chmod(self.dir, 0o555)
                out = self.run_program("--batch", option, name, program=self.program_for_others,
                                       prepare=(lambda: os.setuid(NOBODY)) if os.geteuid() == 0 else None)
                os.chmod(self.dir, 0o755)
                self.assertEqual(out.returncode, 1)
                self.assertEqual(out.stderr.decode().splitlines()[-1],
                                 f'Cannot replace file "{self.dir}/{name}" atomically. Permission denied in its '
                                 "folder; the old file is left as it was.")
                with open(self.path(name), "rb") as f:
                    self.assertEqual(f.read(), b"old bytes\n")

    @unittest.skipUnless(os.geteuid() == 0, "another user's FIFO needs root to lay out")
    def test_fifo_planted_in_a_shared_folder_is_refused(self):
        # Shared as /tmp is, or as a group's common folder.
        for folder, mode in (("shared", 0o1777), ("team", 0o3770)):
            os.mkdir(self.path(folder))
            os.chmod(self.path(folder), mode)
        for folder, name, make in (("shared", "fifo.csv", lambda p: os.mkfifo(p)),
                                   ("shared", "device.csv",
                                    lambda p: os.mknod(p, stat.S_IFCHR | 0o666, os.makedev(1, 3))),
                                   ("team", "fifo.csv", lambda p: os.mkfifo(p))):
            with self.subTest(folder=folder, name=name):
                planted = os.path.join(self.path(folder), name)
                make(planted)
                os.chown(planted, NOBODY, NOBODY)
                # A reader waits, as the planter's would.
                reader = os.open(planted, os.O_RDONLY | os.O_NONBLOCK)
                out = self.run_program("--batch", "--csv", planted)
                self.assertEqual(out.returncode, 1)
                self.assertEqual(out.stderr.decode().splitlines()[-1],
                                 f'Cannot create file "{planted}". Permission denied.')
                try:
                    self.assertEqual(os.read(reader, 100), b"")
                except BlockingIOError:
                    pass
                os.close(reader)

    @unittest.skipUnless(os.geteuid() == 0, "another user's link needs root to lay out")
    def test_folder_link_planted_in_a_shared_folder_is_refused(self):
        # ln -s ~victim/docs /tmp/proj by another user, and a script's
        # --csv /tmp/proj/report.csv: neither the victim's file nor a FIFO
        # of the planter's beside it gets the rows.
        shared, victim = self.path("shared"), self.path("victim")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        os.mkdir(victim)
        with open(os.path.join(victim, "report.csv"), "wb") as f:
            f.write(b"the victim's report\n")
        os.mkfifo(os.path.join(victim, "pipe.csv"))
        reader = os.open(os.path.join(victim, "pipe.csv"), os.O_RDONLY | os.O_NONBLOCK)
        os.symlink(victim, os.path.join(shared, "proj"))
        os.lchown(os.path.join(shared, "proj"), NOBODY, NOBODY)
        for name in ("report.csv", "pipe.csv"):
            with self.subTest(name=name):
                given = os.path.join(shared, "proj", name)
                out = self.run_program("--batch", "--csv", given)
                self.assertEqual(out.returncode, 1)
                self.assertEqual(out.stderr.decode().splitlines()[-1],
                                 f'Cannot create file "{given}". Permission denied.')
        with open(os.path.join(victim, "report.csv"), "rb") as f:
            self.assertEqual(f.read(), b"the victim's report\n")
        try:
            self.assertEqual(os.read(reader, 100), b"")
        except BlockingIOError:
            pass
        os.close(reader)
        self.assertEqual(sorted(os.listdir(victim)), ["pipe.csv", "report.csv"])

    def test_parameter_files_that_do_not_load_are_named_with_the_reason(self):
        # What stands in a parameter file's place, and the first line on
        # standard error; the run goes on without that box and the later ones.
        # Nothing may hold the run up.
        def too_large(path):
            with open(path, "wb") as f:
                f.write(b"1" * (256 * 1024 + 1))

        for name, spoil, reason in (
                ("memo3.txt", too_large, "Text exceeds memo capacity: file \"{}\" holds more than the 256 KiB a value "
                                         "box takes."),
                ("memo1.txt", os.mkfifo, "Cannot open file \"{}\". It is a FIFO (a named pipe), not a regular file."),
                ("memo3.txt", lambda path: os.symlink("/dev/zero", path),
                 "Cannot open file \"{}\". It is a device, not a regular file."),
                ("memo5.txt", None, "Cannot open file \"{}\". Another program holds a lock on it.")):
            with self.subTest(name=name, reason=reason):
                path = self.path(name)
                if spoil:
                    os.rename(path, path + ".kept")
                    spoil(path)
                    locked = None
                else:
                    locked = open(path, "rb")
                    fcntl.flock(locked, fcntl.LOCK_EX)
                try:
                    out = self.run_program("--batch", "--metrics")
                finally:
                    if locked:
                        locked.close()
                    else:
                        os.remove(path)
                        os.rename(path + ".kept", path)
                self.assertEqual(out.returncode, 1)
                self.assertEqual(out.stderr.decode().splitlines()[0], reason.format(path))

    def test_devices_are_written_without_a_lock(self):
        # Another run holds /dev/null's lock right now.
        with open("/dev/null", "wb") as other:
            fcntl.flock(other, fcntl.LOCK_EX | fcntl.LOCK_NB)
            out = self.run_program("--batch", "--csv", "/dev/null")
            self.assertEqual(out.returncode, 0, out.stderr)
        # /dev/stdout into a pipe gives what --csv - gives.
        piped = self.run_program("--batch", "--csv", "/dev/stdout")
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stdout, self.run_program("--batch", "--csv", "-").stdout)

    def test_messages_show_paths_as_given_and_control_characters_escaped(self):
        out = self.run_program("--batch", "--csv", "/nonexistent/x.csv")
        self.assertEqual(out.returncode, 1)
        self.assertEqual(out.stderr.decode().splitlines()[-1],
                         'Cannot create file "/nonexistent/x.csv". No such file or directory.')
        for args, status, message in (
                (["--batch", "--set", "memo3:0=\x1b]0;owned\x07\x1b[2J", "--metrics"], 1,
                 "'\\x1B]0;owned\\x07\\x1B[2J' is not a valid floating point value."),
                (["--batch", "--\x1b[2J"], 2, "pidcompare: unknown argument '--\\x1B[2J'"),
                (["--batch", "--sweep", "memo1:0=1:2:1", "--set", "memo3:1=\x1b[2J"], 1,
                 "'\\x1B[2J' is not a valid floating point value."),
                (["--batch", "--csv", "\x9b2J/x.csv"], 1,
                 'Cannot create file "' + self.dir + '/\\u009B2J/x.csv". No such file or directory.'),
                # Bidirectional controls, which would reorder what follows them.
                (["--batch", "--set", "memo3:0=\u202e1.5\u202c", "--metrics"], 1,
                 "'\\u202E1.5\\u202C' is not a valid floating point value."),
                (["--batch", "--sweep", "memo1:0=1:2:1", "--set", "memo3:1=\u2067x\u2069"], 1,
                 "'\\u2067x\\u2069' is not a valid floating point value."),
                (["--batch", "--csv", "\u061c\u200e\u200f/\u2066x.csv"], 1,
                 'Cannot create file "' + self.dir + '/\\u061C\\u200E\\u200F/\\u2066x.csv". '
                 'No such file or directory.')):
            with self.subTest(message=message):
                out = self.run_program(*args)
                self.assertEqual(out.returncode, status)
                # On standard error, or in a sweep's row.
                shown = out.stderr.decode() + out.stdout.decode()
                self.assertIn(message, shown)
                self.assertFalse(any(ord(c) < 32 and c != "\n" or 0x7f <= ord(c) <= 0x9f or c in BIDI_CONTROLS
                                     for c in shown))

    def test_options_without_batch_are_usage_errors(self):
        # Neither ours with --batch nor Qt's alone: a window would wait for
        # its user, or abort without a display.
        for args in (["--csv", "x.csv"], ["--metrics"], ["--bacth", "--csv", "-"], ["--quiet"],
                     ["-platform", "offscreen", "--json"], ["-batch"], ["x.csv"], ["-platform", "offscreen", "x.csv"],
                     ["-platform"], ["--batch", "-reverse"]):
            with self.subTest(args=args):
                out = self.run_program(*args, env=NO_DISPLAY)
                self.assertEqual(out.returncode, 2)
                self.assertEqual(out.stdout, b"")
                self.assertTrue(out.stderr.decode().startswith("pidcompare: "))
                self.assertIn("Usage: pidcompare --batch", out.stderr.decode())
        self.assertFalse(os.path.exists(self.path("x.csv")))

    def test_version_and_a_quiet_standard_error_without_a_display(self):
        out = self.run_program("--version", env=NO_DISPLAY)
        self.assertEqual(out.returncode, 0)
        self.assertRegex(out.stdout.decode(), r"^pidcompare \d+\.\d+(\.\d+)*\n$")
        self.assertEqual(out.stderr, b"")
        # As under cron or ssh: no XDG_RUNTIME_DIR; Qt's notes stay unprinted.
        environment = {key: value for key, value in os.environ.items() if key != "XDG_RUNTIME_DIR"}
        environment.update(NO_DISPLAY, LC_ALL="C.UTF-8")
        out = subprocess.run([ARGS.program, "--batch", "--image", "chart.png", "--metrics"], cwd=self.dir,
                             env=environment, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(out.stderr, b"")

    def on_terminal(self, *args, columns, output_too=False, wait_before_reading=0):
        """Runs the program with standard error, and standard output too when
        output_too, on a pseudo-terminal of columns; its exit status and all
        that the terminal got."""
        controller, terminal = pty.openpty()
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        process = subprocess.Popen([ARGS.program, *args], cwd=self.dir, env=dict(os.environ, LC_ALL="C.UTF-8"),
                                   stdin=subprocess.DEVNULL, stdout=terminal if output_too else subprocess.DEVNULL,
                                   stderr=terminal)
        os.close(terminal)
        time.sleep(wait_before_reading)
        seen = []
        try:
            while chunk := os.read(controller, 65536):
                seen.append(chunk)
        except OSError:  # the terminal's other end is gone
            pass
        os.close(controller)
        return process.wait(timeout=120), b"".join(seen)

    def test_progress_bar_only_on_a_terminal_and_fitted_to_its_width(self):
        long_run = ["--batch", "--set", "memo5:0=" + str(ARGS.long_limit)]
        step = rf"step \d+ of {ARGS.long_limit}"
        caption = "(Нормальный ПИДР|ПИДР VEL'a): "
        # Which run and its step of Limit whole, whatever else fits beside them.
        for extra, columns, line in (
                ((), 80, rf"\[[#.]{{5,30}}\]  \d+%  {caption}{step}  \d+:\d\d left"),
                ((), 30, rf"(\[[#.]+\]  )?(\d+%  )?({caption})?{step}(  \d+:\d\d left)?"),
                (("--quiet",), 80, None)):
            with self.subTest(extra=extra, columns=columns):
                status, seen = self.on_terminal(*long_run, *extra, columns=columns)
                self.assertEqual(status, 0)
                if line is None:
                    self.assertEqual(seen, b"")
                    continue
                drawn = [part[:-3].decode() for part in seen.split(b"\r") if part.endswith(b"\x1b[K")]
                self.assertTrue(drawn[-1] == "" and seen.endswith(b"\r\x1b[K"), seen[-40:])
                self.assertTrue(drawn[:-1])
                for text in drawn[:-1]:
                    self.assertRegex(text, "^" + line + "$")
                    # A column short of the width, so that the line never wraps.
                    self.assertLessEqual(len(text), columns - 1, text)
        # Standard error that is no terminal gets no bar.
        out = self.run_program(*long_run)
        self.assertEqual(out.stderr, b"")

    def test_rows_on_the_terminal_of_the_bar_stay_whole(self):
        # The terminal read only after the bar's first second, as a slow
        # terminal would: the run goes on that long.
        limit = 300_000
        status, seen = self.on_terminal("--batch", "--set", f"memo5:0={limit}", "--csv", "-", columns=80,
                                        output_too=True, wait_before_reading=1.5)
        self.assertEqual(status, 0)
        self.assertNotIn(b"\x1b", seen)
        lines = seen.decode().replace("\r\n", "\n").split("\n")
        self.assertEqual(lines[0], "step,normal,scaled,setpoint")
        self.assertEqual(lines[-1], "")
        self.assertEqual(len(lines), limit + 3)
        row_of_three = re.compile(r"[^,\r]+,[^,\r]+,[^,\r]+")
        broken = [row for number, row in enumerate(lines[1:-1])
                  if not (row.startswith(f"{number},") and row_of_three.fullmatch(row, len(f"{number},")))]
        self.assertEqual(broken[:3], [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--examples", required=True)
    # A Limit whose run takes well over a second.
    parser.add_argument("--long-limit", type=int, default=100_000_000)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
