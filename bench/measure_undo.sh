#!/usr/bin/env bash
# How an undo scales against the run that made it: each round, for every case, COUNT files
# are made fresh, varnholt-batch runs on them, and `varnholt-batch --undo` takes the run
# straight back; the folders are then checked to be as before (every name, no other file).
# The cases, in a new random order each round:
#   - rename in place, empty files and files of 4 KiB (replace --find f --with g --delete);
#   - copy to another folder, empty files and files of 4 KiB (the same without --delete);
#     the undo removes the copies.
# Each run and undo is timed (wall time) with its peak resident memory (GNU time's %M); the
# files are synced between the run and its undo, as they are by the time a user undoes.
# For the copies, the floor of their undo is timed too: `rm -rf` of the same copies, made
# and synced once more: on some drives deleting files whose blocks are on the disk costs
# milliseconds each, whoever deletes them (on this machine's virtual disk, ext4 mounted with
# discard, some 3 ms a file of 4 KiB: a million of them take close to an hour to delete, so
# at that COUNT run copy-4k with few ROUNDS, or leave it out with CASES).
# Prints per case the median run and undo times, the median of the per-round ratio
# undo / run (and undo / rm for the copies), the median peak memory of each and their
# difference (undo - run).
# The journal and the trash go to WORK_DIR/state and WORK_DIR/data.
# CASES="rename-empty copy-4k" measures some cases only; FLOOR=0 leaves out the rm floor.
# Usage: measure_undo.sh BUILD_DIR [WORK_DIR] [COUNT] [ROUNDS]
set -euo pipefail
build=${1:?build directory holding batch/varnholt-batch}
work=${2:-$(mktemp -d)}
count=${3:-100000}
rounds=${4:-5}
batch=$build/batch/varnholt-batch
fill=$build/bench/fill_folder
for tool in "$batch" "$fill"; do
    [[ -x $tool ]] || { echo "no $tool: build it first (targets varnholt-batch, fill_folder)" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "GNU time is missing (apt-get install time)" >&2; exit 1; }
command -v bc >/dev/null || { echo "bc is missing (apt-get install bc)" >&2; exit 1; }
mkdir -p "$work"
work=$(cd "$work" && pwd)
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"

# At the most two folders of 4 KiB files at once: a copy's source and its copies.
need_kb=$((2 * count * 4 + 2 * count / 10 + 102400))
free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
free_inodes=$(df -Pi "$work" | awk 'NR == 2 { print $4 }')
if ((free_kb < need_kb)) || [[ $free_inodes =~ ^[0-9]+$ && $free_inodes -lt $((2 * count + 1000)) ]]; then
    echo "$work has $((free_kb / 1024)) MB and $free_inodes inodes free;" \
        "$count files of 4 KiB twice need $((need_kb / 1024)) MB and $((2 * count)) inodes" >&2
    exit 1
fi

read -r -a cases <<<"${CASES:-rename-empty rename-4k copy-empty copy-4k}"
floor=${FLOOR:-1}
declare -A run_s undo_s ratio run_kb undo_kb rm_s rm_ratio

# The names every folder of the run holds before it, in byte order.
"$fill" "$work/names" "$count" 0
(cd "$work/names" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort) >"$work/expected"
rm -rf "$work/names"

# The copies' sources are made once: neither the copy nor its undo changes them.
[[ " ${cases[*]} " == *" copy-empty "* ]] && "$fill" "$work/source-empty" "$count" 0
[[ " ${cases[*]} " == *" copy-4k "* ]] && "$fill" "$work/source-4k" "$count" 4096
sync

listed() { # DIR
    find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort
}

# Checks that DIR holds the names it held before the run, and nothing else.
expect_before() { # DIR LABEL
    if ! listed "$1" | cmp -s - "$work/expected"; then
        echo "$2: the folder is not as before ($(listed "$1" | wc -l) entries)" >&2
        exit 1
    fi
}

# Runs a command, adding its wall time in seconds and its peak memory in KB to the case.
timed() { # ARRAY_PREFIX CASE COMMAND...
    local into=$1 key=$2
    shift 2
    local start end status=0
    start=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$work/peak" "$@" >"$work/output" 2>&1 || status=$?
    end=$(date +%s.%N)
    if ((status != 0)); then
        echo "$key: $* ended with $status:" >&2
        tail -5 "$work/output" >&2
        exit 1
    fi
    local seconds
    seconds=$(echo "$end - $start" | bc)
    if [[ $into == run ]]; then
        run_s[$key]+="$seconds " run_kb[$key]+="$(tail -1 "$work/peak") "
    else
        undo_s[$key]+="$seconds " undo_kb[$key]+="$(tail -1 "$work/peak") "
    fi
    last=$seconds
}

run_case() { # CASE
    local key=$1 size=0 run_seconds
    [[ $key == *-4k ]] && size=4096
    case $key in
    rename-*)
        rm -rf "$work/run"
        "$fill" "$work/run" "$count" "$size"
        sync
        timed run "$key" "$batch" replace "$work/run" "$work/run" --find f --with g --delete \
            --answer yes
        [[ $(listed "$work/run" | grep -c '^g') -eq $count ]] ||
            { echo "$key: the run did not rename every file" >&2; exit 1; }
        run_seconds=$last
        sync
        timed undo "$key" "$batch" --undo
        expect_before "$work/run" "$key"
        rm -rf "$work/run" ;;
    copy-*)
        rm -rf "$work/copies" && mkdir "$work/copies" && sync
        timed run "$key" "$batch" replace "$work/source-${key#copy-}" "$work/copies" --find f \
            --with g --answer yes
        [[ $(listed "$work/copies" | grep -c '^g') -eq $count ]] ||
            { echo "$key: the run did not copy every file" >&2; exit 1; }
        run_seconds=$last
        sync
        timed undo "$key" "$batch" --undo
        expect_before "$work/source-${key#copy-}" "$key"
        [[ -z $(listed "$work/copies") ]] ||
            { echo "$key: the undo left $(listed "$work/copies" | wc -l) copies" >&2; exit 1; }
        if [[ $floor != 0 ]]; then
            local undo_seconds=$last start
            "$batch" replace "$work/source-${key#copy-}" "$work/copies" --find f --with g \
                --answer yes >/dev/null
            sync
            start=$(date +%s.%N)
            rm -rf "$work/copies"
            rm_s[$key]+="$(echo "$(date +%s.%N) - $start" | bc) "
            rm_ratio[$key]+="$(echo "$undo_seconds / $(echo "${rm_s[$key]}" | awk '{ print $NF }')" | bc -l) "
        fi
        rm -rf "$work/copies" ;;
    esac
    ratio[$key]+="$(echo "$last / $run_seconds" | bc -l) "
}

median() {
    tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    for key in $(printf '%s\n' "${cases[@]}" | shuf); do
        run_case "$key"
    done
done

echo "Run and its undo, $count files, median of $rounds rounds (run then undo in each round)"
printf '%-14s %9s %9s %9s %9s %9s %12s %12s %12s\n' case "run s" "undo s" "undo/run" \
    "rm s" "undo/rm" "run peak MB" "undo peak MB" "undo-run MB"
for key in "${cases[@]}"; do
    r=$(echo "${run_s[$key]}" | median)
    u=$(echo "${undo_s[$key]}" | median)
    q=$(echo "${ratio[$key]}" | median)
    rkb=$(echo "${run_kb[$key]}" | median)
    ukb=$(echo "${undo_kb[$key]}" | median)
    if [[ -n ${rm_s[$key]:-} ]]; then
        f=$(printf '%9.3f %8.2fx' "$(echo "${rm_s[$key]}" | median)" \
            "$(echo "${rm_ratio[$key]}" | median)")
    else
        f=$(printf '%9s %9s' - -)
    fi
    printf '%-14s %9.3f %9.3f %8.2fx %s %12.1f %12.1f %12.1f\n' "$key" "$r" "$u" "$q" "$f" \
        "$(bc -l <<<"$rkb / 1024")" "$(bc -l <<<"$ukb / 1024")" \
        "$(bc -l <<<"($ukb - $rkb) / 1024")"
done
echo "Every time, in round order (seconds: run / undo [/ rm])"
for key in "${cases[@]}"; do
    printf '  %-14s %s/ %s%s\n' "$key" "${run_s[$key]}" "${undo_s[$key]}" \
        "${rm_s[$key]:+/ ${rm_s[$key]}}"
done
rm -rf "$work/source-empty" "$work/source-4k" "$work/output" "$work/peak"
