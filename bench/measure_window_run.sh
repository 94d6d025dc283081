#!/usr/bin/env bash
# What the window costs over the bare run: COUNT empty files renamed in place, once through
# the real main window (offscreen; the START click, from the click to the refreshed lists
# and labels) and once through varnholt-batch (the whole process, listing included), on
# identical fresh copies, ROUNDS times interleaved. Prints the medians and their ratio.
# Usage: measure_window_run.sh BUILD_DIR [WORK_DIR] [COUNT] [ROUNDS]
set -euo pipefail
build=${1:?build directory}
work=${2:-$(mktemp -d)}
count=${3:-100000}
rounds=${4:-5}
batch=$build/batch/varnholt-batch
window=$build/bench/window_run
for tool in "$batch" "$window"; do
    [[ -x $tool ]] || { echo "no $tool: build it first" >&2; exit 1; }
done
mkdir -p "$work/empty"
(cd "$work/empty" && seq -f 'f%06g.dat' 1 "$count" | xargs touch)

fresh() { rm -rf "$work/run"; cp -a "$work/empty" "$work/run"; sync; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

batch_times=() window_times=()
for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    fresh
    start=$(date +%s.%N)
    "$batch" prefix "$work/run" "$work/run" --size 0 --replacement x --delete --answer yes \
        >/dev/null
    batch_times+=("$(echo "$(date +%s.%N) - $start" | bc)")
    fresh
    window_times+=("$("$window" "$work/run")")
    [[ $(find "$work/run" -maxdepth 1 -name 'xf*' | wc -l) -eq $count ]] ||
        { echo "window_run: wrong result" >&2; exit 1; }
done
b=$(printf '%s\n' "${batch_times[@]}" | median)
w=$(printf '%s\n' "${window_times[@]}" | median)
printf 'varnholt-batch (whole process)   %7.3f s\n' "$b"
printf 'main window (START click)        %7.3f s  %5.2fx\n' "$w" "$(echo "$w / $b" | bc -l)"
