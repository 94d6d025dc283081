#!/usr/bin/env bash
# How long varnholt takes to show its window and how much memory it holds at idle, next to
# a bare Qt Widgets window (bench/bare_window.cpp), in one sitting: each program is started
# ROUNDS times, in turn, in a virtual X server (Xvfb), then again in an X session with
# accessibility on (a D-Bus session, the at-spi bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1),
# as a desktop with a screen reader has it. Shown is when the window is mapped; the
# memory is VmRSS (with its anonymous and file-backed parts) two seconds after that.
# Prints the medians, the ratio of the start times and the difference of the memory.
# With OTHER_VARNHOLT, another build of the program is measured in the same rounds.
# Usage: start_and_memory.sh BUILD_DIR [ROUNDS] [OTHER_VARNHOLT]
set -euo pipefail

if [[ ${1:-} == --session ]]; then
    inside=$2
    shift 2
fi
build=$(cd "${1:?build directory}" && pwd)
rounds=${2:-7}
other=${3:-}
settle_ms=2000
here=$(cd "$(dirname "$0")" && pwd)

check_tools() {
    local missing=()
    command -v xvfb-run >/dev/null || missing+=(xvfb)
    command -v dbus-run-session >/dev/null || missing+=(dbus-bin)
    command -v dbus-send >/dev/null || missing+=(dbus-bin)
    [[ -x /usr/libexec/at-spi-bus-launcher ]] || missing+=(at-spi2-core)
    if [[ ${#missing[@]} -gt 0 ]]; then
        echo "missing: ${missing[*]}; install them with: scripts/install-deps ${missing[*]}" >&2
        exit 1
    fi
    for tool in "$build/varnholt" "$build/bench/bare_window" "$build/bench/window_shown" \
        ${other:+"$other"}; do
        [[ -x $tool ]] || { echo "no $tool: build it first (targets varnholt, bare_window," \
            "window_shown)" >&2; exit 1; }
    done
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One session's rounds; prints "NAME SECONDS VMRSS RSSANON RSSFILE" per start.
measure_rounds() {
    local start_folder
    start_folder=$(mktemp -d)
    local -a names=(bare varnholt) programs=("$build/bench/bare_window" "$build/varnholt")
    if [[ -n $other ]]; then
        names+=(other)
        programs+=("$other")
    fi
    for ((round = 1; round <= rounds; ++round)); do
        # A new order each round, so that neither program always starts on a warm cache.
        for i in $(shuf -i 0-$((${#names[@]} - 1))); do
            local figures
            figures=$(cd "$start_folder" &&
                "$build/bench/window_shown" "$settle_ms" "${programs[$i]}" "$start_folder")
            echo "${names[$i]} $figures"
        done
    done
    rmdir "$start_folder"
}

# The at-spi bus, as a desktop session starts it, owning its name before the programs start
# (asked without activating it, which would start a second launcher).
start_accessibility_bus() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
            grep -q 'boolean true' && return 0
        sleep 0.1
    done
    echo "the at-spi bus did not start" >&2
    exit 1
}

if [[ -n ${inside:-} ]]; then
    # The bare window's argument (the start folder) is ignored by it.
    if [[ $inside == accessible ]]; then
        start_accessibility_bus
        export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
        measure_rounds
        kill "$launcher" 2>/dev/null || true
    else
        measure_rounds
    fi
    exit 0
fi

check_tools
# The web engine's sandbox refuses to start as root.
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
unset QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON
results=$(mktemp)
# The programs' own runtime folder, as a desktop session gives one.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$results" "$XDG_RUNTIME_DIR"' EXIT
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")

report() {
    local title=$1
    echo "$title ($rounds starts each; median)"
    local bare_s bare_kb
    bare_s=$(awk '$1 == "bare" { print $2 }' "$results" | median)
    bare_kb=$(awk '$1 == "bare" { print $3 }' "$results" | median)
    printf '  %-10s %8s %10s %10s %10s %12s %12s\n' program "shown s" "VmRSS MB" "anon MB" \
        "file MB" "time ratio" "RSS over MB"
    for name in bare varnholt ${other:+other}; do
        local s kb anon file
        s=$(awk -v n="$name" '$1 == n { print $2 }' "$results" | median)
        kb=$(awk -v n="$name" '$1 == n { print $3 }' "$results" | median)
        anon=$(awk -v n="$name" '$1 == n { print $4 }' "$results" | median)
        file=$(awk -v n="$name" '$1 == n { print $5 }' "$results" | median)
        printf '  %-10s %8.3f %10.1f %10.1f %10.1f %11.2fx %12.1f\n' "$name" "$s" \
            "$(bc -l <<<"$kb / 1024")" "$(bc -l <<<"$anon / 1024")" \
            "$(bc -l <<<"$file / 1024")" "$(bc -l <<<"$s / $bare_s")" \
            "$(bc -l <<<"($kb - $bare_kb) / 1024")"
    done
    echo "  goals: start within 2x the bare window's, RSS at idle within 25 MB of it"
}

echo "plain X session" >&2
"${xvfb[@]}" "$here/start_and_memory.sh" --session plain "$build" "$rounds" "$other" >"$results"
report "Xvfb"
echo "X session with accessibility on" >&2
"${xvfb[@]}" dbus-run-session -- "$here/start_and_memory.sh" --session accessible "$build" \
    "$rounds" "$other" >"$results"
report "Xvfb + D-Bus session + at-spi bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"
