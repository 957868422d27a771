#!/usr/bin/env bash
# The batch run's outputs measured from outside the real program, each beside
# the bare run of the same Limit (farm-bench pairs them run by run): CPU and
# wall time as ratios, and peak memory per step.
#
#   bash bench/batch/measure_batch.sh build/app/pidcompare 10000000 [RUNS]
set -euo pipefail
program=$(realpath "$1")
limit=$2
runs=${3:-5}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
# bench_batch's workload: a stable loop over all three levels and the ramp.
printf '%s\n%s\n%s\n%s\n%s\n5\n3\n2' $((limit)) $((limit / 4)) $((limit / 2)) $((3 * (limit / 4))) \
    "$(python3 -c "print('%.17g' % (1 / $limit))")" > memo5.txt
printf '2\n0.5\n0.125\n0.01' > memo3.txt
printf '0.5\n0.0625\n0.125\n0.75' > memo1.txt
timeout=$((limit / 100000 * runs * 3 + 60))
for output in "--csv /dev/null" "--metrics" "--image $folder/chart.png"; do
    echo "== --batch $output  vs  --batch (Limit $limit)"
    # shellcheck disable=SC2086
    farm-bench -n "$runs" --timeout "$timeout" --vs "$program --batch" -- \
        sh -c "exec $program --batch $output >/dev/null"
done
