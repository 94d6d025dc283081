#!/usr/bin/env bash
# varnholt-batch starts without loading Qt: its file layer, names and rules link none. The
# linker would drop an unused Qt library by itself in some builds but not in others (the
# sanitizer build keeps every library it is given), so the test reads what the program
# asks the loader for.
#   test_batch_needs_no_qt.sh VARNHOLT_BATCH
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v readelf >/dev/null || fail "readelf is missing (binutils)"
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $needed ]] || fail "readelf found no libraries in $program"
if grep -i '^libQt' <<<"$needed"; then
    fail "varnholt-batch needs Qt"
fi
echo "PASS: $(tr '\n' ' ' <<<"$needed")"
