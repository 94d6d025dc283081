#!/usr/bin/env bash
# --version and --help answer where there is no display at all: no DISPLAY, no
# WAYLAND_DISPLAY, no QT_QPA_PLATFORM; the window itself says it needs one and stops. So
# it does, with exit status 1 and no core dump, where the display named does not answer:
# an X display no server holds, a Wayland socket nobody listens on.
#   test_command_line.sh VARNHOLT VERSION HELP_DIR
set -euo pipefail
program=$1 version=$2 pages=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }
# Runs the program in the environment given before it; sets out and status.
run() { status=0; out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" 2>&1) || status=$?; }
# The refusal says how to get a display, ends with 1 and not with the toolkit's abort.
refused() {
    [[ $status == 1 ]] || fail "$1 ended with $status: $out"
    [[ $out == *"(ssh -X)"*"(xvfb-run -a varnholt)"* ]] || fail "$1 says no way out: $out"
    [[ $out != *Reinstalling* ]] || fail "$1 reached the toolkit: $out"
}

out=$(headless --version 2>&1) || fail "--version ended with $?: $out"
[[ $out == "varnholt $version" ]] || fail "--version printed: $out"

out=$(headless --help 2>&1) || fail "--help ended with $?: $out"
[[ $out == "Usage: varnholt [DIRECTORY]"* ]] || fail "--help printed: $out"
[[ $out == *"Help pages: $pages" ]] || fail "--help names another help folder: $out"
run "$program"
refused "without a display the window"
[[ $out == "varnholt: Varnholt needs a graphical session"* ]] || fail "without a display: $out"

# An X display number that no server holds: no socket, abstract or in /tmp, no lock.
n=87
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] ||
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix; do
    n=$((n + 1))
done
for platform in "" xcb; do
    run ${platform:+QT_QPA_PLATFORM=$platform} DISPLAY=:$n "$program"
    refused "with a silent X display and platform '$platform' the window"
    [[ $out == "varnholt: Varnholt cannot reach the X display :$n named by DISPLAY ("* ]] ||
        fail "with a silent X display and platform '$platform': $out"
done
run DISPLAY=:$n "$program" --version
[[ $status == 0 && $out == "varnholt $version" ]] || fail "--version beside a silent X display: $out"
run DISPLAY=:$n "$program" --help
[[ $status == 0 && $out == "Usage: varnholt [DIRECTORY]"* ]] || fail "--help beside a silent X display: $out"

# A Wayland session whose compositor is gone, by its socket's path and by its name in the
# runtime folder.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
run XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$folder/wayland-gone" "$program"
refused "with a silent Wayland display the window"
[[ $out == "varnholt: Varnholt cannot reach the Wayland display $folder/wayland-gone named by WAYLAND_DISPLAY (nothing listens on $folder/wayland-gone"* ]] ||
    fail "with a silent Wayland display: $out"
run XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$folder" WAYLAND_DISPLAY=wayland-gone "$program"
refused "with a silent Wayland display by name the window"
[[ $out == *"(nothing listens on $folder/wayland-gone"* ]] || fail "with a silent Wayland display by name: $out"
run QT_QPA_PLATFORM=wayland DISPLAY=:$n WAYLAND_DISPLAY="$folder/wayland-gone" "$program"
refused "with Wayland asked for the window"
[[ $out == *"cannot reach the Wayland display"* && $out != *"X display"* ]] ||
    fail "with Wayland asked for, the X display is named: $out"

# A platform that needs no display is not held back by a silent one: the window opens,
# off the screen, and is still open when it is ended here.
status=0
out=$(env -u WAYLAND_DISPLAY DISPLAY=:$n HOME="$folder" XDG_CONFIG_HOME="$folder/config" \
    XDG_STATE_HOME="$folder/state" XDG_DATA_HOME="$folder/data" \
    timeout 5 "$program" -platform offscreen "$folder" 2>&1) || status=$?
[[ $status == 124 ]] || fail "with -platform offscreen beside a silent display it ended with $status: $out"
[[ $out != *"cannot reach"* ]] || fail "with -platform offscreen: $out"
echo "PASS"
