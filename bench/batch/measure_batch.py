#!/usr/bin/env python3
"""The batch run's outputs measured from outside the real program, each beside
the bare run of the same Limit: `--csv /dev/null`, `--csv` to a file on disk,
`--metrics`, `--image`, sweeps (`--sweep`, with `--stability` or
`--stability-only`) and the loops' figures alone (`--stability`) against
`--batch` alone, and `--csv /dev/null --effort` against `--csv /dev/null`
without it (its "bare"), in turns
(output, bare, output, bare, ...) after one run of each not counted, so that a
drift of the machine's speed touches both alike. For each pair the ratios of
CPU time (user + system, from the kernel's accounting of the finished process)
and wall time; the medians and ranges of those ratios, and the median peak
memory per step.

Several programs (e.g. two builds, before and after a change) are measured in
turns too, program after program within each round, and each after the first
is compared with the first round by round: its output's CPU and wall time over
the first program's.

    bench/batch/measure_batch.py build/app/pidcompare [other/pidcompare ...] --limit 10000000 --runs 9 [--only csv]
    bench/batch/measure_batch.py a/pidcompare b/pidcompare --limit 10000 --only sweep --sweep memo3:0=0.5:3:0.005
    bench/batch/measure_batch.py build/app/pidcompare --limit 400 --only stability-only \
        --sweep memo3:0=0:25:0.025 --sweep memo3:1=0:400:0.4
    bench/batch/measure_batch.py build/app/pidcompare --limit 10000000 --runs 9 --only effort
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

OUTPUTS = ("csv", "csv-file", "metrics", "image", "stability", "sweep", "sweep-stability", "stability-only",
           "effort")
# Measured only when asked for by --only.
ASKED = ("sweep", "sweep-stability", "stability-only", "effort")


def write_files(folder, limit):
    # The benchmarks' workload: a stable loop over all three levels and the ramp.
    rise = "%.17g" % (1 / limit)
    memo5 = "\n".join(str(v) for v in (limit, limit // 4, limit // 2, 3 * (limit // 4))) + f"\n{rise}\n5\n3\n2"
    for name, text in (("memo5.txt", memo5), ("memo3.txt", "2\n0.5\n0.125\n0.01"),
                       ("memo1.txt", "0.5\n0.0625\n0.125\n0.75")):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def run(command, folder):
    """CPU seconds, wall seconds and peak resident KiB of one finished run."""
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(command)}: exit status {os.waitstatus_to_exitcode(status)}")
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss


def spread(values):
    return f"{statistics.median(values):.3f} ({min(values):.3f}-{max(values):.3f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--limit", type=int, default=10_000_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", choices=OUTPUTS, action="append",
                        help="measure only these outputs (may be given several times); "
                             "without it, all but the sweeps and the effort")
    parser.add_argument("--sweep", action="append", default=[],
                        help="the sweep's --sweep argument (may be given several times; default memo3:0=0.5:3:0.25)")
    args = parser.parse_args()
    programs = [os.path.realpath(p) for p in args.programs]
    with open("/proc/loadavg") as f:
        print(f"load average at the start: {' '.join(f.read().split()[:3])}", flush=True)
    with tempfile.TemporaryDirectory() as folder:
        write_files(folder, args.limit)
        sweep = [a for s in (args.sweep or ["memo3:0=0.5:3:0.25"]) for a in ("--sweep", s)]
        outputs = {"csv": ["--csv", "/dev/null"], "csv-file": ["--csv", os.path.join(folder, "run.csv")],
                   "metrics": ["--metrics"], "image": ["--image", os.path.join(folder, "chart.png")],
                   "stability": ["--stability"], "sweep": sweep, "sweep-stability": [*sweep, "--stability"],
                   "stability-only": [*sweep, "--stability-only"], "effort": ["--csv", "/dev/null", "--effort"]}
        # What each output is measured beside: the bare run, or the same
        # table without the option measured.
        bare = {"effort": ["--csv", "/dev/null"]}
        for name, output in outputs.items():
            if (args.only and name not in args.only) or (not args.only and name in ASKED):
                continue
            base = bare.get(name, [])
            print(f"== --batch {' '.join(output)}  vs  --batch {' '.join(base)} (Limit {args.limit})", flush=True)
            pairs = {program: [] for program in programs}
            for program in programs:  # not counted
                run([program, "--batch", *output], folder), run([program, "--batch", *base], folder)
            for _ in range(args.runs):
                for program in programs:
                    pairs[program].append((run([program, "--batch", *output], folder),
                                           run([program, "--batch", *base], folder)))
            for program in programs:
                measured = pairs[program]
                cpu = [a[0] / b[0] for a, b in measured]
                wall = [a[1] / b[1] for a, b in measured]
                print(f"{program}\n  CPU s {spread([a[0] for a, _ in measured])}, "
                      f"bare {spread([b[0] for _, b in measured])}; "
                      f"wall s {spread([a[1] for a, _ in measured])}, bare {spread([b[1] for _, b in measured])}")
                print(f"  CPU / bare {spread(cpu)}   wall / bare {spread(wall)}")
                print(f"  peak {statistics.median(a[2] for a, _ in measured) / 1024:.1f} MiB, "
                      f"bare {statistics.median(b[2] for _, b in measured) / 1024:.1f} MiB, "
                      f"{statistics.median(a[2] for a, _ in measured) * 1024 / (args.limit + 1):.2f} bytes a step")
            first = pairs[programs[0]]
            for program in programs[1:]:
                measured = pairs[program]
                cpu = [a[0] / f[0] for (a, _), (f, _) in zip(measured, first)]
                wall = [a[1] / f[1] for (a, _), (f, _) in zip(measured, first)]
                print(f"{program} over {programs[0]}, round by round:\n"
                      f"  CPU {spread(cpu)}   wall {spread(wall)}", flush=True)
    with open("/proc/loadavg") as f:
        print(f"load average at the end: {' '.join(f.read().split()[:3])}")


if __name__ == "__main__":
    main()
