#!/usr/bin/env bash
# Installs the build into a temporary prefix, as a user or a package builder does, and
# checks what the desktop relies on: the files are in place, the installed program finds
# its help pages and its help view module (also once the tree is moved, and under
# DESTDIR), only that module needs the web engine, and the menu entry and the
# software-centre metadata pass their validators.
#   test_install.sh CMAKE BUILD_DIR SOURCE_DIR APP_ID HELP_VIEW_FROM_BINDIR
set -euo pipefail
cmake=$1 build=$2 source=$3 id=$4 help_view=$5
fail() { echo "FAIL: $*" >&2; exit 1; }
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
for tool in desktop-file-validate appstreamcli readelf; do
    command -v "$tool" >/dev/null ||
        { echo "SKIP: $tool is missing (scripts/install-deps installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The help folder the installed program reports, which must be the one beside its bin.
check_help_found() {
    local prefix=$1 shown
    shown=$(headless "$prefix/bin/varnholt" --help | sed -n 's/^Help pages: //p') ||
        fail "the program installed in $prefix fails on --help"
    [[ $shown == "$prefix/share/varnholt" ]] ||
        fail "installed in $prefix, the program looks for help in '$shown'"
    [[ -f $shown/index.htm ]] || fail "no help contents page in $shown"
    check_help_view_found "$prefix"
}

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

# The help view module where the program looks for it, relative to its bin folder; the
# web engine is loaded with that module alone, when help is first opened.
check_help_view_found() {
    local prefix=$1
    local module="$prefix/bin/$help_view"
    [[ -f $module ]] || fail "the help view module is not where the program looks: $module"
    [[ $'\n'$(needed "$module") == *$'\n'libQt6WebEngineWidgets* ]] ||
        fail "the help view module $module does not hold the web engine"
    [[ $'\n'$(needed "$prefix/bin/varnholt") != *$'\n'libQt6WebEngine* ]] ||
        fail "the program installed in $prefix loads the web engine at every start"
}

# An unusual prefix, with a blank in it.
prefix="$work/odd place/opt/varnholt"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for file in bin/varnholt bin/varnholt-batch \
    "share/applications/$id.desktop" "share/icons/hicolor/scalable/apps/$id.svg" \
    "share/metainfo/$id.metainfo.xml" \
    share/man/man1/varnholt.1.gz share/man/man1/varnholt-batch.1.gz; do
    [[ -f $prefix/$file ]] || fail "not installed: $file"
done
# Each page as the build wrote it, with its navigation bar, beside the program in the build tree.
for page in "$source"/help/pages/*; do
    cmp -s "$build/${page##*/}" "$prefix/share/varnholt/${page##*/}" ||
        fail "help page not installed: $page"
done
! grep -l '@[A-Z_]*@' "$prefix"/share/varnholt/*.htm "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "a marker for a text made from the mode catalog was installed as it is"
gzip -t "$prefix"/share/man/man1/*.gz || fail "a manual page is no gzip file"
check_help_found "$prefix"
# Read whole first: grep -q would stop reading at the first line, and the rest of the usage
# would then meet a closed pipe.
usage=$(headless "$prefix/bin/varnholt-batch" --help) || fail "the installed varnholt-batch --help failed"
[[ $usage == "usage: varnholt-batch"* ]] || fail "the installed varnholt-batch gives no usage"

# Moved elsewhere, as a relocated package is, the tree still finds its help.
mv "$work/odd place" "$work/moved"
check_help_found "$work/moved/opt/varnholt"

# DESTDIR, as a package builder installs.
DESTDIR="$work/staging" "$cmake" --install "$build" --prefix /usr >/dev/null ||
    fail "cmake --install with DESTDIR failed"
check_help_found "$work/staging/usr"

# The menu entry: valid, starting the installed program on a folder, with the installed icon.
entry="$work/staging/usr/share/applications/$id.desktop"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[[ -z $report ]] || fail "desktop-file-validate is not content: $report"
grep -qx 'Exec=varnholt %f' "$entry" || fail "the entry does not start varnholt on a folder"
grep -qx 'MimeType=inode/directory;' "$entry" || fail "the entry is not offered for folders"
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -f $work/staging/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] ||
    fail "the entry's icon $icon is not installed"

# The metadata: valid, and launching that entry.
metainfo="$work/staging/usr/share/metainfo/$id.metainfo.xml"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli: $report"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $id.desktop"
echo "PASS"
