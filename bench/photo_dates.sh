#!/usr/bin/env bash
# Times how fast the dates of a folder of photos are read: photo_dates (as a rename with
# {taken:...} reads them, through Exiv2) next to one `exiftool -DateTimeOriginal DIR`
# process over the same folder, side by side in one sitting, ROUNDS times in turn, each
# with its files in the page cache. Prints every time, the medians and their ratio.
# Usage: photo_dates.sh BUILD_DIR [WORK_DIR] [COUNT] [ROUNDS]
set -euo pipefail
build=${1:?build directory holding bench/photo_dates and bench/make_photos}
work=${2:-$(mktemp -d)}
count=${3:-1000}
rounds=${4:-7}
reader=$build/bench/photo_dates
maker=$build/bench/make_photos
for tool in "$reader" "$maker"; do
    [[ -x $tool ]] || { echo "no $tool: build it first" >&2; exit 1; }
done
command -v exiftool >/dev/null || { echo "exiftool is missing (apt-get install libimage-exiftool-perl)" >&2; exit 1; }

photos=$work/photos
rm -rf "$photos"
QT_QPA_PLATFORM=offscreen "$maker" "$photos" "$count"

# Both must find the same date for every photo, or the race means nothing.
"$reader" "$photos" 2>/dev/null | sort >"$work/ours.txt"
exiftool -q -p '$FileName	$DateTimeOriginal' "$photos" | sort >"$work/theirs.txt"
if ! cmp -s "$work/ours.txt" "$work/theirs.txt" || [[ $(wc -l <"$work/ours.txt") != "$count" ]]; then
    echo "photo_dates and exiftool read different dates:" >&2
    diff "$work/ours.txt" "$work/theirs.txt" | head >&2
    exit 1
fi
echo "$count photos: photo_dates and exiftool read the same $count dates"

seconds() { # COMMAND...: its wall-clock time in seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ours_times=()
theirs_times=()
for ((round = 1; round <= rounds; round++)); do
    a=$(seconds "$reader" "$photos")
    b=$(seconds exiftool -DateTimeOriginal "$photos")
    ours_times+=("$a")
    theirs_times+=("$b")
    printf 'round %d: photo_dates %.4f s, exiftool %.4f s, ratio %.1f\n' "$round" "$a" "$b" \
        "$(echo "$b / $a" | bc -l)"
done
ours_median=$(printf '%s\n' "${ours_times[@]}" | median)
theirs_median=$(printf '%s\n' "${theirs_times[@]}" | median)
printf 'median: photo_dates %.4f s, exiftool %.4f s: photo_dates is %.1f times as fast\n' \
    "$ours_median" "$theirs_median" "$(echo "$theirs_median / $ours_median" | bc -l)"
