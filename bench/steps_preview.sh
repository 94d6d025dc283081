#!/usr/bin/env bash
# The preview of COUNT files (a million by default) through five steps, made with the
# window's steps list, beside the preview of the same files through one Fixed length
# prefix step, offscreen, in one sitting: how long the window is held up while a field of
# the last step is typed in (longest_stall_ms; the goal is 50 ms at most) and how long the
# new rows take.
# Usage: steps_preview.sh BUILD_DIR [WORK_DIR] [COUNT] [CHANGES]
set -euo pipefail
build=$(cd "${1:?build directory holding bench/million_window}" && pwd)
work=${2:-/tmp/varnholt-million}
count=${3:-1000000}
changes=${4:-9}
bench=$build/bench/million_window
[[ -x $bench ]] || { echo "no $bench: build it first" >&2; exit 1; }

large=$work/files-$count
if [[ ! -d $large ]] || [[ $(find "$large" -maxdepth 1 -type f | wc -l) -ne $count ]]; then
    rm -rf "$large" && mkdir -p "$large"
    (cd "$large" && seq -f 'IMG_%07g.jpg' 1 "$count" | xargs touch)
fi
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

figures() { # LABEL ARGS...
    local label=$1
    shift
    echo "$label"
    "$bench" "$large" "$changes" "$@" 2>/dev/null | grep -E '^[a-z_]+ [0-9.]+$' | sed 's/^/  /'
}
figures "one Fixed length prefix step, $count files"
figures "five steps, $count files" steps
