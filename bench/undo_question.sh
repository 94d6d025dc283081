#!/usr/bin/env bash
# How long the main window takes from Ctrl+Z (Edit, Undo last run) to its question "Take
# back the run of ...", after varnholt-batch copied COUNT files into another folder: the
# window (offscreen, started in an empty folder so that its lists cost nothing) is opened
# ROUNDS times on the same journal, as bench/undo_question measures it, and each time
# answers No, so the run stays to be asked about again. Prints the median time to the
# question, the memory before the key press and the peak, and the copy's own time.
# Usage: undo_question.sh BUILD_DIR [COUNT] [ROUNDS] [WORK_DIR]
set -euo pipefail
build=${1:?build directory}
count=${2:-100000}
rounds=${3:-5}
work=${4:-$(mktemp -d)}
batch=$build/batch/varnholt-batch
fill=$build/bench/fill_folder
question=$build/bench/undo_question
for tool in "$batch" "$fill" "$question"; do
    [[ -x $tool ]] || { echo "no $tool: build it first (targets varnholt-batch, fill_folder," \
        "undo_question)" >&2; exit 1; }
done
command -v bc >/dev/null || { echo "bc is missing (apt-get install bc)" >&2; exit 1; }
mkdir -p "$work"
work=$(cd "$work" && pwd)
# A journal of this run alone, so the question is about it.
rm -rf "$work/state" "$work/data" "$work/source" "$work/copies" "$work/start"
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

"$fill" "$work/source" "$count" 0
mkdir "$work/copies" "$work/start"
sync
start=$(date +%s.%N)
"$batch" replace "$work/source" "$work/copies" --find f --with g --answer yes >/dev/null
copy_s=$(echo "$(date +%s.%N) - $start" | bc)
sync

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

results=()
for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    figures=$("$question" "$work/start" 2>"$work/question") ||
        { echo "undo_question failed:" >&2; cat "$work/question" >&2; exit 1; }
    results+=("$figures")
done
echo "Asked by the window: $(grep -m1 'Take back' "$work/question")"
[[ $(find "$work/copies" -maxdepth 1 -type f | wc -l) -eq $count ]] ||
    { echo "answering No took something back" >&2; exit 1; }

figure() { # NAME
    printf '%s\n' "${results[@]}" | awk -v k="$1" '$1 == k { print $2 }' | median
}
echo "Ctrl+Z to the undo's question after a copy of $count files (median of $rounds starts)"
printf '  %-34s %8.3f s\n' "varnholt-batch copy" "$copy_s"
printf '  %-34s %8.3f s  %5.2fx the copy\n' "Ctrl+Z to the question" "$(figure question_s)" \
    "$(bc -l <<<"$(figure question_s) / $copy_s")"
printf '  %-34s %8.1f MB\n' "resident before Ctrl+Z" "$(figure rss_before_mb)"
printf '  %-34s %8.1f MB\n' "peak resident" "$(figure peak_rss_mb)"
printf '  %-34s %8.1f MB\n' "peak over before" \
    "$(bc -l <<<"$(figure peak_rss_mb) - $(figure rss_before_mb)")"
rm -rf "$work/source" "$work/copies" "$work/start" "$work/question"
