#!/usr/bin/env python3
"""The README's Slurm job array, run as the README writes it on a one-node
cluster that the test starts on this machine (as the current user, root or
not): submitted with sbatch from a folder holding the three parameter files,
waited for to its last task, merged as the README merges, and compared byte
for byte with the same sweep run whole. Then the merge of a part that a
killed task left short, or none at all."""
import argparse
import os
import shutil
import signal
import sys
import tempfile
import unittest

import readme_recipe as recipe_
from one_node_cluster import OneNodeCluster

ARGS = None
CLUSTER = None
WORK = None  # a temporary folder for the test's own files
JOB_TIMEOUT = 120  # seconds for the whole array
TASKS = range(1, recipe_.PARTS + 1)


class TestJobArray(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.recipe = recipe_.read(ARGS.readme)
        cls.env = dict(CLUSTER.env, LC_ALL="C.UTF-8",
                       PATH=recipe_.program_folder(WORK, ARGS.program) + ":" + CLUSTER.env["PATH"])
        cls.folder = recipe_.grid_folder(WORK, ARGS.examples)
        with open(os.path.join(cls.folder, cls.recipe.script_name), "w") as f:
            f.write(cls.recipe.script)
        submitted = recipe_.run(cls.folder, cls.env, "sbatch", cls.recipe.script_name)
        if submitted.returncode != 0 or not submitted.stdout.startswith("Submitted batch job "):
            raise AssertionError(f"sbatch: {submitted.stdout}{submitted.stderr}" + CLUSTER.logs())
        cls.job = submitted.stdout.split()[-1]
        cls.tasks = CLUSTER.wait_for_array(cls.job, TASKS, JOB_TIMEOUT)
        cls.whole = recipe_.run(cls.folder, cls.env, *recipe_.unsharded(
            recipe_.task_command(cls.recipe.script)), text=False)

    def test_every_task_completed_and_said_nothing(self):
        self.assertEqual(self.tasks, {k: ("COMPLETED", "0:0") for k in TASKS})
        for k in TASKS:
            # Slurm's default output file of each task: the task's standard
            # output went to its part, its standard error is empty.
            with open(os.path.join(self.folder, f"slurm-{self.job}_{k}.out"), "rb") as f:
                self.assertEqual(f.read(), b"", f"task {k}")

    def test_merged_parts_are_the_whole_sweep(self):
        self.assertEqual(self.whole.returncode, 0, self.whole.stderr)
        # The header and a row per run: the smaller grid, not the README's.
        self.assertEqual(self.whole.stdout.count(b"\n"), 1 + recipe_.ROWS)
        status, errors, grid = recipe_.merge(self.recipe.merge, self.folder, self.env)
        self.assertEqual((status, errors), (0, ""))
        self.assertEqual(grid, self.whole.stdout)

    def test_a_killed_tasks_part_is_named_by_the_merge(self):
        with open(os.path.join(self.folder, "part-4.csv"), "rb") as f:
            part = f.read()
        header_end = part.index(b"\n") + 1
        second_row = part.index(b"\n", header_end) + 1
        cases = (
            # (what the killed task left of part-4.csv; None: no file)
            ("no part", None),
            ("nothing written", b""),
            ("the header only", part[:header_end]),
            ("a row short", part[:part.rindex(b"\n", 0, len(part) - 1) + 1]),
            ("cut inside a row", part[:second_row + 5]),
        )
        for name, left in cases:
            with self.subTest(name):
                folder = tempfile.mkdtemp(dir=WORK)
                for k in TASKS:
                    shutil.copy(os.path.join(self.folder, f"part-{k}.csv"), folder)
                for parameters in recipe_.PARAMETER_FILES:
                    shutil.copy(os.path.join(self.folder, parameters), folder)
                os.remove(os.path.join(folder, "part-4.csv"))
                if left is not None:
                    with open(os.path.join(folder, "part-4.csv"), "wb") as f:
                        f.write(left)
                status, errors, grid = recipe_.merge(self.recipe.merge, folder, self.env)
                self.assertEqual(status, 1, errors)
                self.assertIn("part-4.csv", errors)
                # The shell made the file; the merge wrote nothing into it.
                self.assertEqual(grid, b"")


def stop_on_signals():
    """SIGTERM and SIGHUP end the test as Ctrl+C does: the cluster is
    stopped and the folders removed on the way out."""
    def interrupt(signum, frame):
        raise KeyboardInterrupt(signal.Signals(signum).name)
    for signum in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, interrupt)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("--program", "--examples", "--readme"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    stop_on_signals()
    with tempfile.TemporaryDirectory(prefix="pidcompare-array-") as WORK, \
            OneNodeCluster(cpus=8) as CLUSTER:  # 2 a task: 4 at a time, 3 queue
        result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
