#!/usr/bin/env bash
# The main window on a folder of COUNT files (a million by default) and on an empty one, as
# bench/million_window measures it, offscreen and in a virtual X session with accessibility
# on (a D-Bus session, the at-spi bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), as a desktop
# with a screen reader has it. Prints every figure of both folders and, for the memory, what
# the large folder costs over the empty one.
# Usage: million_window.sh BUILD_DIR [WORK_DIR] [COUNT] [CHANGES]
set -euo pipefail

if [[ ${1:-} == --accessible ]]; then
    shift
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    launcher=$!
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
            grep -q 'boolean true' && break
        sleep 0.1
    done
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
    kill "$launcher" 2>/dev/null || true
    exit 0
fi

build=$(cd "${1:?build directory holding bench/million_window}" && pwd)
work=${2:-/tmp/varnholt-million}
count=${3:-1000000}
changes=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)
bench=$build/bench/million_window
[[ -x $bench ]] || { echo "no $bench: build it first" >&2; exit 1; }
for tool in xvfb-run dbus-run-session dbus-send bc; do
    command -v "$tool" >/dev/null ||
        { echo "$tool is missing: scripts/install-deps xvfb dbus-bin at-spi2-core bc" >&2; exit 1; }
done

large=$work/files-$count
empty=$work/empty
mkdir -p "$empty"
if [[ ! -d $large ]] || [[ $(find "$large" -maxdepth 1 -type f | wc -l) -ne $count ]]; then
    rm -rf "$large" && mkdir -p "$large"
    (cd "$large" && seq -f 'IMG_%07g.jpg' 1 "$count" | xargs touch)
fi
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

# One session: the empty folder, then the large one; each figure of both, and the memory
# over the empty folder's.
session() { # TITLE COMMAND-PREFIX...
    local title=$1
    shift
    local base figures
    # Only the figures: the toolkit and the session bus have their say on the side.
    base=$("$@" "$bench" "$empty" 1 2>/dev/null | grep -E '^[a-z_]+ [0-9.]+$')
    figures=$("$@" "$bench" "$large" "$changes" 2>/dev/null | grep -E '^[a-z_]+ [0-9.]+$')
    echo "$title"
    echo "$figures" | sed 's/^/  /'
    for key in rss_listed_mb rss_previewed_mb; do
        local over
        over=$(bc -l <<<"$(awk -v k=$key '$1 == k { print $2 }' <<<"$figures") - \
            $(awk -v k=$key '$1 == k { print $2 }' <<<"$base")")
        printf '  %s_over_empty %.1f\n' "${key%_mb}" "$over"
    done
}

unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
session "offscreen, $count files" env QT_QPA_PLATFORM=offscreen
session "Xvfb + D-Bus session + at-spi bus, accessibility on, $count files" \
    xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    "$here/million_window.sh" --accessible env QT_QPA_PLATFORM=xcb
