#!/usr/bin/env python3
"""The real program's --batch and --help, from outside: exit statuses, what
comes on standard output and standard error, the files it writes, and the
parameter files it must leave untouched. Each test runs in a temporary
directory of its own, seeded with the example parameter files."""
import argparse
import csv
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
PARAMETER_FILES = ("memo1.txt", "memo3.txt", "memo5.txt")


class TestBatch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pidbatch-")
        for name in PARAMETER_FILES:
            shutil.copy(os.path.join(ARGS.examples, name), self.dir)
        self.before = self.parameter_files()

    def tearDown(self):
        # Whatever a test did, the parameter files are as they were: same
        # bytes, same file, never touched.
        self.assertEqual(self.parameter_files(), self.before)
        shutil.rmtree(self.dir)

    def parameter_files(self):
        state = {}
        for name in PARAMETER_FILES:
            path = os.path.join(self.dir, name)
            if os.path.exists(path):
                info = os.stat(path)
                with open(path, "rb") as f:
                    state[name] = (f.read(), info.st_ino, info.st_mtime_ns)
        return state

    def run_program(self, *args, env=None):
        environment = dict(os.environ, LC_ALL="C.UTF-8")
        environment.update(env or {})
        return subprocess.run([ARGS.program, *args], cwd=self.dir, env=environment,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)

    def path(self, name):
        return os.path.join(self.dir, name)

    @staticmethod
    def rows(stdout):
        lines = stdout.decode().splitlines()
        return lines[0], [line.split(",") for line in lines[1:]]

    def test_csv_on_standard_output_and_in_a_file(self):
        out = self.run_program("--batch", "--csv", "-")
        self.assertEqual(out.returncode, 0, out.stderr)
        header, rows = self.rows(out.stdout)
        self.assertEqual(header, "step,normal,scaled,setpoint")
        self.assertEqual(len(rows), 401)  # the example's Limit is 400
        self.assertEqual([r[0] for r in rows], [str(i) for i in range(401)])
        for row in rows:
            self.assertEqual(len(row), 4)
            for cell in row[1:]:
                float(cell)
        written = self.run_program("--batch", "--csv", "run.csv")
        self.assertEqual(written.returncode, 0, written.stderr)
        with open(self.path("run.csv"), "rb") as f:
            self.assertEqual(f.read(), out.stdout)

    def test_stopped_run_writes_its_rows_then_the_error(self):
        out = self.run_program("--batch", "--set", "memo3:3=0", "--csv", "-")
        self.assertEqual(out.returncode, 1)
        self.assertEqual(out.stdout, b"step,normal,scaled,setpoint\n0,0,,\n")
        self.assertEqual(out.stderr.decode().splitlines()[-1], "Floating point division by zero.")
        # A line past the end of the text, and the other boxes' values.
        out = self.run_program("--batch", "--set", "memo1.txt:9=x", "--set", "memo5:0=3", "--csv", "-")
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(len(self.rows(out.stdout)[1]), 4)

    def test_usage_errors(self):
        for args in (["--batch", "--frobnicate"], ["--batch", "--csv"], ["--batch", "--image", "a.gif"],
                     ["--batch", "--size", "9x9"], ["--batch", "--set", "memo4:0=1"],
                     ["--batch", "--sweep", "memo3:0=1:0:1"], ["--batch", "--csv", "memo3.txt"],
                     ["--batch", "--image", "memo5.txt.png", "--csv", "./memo5.txt"]):
            with self.subTest(args=args):
                out = self.run_program(*args)
                self.assertEqual(out.returncode, 2)
                self.assertEqual(out.stdout, b"")
                self.assertIn("Usage: pidcompare --batch", out.stderr.decode())
                self.assertTrue(out.stderr.decode().startswith("pidcompare: "))

    def test_help_with_or_without_batch(self):
        for args in (["--help"], ["--batch", "--help"], ["-h"]):
            out = self.run_program(*args)
            self.assertEqual(out.returncode, 0)
            text = out.stdout.decode()
            for option in ("--decimal-separator", "--set", "--csv", "--metrics", "--json", "--image",
                           "--size", "--sweep", "--merge", "--jobs", "SLURM_CPUS_PER_TASK", "Exit status"):
                self.assertIn(option, text)
            # Why the green curve moves when only memo3.txt or Limit changes.
            self.assertIn("starts from the integral and previous error", " ".join(text.split()))
            self.assertEqual(out.stderr, b"")

    def test_missing_file_is_reported_and_its_boxes_stay_empty(self):
        os.remove(self.path("memo3.txt"))
        self.before = self.parameter_files()
        out = self.run_program("--batch", "--csv", "-")
        self.assertEqual(out.returncode, 1)
        errors = out.stderr.decode().splitlines()
        self.assertEqual(errors[0], f'Cannot open file "{self.dir}/memo3.txt". No such file or directory.')
        # memo5.txt, loaded after it, is empty too: the first value is missing.
        self.assertEqual(errors[-1], "'' is not a valid integer value.")
        values = {"memo3": ["0.1", "0.1", "0.01", "0.3"],
                  "memo5": ["400", "100", "200", "300", "0.05", "10", "5", "25"]}
        sets = [arg for box, lines in values.items() for k, v in enumerate(lines)
                for arg in ("--set", f"{box}:{k}={v}")]
        out = self.run_program("--batch", *sets, "--csv", "-")
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(len(self.rows(out.stdout)[1]), 401)
        self.assertFalse(os.path.exists(self.path("memo3.txt")))

    def test_decimal_separator_from_the_locale_or_the_option(self):
        out = self.run_program("--batch", "--csv", "-", env={"LC_ALL": "de_DE.UTF-8"})
        self.assertEqual(out.returncode, 1)
        self.assertEqual(out.stderr.decode().splitlines()[-1], "'0.1' is not a valid floating point value.")
        out = self.run_program("--batch", "--decimal-separator", ".", "--csv", "-", env={"LC_ALL": "de_DE.UTF-8"})
        self.assertEqual(out.returncode, 0, out.stderr)

    def test_images_without_a_display(self):
        env = {"DISPLAY": ":31999", "QT_QPA_PLATFORM": "xcb", "WAYLAND_DISPLAY": "none"}
        out = self.run_program("--batch", "--image", "chart.png", "--size", "321x123", env=env)
        self.assertEqual(out.returncode, 0, out.stderr)
        with open(self.path("chart.png"), "rb") as f:
            png = f.read()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", png[16:24]), (321, 123))
        out = self.run_program("--batch", "--image", "chart.bmp", env=env)
        self.assertEqual(out.returncode, 0, out.stderr)
        with open(self.path("chart.bmp"), "rb") as f:
            bmp = f.read()
        self.assertEqual(bmp[:2], b"BM")
        self.assertEqual(struct.unpack("<ii", bmp[18:26]), (760, 558))

    def test_image_with_the_legend(self):
        def rows(name):
            """The pixel rows of a 32-bit BMP, top first, as lists of (b, g, r)."""
            with open(self.path(name), "rb") as f:
                bmp = f.read()
            offset = struct.unpack("<I", bmp[10:14])[0]
            width, height = struct.unpack("<ii", bmp[18:26])
            self.assertEqual(struct.unpack("<H", bmp[28:30])[0], 32)
            return [[tuple(bmp[start + 4 * x:start + 4 * x + 3]) for x in range(width)]
                    for start in (offset + (height - 1 - row) * width * 4 for row in range(height))]

        def red_above_the_plot(name):
            image = rows(name)
            frame = next(y for y, row in enumerate(image) if row.count((0, 0, 0)) > len(row) // 2)
            return frame, sum(row.count((0, 0, 255)) for row in image[:frame])

        for name, extra in (("plain.bmp", ()), ("legend.bmp", ("--legend",))):
            out = self.run_program("--batch", "--image", name, *extra)
            self.assertEqual(out.returncode, 0, out.stderr)
        plain_top, plain_red = red_above_the_plot("plain.bmp")
        legend_top, legend_red = red_above_the_plot("legend.bmp")
        # The legend's rows push the plot down; its red line and caption
        # stand above it.
        self.assertGreater(legend_top, plain_top + 10)
        self.assertEqual(plain_red, 0)
        self.assertGreater(legend_red, 15)
        out = self.run_program("--batch", "--legend")
        self.assertEqual(out.returncode, 2)
        self.assertIn("--legend needs --image", out.stderr.decode())

    def test_metrics_as_a_table_and_as_json(self):
        out = self.run_program("--batch", "--metrics")
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertIn("IAE", out.stdout.decode())
        out = self.run_program("--batch", "--json")
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(json.loads(out.stdout)["steps"], 401)
        # The same from the series kept for a table as from a run that keeps none.
        kept = self.run_program("--batch", "--json", "--csv", "run.csv")
        self.assertEqual(kept.stdout, out.stdout)
        self.assertIsNone(json.loads(out.stdout)["stopped"])
        out = self.run_program("--batch", "--metrics", "--json")
        self.assertEqual(out.returncode, 2)
        self.assertIn("give one of them", out.stderr.decode())

    def test_stopped_run_says_where_and_why_in_table_and_json(self):
        # Each place a run can stop: the run it stopped and the first step
        # that run did not reach, the message, and the figures of what it
        # reached (the normal controller's alone where the scaled run drew
        # nothing), whether the series are kept for a table, for an image or
        # not at all.
        normal, scaled = "Нормальный ПИДР", "ПИДР VEL'a"
        cases = (
            (("memo5:1=x",), normal, 0, 0, "'x' is not a valid integer value."),
            (("memo3:3=0",), normal, 1, 1, "Floating point division by zero."),
            (("memo3:0=50", "memo5:0=1000"), normal, 505, 505, "Floating point overflow."),
            (("memo1:0=x",), scaled, 0, 401, "'x' is not a valid floating point value."),
            (("memo1:3=1e4932",), scaled, 1, 1, "Floating point overflow."),
            # Shown escaped in all three, JSON's string too.
            (("memo3:0=a\tb\x9b\u202e",), normal, 0, 0,
             "'a\\x09b\\u009B\\u202E' is not a valid floating point value."),
        )
        for settings, run, step, steps, message in cases:
            alone = run == normal or step == 0
            sets = [arg for setting in settings for arg in ("--set", setting)]
            for extra in ((), ("--csv", "run.csv"), ("--image", "run.png")):
                with self.subTest(settings=settings, extra=extra):
                    out = self.run_program("--batch", "--metrics", *sets, *extra)
                    self.assertEqual(out.returncode, 1)
                    lines = out.stdout.decode().splitlines()
                    self.assertEqual(lines[0], f"{run} stopped at step {step}: {message}")
                    self.assertTrue(lines[1].startswith(f"Steps 0 to {steps - 1} " if steps else "No steps "),
                                    lines[1])
                    self.assertTrue(lines[1].endswith(normal if alone else scaled), lines[1])
                    self.assertNotIn("Whole run", out.stdout.decode())
                    self.assertEqual(out.stderr.decode().splitlines()[-1], message)
                    out = self.run_program("--batch", "--json", *sets, *extra)
                    self.assertEqual(out.returncode, 1)
                    figures = json.loads(out.stdout)
                    self.assertEqual(figures["steps"], steps)
                    self.assertEqual(figures["stopped"], {"controller": "normal" if run == normal else "scaled",
                                                          "step": step, "message": message})
                    self.assertEqual(figures["scaled"] is None, alone)
                    if steps == 505:
                        self.assertGreater(figures["normal"]["iae"], 0)

    def test_level_figures_with_their_settings(self):
        # The extended figures and the settings, in the table, in JSON and in
        # a sweep's level columns; the same from the series kept for a table
        # or an image. Without them the output is that of the defaults.
        out = self.run_program("--batch", "--metrics", "--extended", "--settling-band", "5",
                               "--rise-limits", "5:95")
        self.assertEqual(out.returncode, 0, out.stderr)
        table = out.stdout.decode()
        for row in ("Rise steps (5-95 %)", "Settling steps (±5 %)", "Peak (at step)", "Undershoot %",
                    "Settling min", "Settling max"):
            self.assertIn("\n" + row + " ", table)
        plain = self.run_program("--batch", "--metrics").stdout.decode()
        self.assertNotIn("Peak", plain)
        self.assertEqual(self.run_program("--batch", "--metrics", "--settling-band", "2", "--rise-limits",
                                          "10:90").stdout.decode(), plain)
        args = ("--batch", "--json", "--extended", "--settling-band", "2.5")
        out = self.run_program(*args)
        self.assertEqual(out.returncode, 0, out.stderr)
        figures = json.loads(out.stdout)
        self.assertEqual(figures["settings"], {"settling_band_percent": 2.5, "rise_limits_percent": [10, 90]})
        for level in figures["levels"]:
            for controller in ("normal", "scaled"):
                self.assertEqual(list(level[controller])[4:],
                                 ["peak", "peak_step", "undershoot_percent", "settling_min", "settling_max"])
        for extra in (("--csv", "run.csv"), ("--image", "run.png")):
            self.assertEqual(self.run_program(*args, *extra).stdout, out.stdout)
        out = self.run_program("--batch", "--sweep", "memo3:0=1:2:1", "--level", "2", "--extended")
        self.assertEqual(out.returncode, 0, out.stderr)
        header, rows = self.rows(out.stdout)
        self.assertIn(",normal_final_error,normal_peak,normal_peak_step,normal_undershoot_percent,"
                      "normal_settling_min,normal_settling_max,scaled_overshoot_percent,", header)
        self.assertEqual([len(row) for row in rows], [header.count(",") + 1] * 2)
        for args, message in (
                (("--extended",), "--extended needs --metrics, --json or --level"),
                (("--metrics", "--settling-band", "0"),
                 "--settling-band: '0' is not a percentage above 0 and below 100"),
                (("--json", "--rise-limits", "90:10"),
                 "--rise-limits: '90:10' is not A:B, two percentages with 0 <= A < B <= 100")):
            out = self.run_program("--batch", *args)
            self.assertEqual(out.returncode, 2)
            self.assertIn(message, out.stderr.decode())

    def test_table_written_during_the_run_is_the_kept_series_table(self):
        # With --image the three series are kept for the chart and the table
        # is written from them; without, it is written as the run goes on.
        for settings in ((), ("--set", "memo1:3=1e4932"), ("--set", "memo3:3=0")):
            with self.subTest(settings=settings):
                streamed = self.run_program("--batch", "--csv", "streamed.csv", *settings)
                kept = self.run_program("--batch", "--csv", "kept.csv", "--image", "kept.png", *settings)
                self.assertEqual(streamed.returncode, kept.returncode)
                with open(self.path("streamed.csv"), "rb") as a, open(self.path("kept.csv"), "rb") as b:
                    self.assertEqual(a.read(), b.read())

    def test_sweep_rows_in_value_order_with_error_rows(self):
        out = self.run_program("--batch", "--sweep", "memo3:3=0:0.2:0.05")
        self.assertEqual(out.returncode, 1)
        lines = out.stdout.decode().splitlines()
        self.assertTrue(lines[0].startswith("value,steps,"))
        self.assertTrue(lines[0].endswith(",error"))
        self.assertEqual([line.split(",")[0] for line in lines[1:]], ["0", "0.05", "0.1", "0.15", "0.2"])
        self.assertTrue(lines[1].endswith(",Floating point division by zero."))
        self.assertTrue(all(line.split(",")[1] == "401" and line.endswith(",") for line in lines[2:]))
        # Rows that hold errors are counted on standard error, the count in
        # thousands grouped as the locale groups them.
        self.assertEqual(out.stderr, b"1 of 5 runs stopped; see the error column\n")
        for locale, count in (("C.UTF-8", "2,001"), ("de_DE.UTF-8", "2.001")):
            with self.subTest(locale=locale):
                many = self.run_program("--batch", "--decimal-separator", ".", "--sweep", "memo3:3=0:0.2:0.0001",
                                        env={"LC_ALL": locale})
                self.assertEqual(many.returncode, 1)
                self.assertEqual(many.stderr.decode(), f"1 of {count} runs stopped; see the error column\n")
                self.assertEqual(len(many.stdout.decode().splitlines()), 2002)
        # The value as the line reads it with the separator in use.
        out = self.run_program("--batch", "--decimal-separator", ",", "--set", "memo5:4=0,1",
                               "--set", "memo1:0=0,1", "--set", "memo1:1=0,1", "--set", "memo1:2=0,01",
                               "--set", "memo3:1=0,5", "--set", "memo3:2=0,05", "--set", "memo3:3=0,1",
                               "--sweep", "memo3:0=1,5:2:0.5")
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(out.stderr, b"")
        rows = list(csv.reader(out.stdout.decode().splitlines()))
        self.assertEqual([row[0] for row in rows[1:]], ["1,5", "2"])
        self.assertEqual(len(rows[1]), len(rows[0]))

    def test_shards_of_a_grid_joined_are_the_whole_sweep(self):
        grid = ("--batch", "--sweep", "memo3:0=0.5:1:0.25", "--sweep", "memo3:3=0:0.2:0.1", "--level", "2")
        whole = self.run_program(*grid)
        self.assertEqual(whole.returncode, 1)  # Dt 0 divides by zero
        rows = list(csv.reader(whole.stdout.decode().splitlines()))
        self.assertEqual(rows[0][:3], ["memo3:0", "memo3:3", "steps"])
        self.assertEqual([row[:2] for row in rows[1:4]], [["0.5", "0"], ["0.5", "0.1"], ["0.5", "0.2"]])
        self.assertEqual(len(rows), 10)
        joined = b""
        for part in range(1, 5):
            out = self.run_program(*grid, "--shard", f"{part}/4")
            header, _, body = out.stdout.partition(b"\n")
            self.assertEqual(header + b"\n", whole.stdout.partition(b"\n")[0] + b"\n")
            joined += body
        self.assertEqual(whole.stdout.partition(b"\n")[2], joined)

    def test_merge_of_the_parts_is_the_whole_sweep_or_names_the_part(self):
        grid = ("--batch", "--sweep", "memo3:0=0.5:1:0.25", "--sweep", "memo3:3=0:0.2:0.1", "--level", "2")
        whole = self.run_program(*grid)
        parts = []
        for k in range(1, 5):
            parts.append(f"part-{k}.csv")
            with open(self.path(parts[-1]), "wb") as f:
                f.write(self.run_program(*grid, "--shard", f"{k}/4").stdout)
        # Without the parameter files: the merge reads only the parts.
        for name in PARAMETER_FILES:
            os.rename(self.path(name), self.path(name + ".away"))
        merged = self.run_program(*grid, "--merge", *parts)
        for name in PARAMETER_FILES:
            os.rename(self.path(name + ".away"), self.path(name))
        # The rows of Dt 0 hold errors: the same status and count as the sweep's.
        self.assertEqual((merged.returncode, merged.stdout, merged.stderr),
                         (whole.returncode, whole.stdout, whole.stderr))
        self.assertEqual(merged.stderr, b"3 of 9 runs stopped; see the error column\n")
        with open(self.path("part-3.csv"), "rb") as f:
            third = f.read()
        for name, spoil, message in (
                ("missing", lambda: os.remove(self.path("part-3.csv")),
                 f'Part 3 of 4: Cannot open file "{self.dir}/part-3.csv". No such file or directory.'),
                ("cut", lambda: open(self.path("part-3.csv"), "wb").write(third[:-10]),
                 f'Part 3 of 4: "{self.dir}/part-3.csv" is short: 1 of its 2 rows are whole.')):
            with self.subTest(part=name):
                spoil()
                out = self.run_program(*grid, "--merge", *parts)
                self.assertEqual(out.returncode, 1)
                self.assertEqual(out.stdout, b"")
                self.assertEqual(out.stderr.decode(), message + "\n")
        out = self.run_program(*grid, "--merge", "part-1.csv", "--shard", "1/4")
        self.assertEqual(out.returncode, 2)
        self.assertIn("it takes no --shard", out.stderr.decode())

    def test_jobs_and_slurms_count_bound_the_sweeps_threads(self):
        def threads(*args, env=None):
            """The most threads the sweep ran on, seen from outside while it runs."""
            environment = dict(os.environ, LC_ALL="C.UTF-8")
            environment.pop("SLURM_CPUS_PER_TASK", None)
            environment.update(env or {})
            sweep = subprocess.Popen([ARGS.program, "--batch", "--set", "memo5:0=1000000",
                                      "--sweep", "memo3:0=0.1:4:0.1", *args], cwd=self.dir, env=environment,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            most = 0
            while sweep.poll() is None:
                try:
                    most = max(most, len(os.listdir(f"/proc/{sweep.pid}/task")))
                except FileNotFoundError:
                    break
                time.sleep(0.002)
            out, err = sweep.communicate()
            self.assertEqual(sweep.returncode, 0, err)
            self.assertEqual(len(out.decode().splitlines()), 41)
            # Several workers run beside the thread that writes the rows; a
            # single one is that thread itself.
            return most - 1 if most > 1 else 1

        usable = threads()
        for args, env, workers in ((("--jobs", "3"), None, 3), (("--jobs=1",), {"SLURM_CPUS_PER_TASK": "4"}, 1),
                                   ((), {"SLURM_CPUS_PER_TASK": "2"}, min(usable, 2)),
                                   ((), {"SLURM_CPUS_PER_TASK": "none"}, usable)):
            with self.subTest(args=args, env=env):
                self.assertEqual(threads(*args, env=env), workers)

    def test_failed_output_gives_status_one(self):
        os.mkdir(self.path("taken"))
        out = self.run_program("--batch", "--csv", "taken")
        self.assertEqual(out.returncode, 1)
        self.assertIn('Cannot create file', out.stderr.decode())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--examples", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
