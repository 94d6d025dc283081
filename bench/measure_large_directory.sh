#!/usr/bin/env bash
# Times varnholt-batch next to the bare system calls and the standard tools, side by side in
# one sitting, on identical fresh copies of the same files:
#   - COUNT empty files renamed in place, against a bare renameat loop (in the directory's
#     order and in sorted order), mmv and perl rename;
#   - COUNT small files copied to another directory, against cp -p;
#   - a 1 GiB file renamed in place (must cost no copy: same inode, well under a second).
# Runs are interleaved ROUNDS times, in a new random order each round; the medians, their
# ratios and the medians of the ratios within each round are printed.
# Usage: measure_large_directory.sh BUILD_DIR [WORK_DIR] [COUNT] [ROUNDS]
set -euo pipefail
build=${1:?build directory holding batch/varnholt-batch}
work=${2:-$(mktemp -d)}
count=${3:-100000}
rounds=${4:-5}
batch=$build/batch/varnholt-batch
bare=$build/bench/bare_rename_loop
for tool in "$batch" "$bare"; do
    [[ -x $tool ]] || { echo "no $tool: build it first" >&2; exit 1; }
done
for tool in mmv rename cp bc; do
    command -v $tool >/dev/null || { echo "$tool is missing (apt-get install mmv rename bc)" >&2; exit 1; }
done
mkdir -p "$work"
# The runs keep their journal (and would keep replaced files) beside the files they time,
# not in the home of whoever measures.
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
declare -A times

make_files() { # DIR SIZE
    mkdir -p "$1"
    (cd "$1" && seq -f 'f%06g.dat' 1 "$count" |
        xargs perl -e 'my $c = "a" x shift; for (@ARGV) { open(my $f, ">", $_) or die; print $f $c }' "$2")
}

fresh() { # TEMPLATE COPY
    rm -rf "$2"
    cp -a "$1" "$2"
    sync
}

timed() { # LABEL COMMAND...
    local start end
    start=$(date +%s.%N)
    "${@:2}" >/dev/null
    end=$(date +%s.%N)
    times[$1]+="$(echo "$end - $start" | bc) "
}

expect_count() { # DIR GLOB LABEL
    local found
    found=$(find "$1" -maxdepth 1 -type f -name "$2" | wc -l)
    [[ $found -eq $count ]] || { echo "$3: wrong result ($found files)" >&2; exit 1; }
}

median() {
    tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

make_files "$work/empty" 0
make_files "$work/small" 100

# One timed contender on a fresh copy of its files, checked afterwards.
run_contender() { # KEY
    case $1 in
    varnholt | bare | bare-sorted | mmv | rename)
        fresh "$work/empty" "$work/run" ;;
    varnholt-copy | cp-p)
        rm -rf "$work/dst" && mkdir "$work/dst" && sync ;;
    esac
    case $1 in
    varnholt)
        timed varnholt "$batch" prefix "$work/run" "$work/run" --size 0 --replacement x --delete \
            --answer yes
        expect_count "$work/run" 'xf*' varnholt-batch ;;
    bare)
        timed bare "$bare" "$work/run" x
        expect_count "$work/run" 'xf*' bare_rename_loop ;;
    bare-sorted)
        timed bare-sorted "$bare" --sorted "$work/run" x
        expect_count "$work/run" 'xf*' bare_rename_loop ;;
    mmv)
        timed mmv sh -c "cd '$work/run' && mmv '*' 'x#1'"
        expect_count "$work/run" 'xf*' mmv ;;
    rename)
        timed rename sh -c "cd '$work/run' && rename 's/^/x/' *"
        expect_count "$work/run" 'xf*' rename ;;
    varnholt-copy)
        timed varnholt-copy "$batch" prefix "$work/small" "$work/dst" --size 0 --answer yes
        expect_count "$work/dst" 'f*' varnholt-batch ;;
    cp-p)
        timed cp-p cp -rp "$work/small/." "$work/dst/"
        expect_count "$work/dst" 'f*' cp ;;
    esac
}

# Every round runs the contenders in a new random order, so that none is always the one
# that follows the cleanup of another.
for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    for key in $(printf '%s\n' varnholt bare bare-sorted mmv rename | shuf); do
        run_contender "$key"
    done
    for key in $(printf '%s\n' varnholt-copy cp-p | shuf); do
        run_contender "$key"
    done
done

# The median time, and against the baseline: the ratio of the medians and the median of
# the ratios within each round (the machine's load changes between rounds more than within).
report() { # LABEL KEY [BASELINE_KEY]
    local value base paired
    value=$(echo "${times[$2]}" | median)
    if [[ -n ${3:-} ]]; then
        base=$(echo "${times[$3]}" | median)
        paired=$(paste -d/ <(echo "${times[$2]}" | tr ' ' '\n' | grep -v '^$') \
            <(echo "${times[$3]}" | tr ' ' '\n' | grep -v '^$') | bc -l | median)
        printf '%-48s %7.3f s  %5.2fx  (per round %5.2fx)\n' "$1" "$value" \
            "$(echo "$value / $base" | bc -l)" "$paired"
    else
        printf '%-48s %7.3f s\n' "$1" "$value"
    fi
}

echo "Rename $count empty files in place (median of $rounds; ratio to the bare loop)"
report "bare renameat loop" bare bare
report "bare renameat loop, names sorted" bare-sorted bare
report "varnholt-batch prefix --replacement x --delete" varnholt bare
report "mmv '*' 'x#1'" mmv bare
report "rename 's/^/x/' *" rename bare
echo "Copy $count files of 100 bytes to another directory (ratio to cp -p)"
report "cp -rp SRC/. DST/" cp-p cp-p
report "varnholt-batch prefix --size 0" varnholt-copy cp-p

echo "Every time, in round order (seconds)"
for key in bare bare-sorted varnholt mmv rename cp-p varnholt-copy; do
    printf '  %-14s %s\n' "$key" "${times[$key]}"
done

echo "Rename a 1 GiB file in place"
rm -rf "$work/big" && mkdir "$work/big"
fallocate -l 1G "$work/big/large.bin" 2>/dev/null || head -c 1G /dev/zero >"$work/big/large.bin"
sync
inode=$(stat -c %i "$work/big/large.bin")
timed big "$batch" prefix "$work/big" "$work/big" --size 0 --replacement x --delete
[[ $(stat -c %i "$work/big/xlarge.bin") == "$inode" ]] || echo "the 1 GiB file was copied" >&2
report "varnholt-batch, same inode kept" big
rm -rf "$work/big"
