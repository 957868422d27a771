#!/usr/bin/env python3
"""The README's GNU parallel line, run as the README writes it with `-S :`
(every part on this machine) in a folder holding the three parameter files,
merged as the README merges, and compared byte for byte with the same sweep
run whole."""
import argparse
import os
import shutil
import sys
import tempfile
import unittest

import readme_recipe as recipe_

ARGS = None


class TestParallel(unittest.TestCase):
    def test_merged_parts_are_the_whole_sweep(self):
        # The test command installs it; missing, it is a failure, not a skip.
        self.assertIsNotNone(shutil.which("parallel"), "GNU parallel is not installed")
        recipe = recipe_.read(ARGS.readme)
        with tempfile.TemporaryDirectory(prefix="pidcompare-parallel-") as work:
            # parallel keeps its files in ~/.parallel and reads options from
            # there and from $PARALLEL: a home of its own, none of the caller's.
            home = os.path.join(work, "home")
            os.mkdir(home)
            env = {k: v for k, v in os.environ.items() if not k.startswith("PARALLEL")}
            env.update(HOME=home, LC_ALL="C.UTF-8",
                       PATH=recipe_.program_folder(work, ARGS.program) + ":" + env.get("PATH", "/usr/bin:/bin"))
            folder = recipe_.grid_folder(work, ARGS.examples)

            ran = recipe_.run(folder, env, "sh", "-c", recipe.parallel)
            self.assertEqual((ran.returncode, ran.stderr), (0, ""))
            command = recipe_.parallel_command(recipe.parallel)
            whole = recipe_.run(folder, env, *recipe_.unsharded(command), text=False)
            self.assertEqual(whole.returncode, 0, whole.stderr)
            # The header and a row per run: the smaller grid, not the README's.
            self.assertEqual(whole.stdout.count(b"\n"), 1 + recipe_.ROWS)
            status, errors, grid = recipe_.merge(recipe.merge, folder, env)
            self.assertEqual((status, errors), (0, ""))
            self.assertEqual(grid, whole.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("--program", "--examples", "--readme"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
