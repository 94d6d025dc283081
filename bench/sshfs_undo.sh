#!/usr/bin/env bash
# The undo of a killed run on a network drive: an sshfs mount through a private sshd on
# this machine (bench/local_sshfs.sh), where renameat2's RENAME_NOREPLACE is
# refused (the program links and unlinks instead) and every call is a round trip.
# The case is a chain in place: COUNT files 1.txt .. COUNT.txt numbered from 2, so that every
# new name is the next file's old name and each file is moved aside first. Each round:
#   - the whole run on fresh files, timed, then its undo, timed;
#   - the run again on fresh files, killed with SIGKILL after KILL_AFTER seconds (default:
#     half the whole run's time of that round), then its undo, timed.
# After each undo the folder must hold 1.txt .. COUNT.txt and nothing else.
# Prints the medians, the per-round ratios undo / run (to the time until the kill and to
# the whole run) and the undos' peak memory.
# Usage: sshfs_undo.sh BUILD_DIR [WORK_DIR] [COUNT] [ROUNDS] [DELAY_MS]
#   DELAY_MS holds every packet of the ssh link back that long each way (default 0).
set -euo pipefail
build=${1:?build directory holding batch/varnholt-batch}
work=${2:-$(mktemp -d)}
count=${3:-20000}
rounds=${4:-3}
delay=${5:-0}
here=$(cd "$(dirname "$0")" && pwd)
volume=$here/local_sshfs.sh
batch=$build/batch/varnholt-batch
fill=$build/bench/fill_folder
for tool in "$batch" "$fill"; do
    [[ -x $tool ]] || { echo "no $tool: build it first (targets varnholt-batch, fill_folder)" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "GNU time is missing (apt-get install time)" >&2; exit 1; }
command -v bc >/dev/null || { echo "bc is missing (apt-get install bc)" >&2; exit 1; }
if [[ ! -x /usr/sbin/sshd ]] || ! command -v sshfs >/dev/null; then
    echo "sshd or sshfs is missing: apt-get install openssh-server sshfs" >&2
    exit 1
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"

# The files live in WORK_DIR/remote and are reached at WORK_DIR/mount only.
"$volume" start "$work/ssh" "$work/remote" "$work/mount" "$delay" >/dev/null
trap '"$volume" stop "$work/ssh"' EXIT

seq 1 "$count" | sed 's/$/.txt/' | LC_ALL=C sort >"$work/expected"

listed() { # DIR
    find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort
}

expect_before() { # FOLDER LABEL
    if ! listed "$work/remote/$1" | cmp -s - "$work/expected"; then
        echo "$2: the folder is not as before ($(listed "$work/remote/$1" | wc -l) entries," \
            "first differences:)" >&2
        listed "$work/remote/$1" | diff - "$work/expected" | head -5 >&2
        exit 1
    fi
}

# Fresh files under a new folder name each time, made beside the mount (quicker than through
# it), so that the mount has nothing of an earlier folder in its caches.
fresh() { # FOLDER
    "$fill" "$work/remote/$1" "$count" 0 "" .txt 0 1
    sync
}

run_chain() { # FOLDER
    "$batch" sequence "$work/mount/$1" "$work/mount/$1" --start 2 --delete --answer yes
}

# The undo, timed, with its peak memory; prints "SECONDS KB".
timed_undo() { # LABEL
    local start end status=0
    start=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$work/peak" "$batch" --undo >"$work/output" 2>&1 || status=$?
    end=$(date +%s.%N)
    if ((status != 0)); then
        echo "$1: the undo ended with $status:" >&2
        tail -5 "$work/output" >&2
        exit 1
    fi
    echo "$(echo "$end - $start" | bc) $(tail -1 "$work/peak")"
}

median() {
    tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

full_s=() full_undo_s=() full_undo_kb=() killed_s=() killed_undo_s=() killed_undo_kb=()
ratio_full=() ratio_killed=() ratio_killed_full=()
for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    folder=full-$round
    fresh "$folder"
    start=$(date +%s.%N)
    run_chain "$folder" >"$work/output" 2>&1 ||
        { echo "the whole run failed:" >&2; tail -5 "$work/output" >&2; exit 1; }
    full=$(echo "$(date +%s.%N) - $start" | bc)
    read -r undo kb < <(timed_undo "undo of the whole run")
    expect_before "$folder" "undo of the whole run"
    rm -rf "${work:?}/remote/$folder"
    full_s+=("$full") full_undo_s+=("$undo") full_undo_kb+=("$kb")
    ratio_full+=("$(echo "$undo / $full" | bc -l)")

    folder=killed-$round
    fresh "$folder"
    kill_after=${KILL_AFTER:-$(echo "$full / 2" | bc -l)}
    start=$(date +%s.%N)
    # The program itself in the background (not a shell around it), so the kill reaches it.
    "$batch" sequence "$work/mount/$folder" "$work/mount/$folder" --start 2 --delete \
        --answer yes >"$work/output" 2>&1 &
    runner=$!
    sleep "$kill_after"
    if ! kill -KILL "$runner" 2>/dev/null; then
        echo "the run ended before it was killed: set KILL_AFTER below $kill_after s" >&2
        exit 1
    fi
    killed=$(echo "$(date +%s.%N) - $start" | bc)
    wait "$runner" 2>/dev/null || true
    read -r undo kb < <(timed_undo "undo of the killed run")
    expect_before "$folder" "undo of the killed run"
    rm -rf "${work:?}/remote/$folder"
    killed_s+=("$killed") killed_undo_s+=("$undo") killed_undo_kb+=("$kb")
    ratio_killed+=("$(echo "$undo / $killed" | bc -l)")
    ratio_killed_full+=("$(echo "$undo / $full" | bc -l)")
    printf 'round %d: whole run %.3f s, its undo %.3f s; killed after %.3f s, its undo %.3f s\n' \
        "$round" "$full" "${full_undo_s[-1]}" "$killed" "$undo"
done

m() { printf '%s\n' "$@" | median; }
echo "A chain of $count files in place on sshfs (delay ${delay} ms each way), median of $rounds rounds"
printf '  %-40s %8.3f s\n' "whole run" "$(m "${full_s[@]}")"
printf '  %-40s %8.3f s  undo/run %5.2fx  peak %.1f MB\n' "its undo" "$(m "${full_undo_s[@]}")" \
    "$(m "${ratio_full[@]}")" "$(bc -l <<<"$(m "${full_undo_kb[@]}") / 1024")"
printf '  %-40s %8.3f s\n' "run until the kill" "$(m "${killed_s[@]}")"
printf '  %-40s %8.3f s  undo/run %5.2fx  undo/whole run %5.2fx  peak %.1f MB\n' \
    "undo of the killed run" "$(m "${killed_undo_s[@]}")" "$(m "${ratio_killed[@]}")" \
    "$(m "${ratio_killed_full[@]}")" "$(bc -l <<<"$(m "${killed_undo_kb[@]}") / 1024")"
rm -f "$work/output" "$work/peak"
