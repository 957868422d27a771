"""The README's recipe for spreading a sweep over machines, read from the
README as it is written (the job array's script, the name it is submitted
as, the GNU parallel line and the merge), with a smaller grid and fewer tasks
put in for the README's figures, so that a test runs the recipe itself and
fails when the README's recipe changes shape."""
import os
import re
import shlex
import shutil
import subprocess
import textwrap

# The README's figures and the test's: 10 x 5 x 3 runs in 7 parts, not all of
# a size, two processors a task; GNU parallel on this machine only. Each must
# stand in the README's recipe.
PARTS = 7
ROWS = 10 * 5 * 3
SMALLER = (
    ("--array=1-100", f"--array=1-{PARTS}"),
    ("--cpus-per-task=8", "--cpus-per-task=2"),
    ("memo3:0=0.1:5:0.01", "memo3:0=0.1:5:0.5"),
    ("memo3:1=0:2:0.01", "memo3:1=0:2:0.5"),
    ("memo3:2=0:0.5:0.05", "memo3:2=0:0.5:0.25"),
    ("/100", f"/{PARTS}"),
    ("seq 100", f"seq {PARTS}"),
    ("part-%g.csv 100", f"part-%g.csv {PARTS}"),
    ("-S 8/host1,8/host2", "-S :"),
)
PARAMETER_FILES = ("memo1.txt", "memo3.txt", "memo5.txt")


class Recipe:
    def __init__(self, script, script_name, parallel, merge):
        self.script = script  # the job array's script
        self.script_name = script_name  # as `sbatch NAME` submits it
        self.parallel = parallel  # the GNU parallel line
        self.merge = merge  # the merge line


def _code_blocks(markdown):
    """The README's indented code blocks, dedented, in order."""
    blocks, current = [], None
    for line in markdown.splitlines():
        if line.startswith("    ") or (current is not None and not line.strip()):
            current = (current or []) + [line]
        else:
            if current:
                blocks.append(textwrap.dedent("\n".join(current)).strip("\n") + "\n")
            current = None
    if current:
        blocks.append(textwrap.dedent("\n".join(current)).strip("\n") + "\n")
    return blocks


def read(readme_path):
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    blocks = _code_blocks(readme)
    scripts = [b for b in blocks if b.startswith("#!/bin/sh") and "#SBATCH" in b]
    parallels = [i for i, b in enumerate(blocks) if b.startswith("parallel ")]
    name = re.search(r"submitted with `sbatch ([^`\s]+)`", readme)
    if len(scripts) != 1 or len(parallels) != 1 or not name or parallels[0] + 1 >= len(blocks):
        raise AssertionError("the README no longer has one job array's script, "
                             "`submitted with `sbatch NAME``, one parallel line and the merge after it")
    recipe = [scripts[0], blocks[parallels[0]], blocks[parallels[0] + 1]]
    for theirs, ours in SMALLER:
        if not any(theirs in text for text in recipe):
            raise AssertionError(f"the README's recipe no longer holds {theirs!r}: "
                                 "update SMALLER in tests/cluster/readme_recipe.py")
        recipe = [text.replace(theirs, ours) for text in recipe]
    return Recipe(recipe[0], name[1], recipe[1], recipe[2])


def _words(command):
    return shlex.split(command.replace("\\\n", " "))


def unsharded(command):
    """The words of a sharded sweep's command (the script's or the parallel
    line's) without its --shard and its redirection: the whole grid on
    standard output."""
    words, kept = _words(command), []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in ("--shard", ">"):
            skip = True
        elif not word.startswith("--shard="):
            kept.append(word)
    if kept[:2] != ["pidcompare", "--batch"] or any("$" in w or "{}" in w for w in kept):
        raise AssertionError(f"not a sharded sweep of pidcompare: {command}")
    return kept


def task_command(script):
    """The script's command: its lines after the #-comments, as written."""
    return "".join(line + "\n" for line in script.splitlines() if not line.startswith("#"))


def parallel_command(parallel):
    """The command that the parallel line runs for each part, as written."""
    commands = [w for w in _words(parallel) if w.startswith("pidcompare ")]
    if len(commands) != 1:
        raise AssertionError(f"the parallel line runs no one pidcompare command: {parallel}")
    return commands[0]


def output_of(line):
    """The file that a command line redirects its standard output to."""
    targets = re.findall(r">\s*\"?([^\s\"]+)\"?", line)
    if not targets:
        raise AssertionError(f"the line writes no file: {line}")
    return targets[-1]


def program_folder(root, program):
    """A folder in root holding program as `pidcompare`, the name the recipe
    calls it by, to put first on PATH."""
    folder = os.path.join(root, "bin")
    os.mkdir(folder)
    os.symlink(os.path.abspath(program), os.path.join(folder, "pidcompare"))
    return folder


def grid_folder(root, examples):
    """A new folder in root holding the three parameter files."""
    folder = os.path.join(root, "grid")
    os.mkdir(folder)
    for name in PARAMETER_FILES:
        shutil.copy(os.path.join(examples, name), folder)
    return folder


def run(folder, env, *argv, text=True):
    return subprocess.run(argv, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=text, timeout=60)


def merge(line, folder, env):
    """A merge line run in folder as a script runs it: its status, standard
    error and the merged grid (None when it wrote none)."""
    done = run(folder, env, "sh", "-c", line)
    try:
        with open(os.path.join(folder, output_of(line)), "rb") as f:
            grid = f.read()
    except FileNotFoundError:
        grid = None
    return done.returncode, done.stderr, grid
