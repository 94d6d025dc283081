#!/usr/bin/env bash
# Renames COUNT empty files in place with varnholt-batch and with the bare renameat loop
# over the sorted names, in pairs: each on its own fresh copy of the same files, one right
# after the other, so that both of a pair meet the same load. Prints each pair's times and
# ratio, then the median ratio. A second varnholt-batch (OTHER_BATCH) takes the bare
# loop's place, to compare two builds of the program.
# Usage: paired_in_place.sh BUILD_DIR [WORK_DIR] [COUNT] [PAIRS] [OTHER_BATCH]
set -euo pipefail
build=${1:?build directory holding batch/varnholt-batch}
work=${2:-$(mktemp -d)}
count=${3:-100000}
pairs=${4:-10}
other=${5:-}
batch=$build/batch/varnholt-batch
bare=$build/bench/bare_rename_loop
for tool in "$batch" "$bare" ${other:+"$other"}; do
    [[ -x $tool ]] || { echo "no $tool: build it first" >&2; exit 1; }
done
command -v bc >/dev/null || { echo "bc is missing (apt-get install bc)" >&2; exit 1; }
mkdir -p "$work"
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"

rm -rf "$work/empty" && mkdir -p "$work/empty"
(cd "$work/empty" && seq -f 'f%06g.dat' 1 "$count" | xargs touch)

# Seconds one command takes on a fresh copy of the files.
timed_on_fresh_copy() { # COMMAND...
    rm -rf "$work/run" && cp -a "$work/empty" "$work/run" && sync
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

baseline() {
    if [[ -n $other ]]; then
        "$other" prefix "$work/run" "$work/run" --size 0 --replacement x --delete --answer yes
    else
        # The names in the order varnholt-batch renames them (its list order, which is the
        # byte order of these names): a folder's own hash order is cheaper for the file
        # system, and would measure the order rather than the program.
        "$bare" --sorted "$work/run" x
    fi
}

label="sorted loop"
[[ -n $other ]] && label="other build"
ratios=()
for ((pair = 1; pair <= pairs; ++pair)); do
    base=$(timed_on_fresh_copy baseline)
    # The answer is given, as a script that knows it gives it: without one and without a
    # terminal, varnholt-batch first plans the whole run to be sure it would ask nothing,
    # which is the plan's cost, not the renaming's.
    ours=$(timed_on_fresh_copy "$batch" prefix "$work/run" "$work/run" --size 0 --replacement x \
        --delete --answer yes)
    ratio=$(echo "$ours / $base" | bc -l)
    ratios+=("$ratio")
    printf 'pair %2d: %s %.3f s, varnholt-batch %.3f s, ratio %.3f\n' "$pair" "$label" \
        "$base" "$ours" "$ratio"
done
printf 'median ratio of %d pairs: %.3f\n' "$pairs" \
    "$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
