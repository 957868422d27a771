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
                     ["--batch", "--image", "memo5.txt.png", "--csv", "./memo5.txt"], ["--batch", "--effort"],
                     ["--batch", "--metrics", "--header-comment"]):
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
            for option in ("--decimal-separator", "--set", "--csv", "--effort", "--header-comment", "--metrics",
                           "--json", "--image", "--size", "--sweep", "--merge", "--jobs", "SLURM_CPUS_PER_TASK",
                           "--stability", "--stability-only", "--stability-map", "Exit status"):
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

    def test_effort_adds_two_columns_to_the_same_rows(self):
        # A run that completes; one whose normal u leaves the double range
        # before its output does (Dt 0.1: u is ten times the output's
        # change), which stops it sooner; one stopped at its first step.
        for settings, status in (((), 0), (("--set", "memo3:0=50", "--set", "memo5:0=1000"), 1),
                                 (("--set", "memo3:3=0"), 1)):
            with self.subTest(settings=settings):
                plain = self.run_program("--batch", "--csv", "-", *settings)
                effort = self.run_program("--batch", "--csv", "-", "--effort", *settings)
                self.assertEqual((plain.returncode, effort.returncode), (status, status), effort.stderr)
                header, rows = self.rows(effort.stdout)
                self.assertEqual(header, "step,normal,scaled,setpoint,normal_u,scaled_u")
                plain_lines = plain.stdout.decode().splitlines()[1:]
                self.assertEqual([",".join(row[:4]) for row in rows], plain_lines[:len(rows)])
                for row in rows:
                    self.assertEqual(len(row), 6)
                # The same table beside an image (from kept series) and made
                # on the run's thread alone.
                for extra in (("--image", "chart.png"), ("--jobs", "1")):
                    kept = self.run_program("--batch", "--csv", "kept.csv", "--effort", *extra, *settings)
                    self.assertEqual(kept.returncode, status)
                    with open(self.path("kept.csv"), "rb") as f:
                        self.assertEqual(f.read(), effort.stdout, extra)
                if status == 0:
                    self.assertEqual(len(rows), len(plain_lines))
                    # Step 0 of the example: e = 10, S = e Dt = 1, D = e / Dt =
                    # 100, so u = 2 * 10 + 0.5 * 1 + 0.05 * 100; the last
                    # step's u too.
                    self.assertEqual(rows[0][4], "25.5")
                    self.assertTrue(rows[-1][4] and rows[-1][5])
                else:
                    self.assertEqual(effort.stderr.decode().splitlines()[-1], plain.stderr.decode().splitlines()[-1])
        self.assertEqual(len(rows), 1)
        self.assertEqual(effort.stdout, b"step,normal,scaled,setpoint,normal_u,scaled_u\n0,0,,,,\n")
        diverging = self.run_program("--batch", "--csv", "-", "--effort", "--set", "memo3:0=50", "--set",
                                     "memo5:0=1000")
        # The normal run's last two rows, where it stops without --effort too:
        # its u beyond the double range, as infinities.
        plain = self.run_program("--batch", "--csv", "-", "--set", "memo3:0=50", "--set", "memo5:0=1000")
        last = self.rows(diverging.stdout)[1][-2:]
        self.assertEqual([",".join(cells[:4]) for cells in last], plain.stdout.decode().splitlines()[-2:])
        self.assertEqual([[cells[0], cells[2], cells[3], cells[4], cells[5]] for cells in last],
                         [["503", "", "", "-inf", ""], ["504", "", "", "inf", ""]])

    def test_header_comment_names_each_line_of_each_box(self):
        version = self.run_program("--version").stdout.decode().strip()
        plain = self.run_program("--batch", "--csv", "-", "--effort", "--set", "memo3:0=3")
        settings = ("--set", "memo3:0=3", "--set", "memo1:5=a\x1b[31m\u202e")
        out = self.run_program("--batch", "--csv", "-", "--effort", "--header-comment", *settings)
        self.assertEqual(out.returncode, 0, out.stderr)
        text = out.stdout.decode()
        comment = text[:len(text) - len(plain.stdout.decode())]
        self.assertEqual(text[len(comment):], plain.stdout.decode())
        boxes = []
        for name in ("memo5.txt", "memo3.txt", "memo1.txt"):
            with open(self.path(name), newline="") as f:
                lines = f.read().replace("\r\n", "\n").split("\n")
            if name == "memo3.txt":
                lines[0] = "3"
            if name == "memo1.txt":
                lines += ["", "a\\x1B[31m\\u202E"]
            boxes += [f"# {name}: {line}" for line in lines]
        self.assertEqual(comment.splitlines(), [f"# {version}"] + boxes)
        # Beside an image, from the kept series: the same.
        self.run_program("--batch", "--csv", "kept.csv", "--image", "chart.png", "--effort", "--header-comment",
                         *settings)
        with open(self.path("kept.csv"), "rb") as f:
            self.assertEqual(f.read(), out.stdout)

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

    def stability_json(self, *args):
        out = self.run_program("--batch", "--stability", "--json", *args)
        return out, json.loads(out.stdout)

    def test_stability_of_the_examples_as_a_table_and_as_json(self):
        table = self.run_program("--batch", "--stability")
        self.assertEqual((table.returncode, table.stderr), (0, b""))
        lines = [line.split() for line in table.stdout.decode().splitlines()]
        self.assertEqual(lines[0], ["Closed", "loop", "Нормальный", "ПИДР", "ПИДР", "VEL'a"])
        self.assertIn(["Spectral", "radius", "0.97142", "0.909814"], lines)
        self.assertIn(["Stable", "Kp", "(-0.00238095,", "18.975)", "(-1.00099,", "0.93)"], lines)
        out, figures = self.stability_json()
        self.assertEqual((out.returncode, out.stderr), (0, b""))
        self.assertEqual(out.stdout.count(b"\n"), 1)
        self.assertEqual(list(figures), ["normal", "scaled"])
        keys = ["polynomial", "poles", "spectral_radius", "stable", "verdict", "damping_ratio", "period_steps",
                "settling_steps", "gain_margin", "gain_margin_db", "gain_margin_frequency", "phase_margin",
                "phase_margin_frequency", "delay_margin_steps", "stable_ranges"]
        normal, scaled = figures["normal"], figures["scaled"]
        self.assertEqual((list(normal), list(scaled)), (keys, keys))
        # The README's figures of the examples.
        self.assertEqual(normal["polynomial"], [1, -1.745, 0.7, 0.05])
        self.assertEqual(scaled["polynomial"], [1, -0.79, -0.12, 0.01])
        self.assertEqual([[round(re, 6), im] for re, im in normal["poles"]],
                         [[0.97142, 0], [0.835206, 0], [-0.061627, 0]])
        self.assertEqual(normal["spectral_radius"], normal["poles"][0][0])
        for loop, settling in ((normal, 135), (scaled, 42)):
            self.assertEqual((loop["stable"], loop["verdict"], loop["settling_steps"]), (True, "stable", settling))
            self.assertIsNone(loop["damping_ratio"])
            self.assertEqual(loop["gain_margin_frequency"], 3.141592653589793)
        self.assertEqual(round(normal["phase_margin"], 4), 80.1457)
        self.assertEqual(normal["stable_ranges"], {"kp": [[-0.002380952380952381, 18.975]], "ki": [[0, 340]],
                                                   "kd": [[-0.975609756097561, 0.89875]],
                                                   "dt": [[0, 0.8579831205964477]]})
        self.assertEqual(list(scaled["stable_ranges"]), ["kp", "ki", "kd", "pot"])
        # Nothing runs: a schedule that does not convert changes nothing.
        unrun = self.run_program("--batch", "--stability", "--json", "--set", "memo5:0=x")
        self.assertEqual((unrun.returncode, unrun.stdout, unrun.stderr), (0, out.stdout, b""))
        # The values as a run reads them, --set included.
        out, changed = self.stability_json("--set", "memo3:0=19")
        self.assertEqual((changed["normal"]["verdict"], changed["normal"]["stable"]), ("unstable", False))
        self.assertEqual(changed["normal"]["settling_steps"], "never")
        self.assertEqual(changed["scaled"], scaled)

    def test_stability_of_a_value_that_does_not_convert(self):
        _, whole = self.stability_json()
        for setting, message, failed, kept in (("memo1:0=x", "'x' is not a valid floating point value.", "scaled",
                                                "normal"),
                                               ("memo3:3=", "'' is not a valid floating point value.", "normal",
                                                "scaled")):
            with self.subTest(setting=setting):
                out, figures = self.stability_json("--set", setting)
                self.assertEqual((out.returncode, out.stderr.decode()), (1, message + "\n"))
                self.assertIsNone(figures[failed])
                self.assertEqual(figures[kept], whole[kept])
                table = self.run_program("--batch", "--stability", "--set", setting)
                self.assertEqual((table.returncode, table.stderr.decode()), (1, message + "\n"))
                radius = next(line.split() for line in table.stdout.decode().splitlines()
                              if line.startswith("Spectral radius"))
                self.assertEqual(radius[2:], ["0.97142", "-"] if failed == "scaled" else ["-", "0.909814"])
                # The run stops at the same value: its message is told once.
                both = self.run_program("--batch", "--metrics", "--stability", "--set", setting)
                self.assertEqual((both.returncode, both.stderr.decode()), (1, message + "\n"))

    def test_stability_beside_a_runs_outputs(self):
        metrics = self.run_program("--batch", "--metrics")
        table = self.run_program("--batch", "--stability")
        both = self.run_program("--batch", "--metrics", "--stability")
        self.assertEqual((both.returncode, both.stderr), (0, b""))
        # The run's table first, then a blank line and the loops'.
        self.assertEqual(both.stdout, metrics.stdout + b"\n" + table.stdout)
        # --json is the loops' form: one object, the run writing its file.
        alone = self.run_program("--batch", "--stability", "--json")
        self.run_program("--batch", "--csv", "alone.csv")
        out = self.run_program("--batch", "--stability", "--json", "--csv", "run.csv")
        self.assertEqual((out.returncode, out.stdout), (0, alone.stdout))
        with open(self.path("run.csv"), "rb") as a, open(self.path("alone.csv"), "rb") as b:
            self.assertEqual(a.read(), b.read())
        # A run that stops says so; the loops' figures need only their
        # values (Dt 0 is no loop, not a fault).
        out = self.run_program("--batch", "--metrics", "--stability", "--set", "memo3:3=0")
        self.assertEqual((out.returncode, out.stderr), (1, b"Floating point division by zero.\n"))
        text = out.stdout.decode()
        self.assertTrue(text.startswith("Нормальный ПИДР stopped at step 1: Floating point division by zero.\n"), text)
        self.assertIn("\n\nClosed loop", text)
        out = self.run_program("--batch", "--stability", "--csv", "-")
        self.assertEqual(out.returncode, 2)
        self.assertIn("--csv - and --stability would both write to standard output", out.stderr.decode())

    def test_sweep_stability_columns_are_the_loops_figures_of_each_rows_values(self):
        grid = ("--batch", "--sweep", "memo3:0=0.5:3:0.5", "--sweep", "memo1:3=0.5:6:5.5")
        plain = list(csv.reader(self.run_program(*grid).stdout.decode().splitlines()))
        out = self.run_program(*grid, "--stability")
        self.assertEqual((out.returncode, out.stderr), (0, b""))
        rows = list(csv.reader(out.stdout.decode().splitlines()))
        columns = [f"{loop}_{figure}" for loop in ("normal", "scaled")
                   for figure in ("spectral_radius", "gain_margin", "phase_margin")]
        self.assertEqual(rows[0], plain[0][:-1] + columns + ["error"])
        self.assertEqual(len(rows), 13)
        # The runs' figures are the sweep's without --stability.
        self.assertEqual([row[:-7] + row[-1:] for row in rows], plain)
        for row in rows[1:]:
            kp, pot = row[:2]
            with self.subTest(kp=kp, pot=pot):
                _, figures = self.stability_json("--set", f"memo3:0={kp}", "--set", f"memo1:3={pot}")
                self.assertEqual([float(v) for v in row[-7:-1]],
                                 [float(figures[loop][key]) for loop in ("normal", "scaled")
                                  for key in ("spectral_radius", "gain_margin", "phase_margin")])
        # Pot 6 is beyond the scaled loop's stable range: a radius above 1.
        self.assertGreater(float(rows[2][-4]), 1)
        # Without runs: the value columns, the same six and an empty error.
        only = self.run_program(*grid, "--stability-only")
        self.assertEqual((only.returncode, only.stderr), (0, b""))
        only_rows = list(csv.reader(only.stdout.decode().splitlines()))
        self.assertEqual(only_rows, [row[:2] + row[-7:] for row in rows])

    def test_stability_only_shards_merged_are_the_whole_grid(self):
        # A memo1 value that does not convert: every row holds its message
        # and the normal loop's figures.
        grid = ("--batch", "--sweep", "memo3:0=0.5:3:0.25", "--sweep", "memo3:3=0:0.2:0.1", "--stability-only",
                "--set", "memo1:2=x")
        whole = self.run_program(*grid)
        self.assertEqual((whole.returncode, whole.stderr),
                         (1, b"33 of 33 rows hold a value that does not convert; see the error column\n"))
        rows = list(csv.reader(whole.stdout.decode().splitlines()))
        self.assertEqual(len(rows), 34)
        self.assertEqual(rows[1], ["0.5", "0", "", "", "", "", "", "", "'x' is not a valid floating point value."])
        self.assertNotEqual(rows[2][2], "")
        parts = []
        for k in range(1, 5):
            parts.append(f"part-{k}.csv")
            with open(self.path(parts[-1]), "wb") as f:
                f.write(self.run_program(*grid, "--shard", f"{k}/4").stdout)
        merged = self.run_program(*grid, "--merge", *parts)
        self.assertEqual((merged.returncode, merged.stdout, merged.stderr),
                         (whole.returncode, whole.stdout, whole.stderr))
        # Their header is the stability-only sweep's, not the runs' sweep's.
        out = self.run_program(*grid[:5], "--merge", *parts)
        self.assertEqual(out.returncode, 1)
        self.assertIn("does not start with this sweep's header", out.stderr.decode())

    def bmp_rows(self, name):
        """The pixel rows of a 32-bit BMP, top first, as lists of (r, g, b)."""
        with open(self.path(name), "rb") as f:
            bmp = f.read()
        self.assertEqual(bmp[:2], b"BM")
        offset = struct.unpack("<I", bmp[10:14])[0]
        width, height = struct.unpack("<ii", bmp[18:26])
        self.assertEqual(struct.unpack("<H", bmp[28:30])[0], 32)
        return [[tuple(reversed(bmp[start + 4 * x:start + 4 * x + 3])) for x in range(width)]
                for start in (offset + (height - 1 - row) * width * 4 for row in range(height))]

    @staticmethod
    def plot_span(row):
        """The plot's columns in a pixel row: the longest run of colours and
        black (the boundary, the axis)."""
        best, start = (0, 0), None
        for x, pixel in enumerate(row + [(255, 255, 255)]):
            coloured = max(pixel) - min(pixel) > 30 or pixel == (0, 0, 0)
            if coloured and start is None:
                start = x
            if not coloured and start is not None:
                best, start = max(best, (x - start, start)), None
        return best[1], best[1] + best[0]

    def test_stability_map_image(self):
        env = {"DISPLAY": ":31999", "QT_QPA_PLATFORM": "xcb"}
        # The normal loop over Kp 0 to 40 and Ki 0 to 0.2: stable up to Kp
        # 18.975 with these Ki, beyond it not; the current Ki (0.5) is above
        # the map, so no mark covers it.
        out = self.run_program("--batch", "--image", "map.bmp", "--size", "400x300", "--stability-map",
                               "memo3:0=0:40,memo3:1=0:0.2", env=env)
        self.assertEqual((out.returncode, out.stdout, out.stderr), (0, b"", b""))
        image = self.bmp_rows("map.bmp")
        self.assertEqual((len(image[0]), len(image)), (400, 300))
        middle = image[150]
        left, right = self.plot_span(middle)
        self.assertGreater(right - left, 200)
        stable = middle[left + (right - left) // 10]     # Kp 4
        unstable = middle[left + (right - left) * 9 // 10]  # Kp 36
        self.assertGreater(stable[2], stable[0] + 30, stable)  # a blue
        self.assertGreater(unstable[0], unstable[2] + 100, unstable)  # a red
        # Without ranges: the stable region's edges around the current
        # values, which are marked in the loop's colour.
        out = self.run_program("--batch", "--image", "automatic.bmp", "--stability-map", "memo3:0,memo3:1")
        self.assertEqual(out.returncode, 0, out.stderr)
        pixels = [pixel for row in self.bmp_rows("automatic.bmp") for pixel in row]
        self.assertEqual(len(pixels), 760 * 558)
        self.assertIn((255, 0, 0), pixels)
        self.assertGreater(sum(1 for r, g, b in pixels if b > r + 30), 10000)
        self.assertGreater(sum(1 for r, g, b in pixels if r > b + 100), 10000)
        # A value of the mapped loop that does not convert: its message, once
        # beside the table too, and no image; the other loop's map is drawn.
        for extra in ((), ("--stability",)):
            with self.subTest(extra=extra):
                out = self.run_program("--batch", "--image", "bad.png", "--stability-map", "memo3:0,memo3:1",
                                       "--set", "memo3:2=q", *extra)
                self.assertEqual((out.returncode, out.stderr), (1, b"'q' is not a valid floating point value.\n"))
                self.assertFalse(os.path.exists(self.path("bad.png")))
        out = self.run_program("--batch", "--image", "scaled.png", "--stability-map", "memo1:0,memo1:3",
                               "--set", "memo3:2=q")
        self.assertEqual((out.returncode, out.stderr), (0, b""))
        self.assertTrue(os.path.exists(self.path("scaled.png")))
        out = self.run_program("--batch", "--stability-map", "memo3:0,memo1:1", "--image", "x.png")
        self.assertEqual(out.returncode, 2)
        self.assertIn("memo3:0 and memo1:1 are of two controllers", out.stderr.decode())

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
