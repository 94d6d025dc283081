#!/usr/bin/env bash
# --version and --help answer where there is no display at all: no DISPLAY, no
# WAYLAND_DISPLAY, no QT_QPA_PLATFORM; the window itself says it needs one and stops.
#   test_command_line.sh VARNHOLT VERSION HELP_DIR
set -euo pipefail
program=$1 version=$2 pages=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }

out=$(headless --version 2>&1) || fail "--version ended with $?: $out"
[[ $out == "varnholt $version" ]] || fail "--version printed: $out"

out=$(headless --help 2>&1) || fail "--help ended with $?: $out"
[[ $out == "Usage: varnholt [DIRECTORY]"* ]] || fail "--help printed: $out"
[[ $out == *"Help pages: $pages" ]] || fail "--help names another help folder: $out"
status=0
out=$(headless 2>&1) || status=$?
[[ $status == 1 ]] || fail "without a display the window ended with $status: $out"
[[ $out == "varnholt: Varnholt needs a graphical session"* ]] || fail "without a display: $out"
echo "PASS"
