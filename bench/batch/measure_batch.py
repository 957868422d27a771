#!/usr/bin/env python3
"""The batch run's outputs measured from outside the real program, each beside
the bare run of the same Limit: `--csv /dev/null`, `--metrics` and `--image`
against `--batch` alone, in turns (output, bare, output, bare, ...) after one
run of each not counted, so that a drift of the machine's speed touches both
alike. For each pair the ratios of CPU time (user + system, from the kernel's
accounting of the finished process) and wall time; the medians and ranges of
those ratios, and the median peak memory per step.

Several programs (e.g. before and after a change) are measured in turns too.

    bench/batch/measure_batch.py build/app/pidcompare [other/pidcompare ...] --limit 10000000 --runs 9 [--only csv]
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time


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
    parser.add_argument("--only", choices=("csv", "metrics", "image"), action="append",
                        help="measure only these outputs (may be given several times)")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        write_files(folder, args.limit)
        outputs = {"csv": ["--csv", "/dev/null"], "metrics": ["--metrics"],
                   "image": ["--image", os.path.join(folder, "chart.png")]}
        for name, output in outputs.items():
            if args.only and name not in args.only:
                continue
            print(f"== --batch {' '.join(output)}  vs  --batch (Limit {args.limit})")
            for program in args.programs:
                program = os.path.realpath(program)
                measured, bare = [program, "--batch", *output], [program, "--batch"]
                run(measured, folder), run(bare, folder)  # not counted
                pairs = [(run(measured, folder), run(bare, folder)) for _ in range(args.runs)]
                cpu = [a[0] / b[0] for a, b in pairs]
                wall = [a[1] / b[1] for a, b in pairs]
                print(f"{program}\n  CPU s {spread([a[0] for a, _ in pairs])}, bare {spread([b[0] for _, b in pairs])}")
                print(f"  CPU / bare {spread(cpu)}   wall / bare {spread(wall)}")
                print(f"  peak {statistics.median(a[2] for a, _ in pairs) / 1024:.1f} MiB, "
                      f"bare {statistics.median(b[2] for _, b in pairs) / 1024:.1f} MiB, "
                      f"{statistics.median(a[2] for a, _ in pairs) * 1024 / (args.limit + 1):.2f} bytes a step")


if __name__ == "__main__":
    main()
