#!/usr/bin/env bash
# Times the rules of Find and replace, Change case and Name template over a file of
# COUNT names against perl doing the same to the same file, in ROUNDS interleaved rounds
# (both sides read the file and write every new name), and checks that both give the
# same names. The template is timed against the Fixed length prefix rule instead.
# Prints each comparison's median times and ratio (ours / theirs; below 1 is faster).
# Usage: rules_vs_perl.sh BUILD_DIR [COUNT] [ROUNDS]
set -euo pipefail
build=${1:?build directory holding bench/names_through_rule}
count=${2:-1000000}
rounds=${3:-5}
rule=$build/bench/names_through_rule
[[ -x $rule ]] || { echo "no $rule: build it first" >&2; exit 1; }
command -v perl >/dev/null || { echo "perl is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Nine names in ten as a camera writes them, the rest with letters beyond ASCII.
awk -v n="$count" 'BEGIN {
    for (i = 1; i <= n; i++) {
        if (i % 10 == 0) printf "Straße_Ärger_фото_%06d.jpeg\n", i
        else printf "IMG_%06d.JPG\n", i
    }
}' >"$work/names"

seconds() { # COMMAND... (input: the names, output: OUT)
    local start end
    start=$(date +%s.%N)
    "$@" <"$work/names" >"$work/out"
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# compare NAME "OUR COMMAND" "THEIR COMMAND" [same]: same = the outputs must match.
compare() {
    local name=$1 ours=$2 theirs=$3 same=${4:-}
    local our_times=() their_times=()
    for ((round = 0; round < rounds; round++)); do
        their_times+=("$(eval "seconds $theirs")")
        cp "$work/out" "$work/theirs"
        our_times+=("$(eval "seconds $ours")")
    done
    if [[ -n $same ]] && ! cmp -s "$work/out" "$work/theirs"; then
        echo "$name: the names differ from the yardstick's:" >&2
        diff "$work/out" "$work/theirs" | head -n 6 >&2
    fi
    local our their
    our=$(printf '%s\n' "${our_times[@]}" | median)
    their=$(printf '%s\n' "${their_times[@]}" | median)
    printf '%-34s ours %7.3f s  yardstick %7.3f s  ratio %.3f\n' "$name" "$our" "$their" \
        "$(echo "$our / $their" | bc -l)"
}

echo "$count names, median of $rounds rounds"
compare "replace, plain text" \
    "'$rule' replace --find IMG_ --with Trip_ --whole-name" \
    "perl -pe 's/IMG_/Trip_/g'" same
compare "replace, regular expression group" \
    "'$rule' replace --regex --find 'IMG_(\\d+)' --with '\$1_trip' --whole-name" \
    "perl -pe 's/IMG_(\\d+)/\$1_trip/g'" same
compare "case, upper" "'$rule' case --to upper --part both" "perl -CS -pe '\$_=uc'" same
compare "case, lower" "'$rule' case --to lower --part both" "perl -CS -pe '\$_=lc'" same
compare "template against the prefix rule" \
    "'$rule' template --template '{name}_{n:3}{ext}'" \
    "'$rule' prefix --size 3 --replacement X"
