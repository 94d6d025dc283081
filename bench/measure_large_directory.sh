#!/usr/bin/env bash
# Times varnholt-batch on large directories next to the standard tools, on identical fresh
# copies: 100,000 empty files renamed in place, and 100,000 small files copied to another
# directory. Usage: measure_large_directory.sh BUILD_DIR [WORK_DIR] [COUNT]
set -euo pipefail
build=${1:?build directory holding batch/varnholt-batch}
work=${2:-$(mktemp -d)}
count=${3:-100000}
batch=$build/batch/varnholt-batch
[[ -x $batch ]] || { echo "no $batch" >&2; exit 1; }
mkdir -p "$work"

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
    printf '%-44s %8.2f s\n' "$1" "$(echo "$end - $start" | bc)"
}

make_files "$work/empty" 0
make_files "$work/small" 100

echo "Rename $count empty files in place"
fresh "$work/empty" "$work/run"
timed "varnholt-batch prefix --size 0 --replacement x" \
    "$batch" prefix "$work/run" "$work/run" --size 0 --replacement x --delete
[[ $(find "$work/run" -name 'xf*' | wc -l) -eq $count ]] || echo "varnholt-batch: wrong result" >&2
fresh "$work/empty" "$work/run"
timed "rename 's/^/x/' *" sh -c "cd '$work/run' && rename 's/^/x/' *"
fresh "$work/empty" "$work/run"
timed "mmv '*' 'x#1'" sh -c "cd '$work/run' && mmv '*' 'x#1'"

echo "Copy $count files of 100 bytes to another directory"
rm -rf "$work/dst" && mkdir "$work/dst" && sync
timed "varnholt-batch prefix --size 0 (copy)" \
    "$batch" prefix "$work/small" "$work/dst" --size 0
[[ $(find "$work/dst" -type f | wc -l) -eq $count ]] || echo "varnholt-batch: wrong result" >&2
rm -rf "$work/dst" && mkdir "$work/dst" && sync
timed "cp -a SRC/. DST/" cp -a "$work/small/." "$work/dst/"
