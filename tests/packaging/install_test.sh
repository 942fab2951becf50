#!/bin/bash
# cmake --install into a fresh prefix: exactly the three executables, the manual page, the two
# schemas and the logrotate snippet land there, as copies of what the tree holds, with the
# permissions they need; and man finds the page under the prefix.
#
#   install_test.sh SOURCE_DIR BUILD_DIR
source "$(dirname "$0")/cases.sh"
source_dir=$1
build=$2
prefix=$work/prefix
require_tools cmake man

if ! cmake --install "$build" --prefix "$prefix" >"$work/out" 2>&1; then
  fail_case "cmake --install" "$(cat "$work/out")"
  finish
fi

# Every file and link under the prefix: mode | path | what it is a copy of.
expected=$work/expected
cat >"$expected" <<TABLE
755 | sbin/fcfw-emulex                          | $build/bin/fcfw-emulex
755 | sbin/fcfw-qlogic                          | $build/bin/fcfw-qlogic
755 | sbin/fcfw-brocade                         | $build/bin/fcfw-brocade
644 | share/man/man8/fcfw.8                     | $source_dir/man/fcfw.8
644 | share/fcfw/schemas/reference-catalogue.xsd | $source_dir/schemas/reference-catalogue.xsd
644 | share/fcfw/schemas/discovery-document.xsd  | $source_dir/schemas/discovery-document.xsd
644 | etc/logrotate.d/fcfw                      | $source_dir/packaging/logrotate/fcfw
TABLE
while IFS='|' read -r mode path source; do
  mode=$(trim "$mode") path=$(trim "$path") source=$(trim "$source")
  if [ ! -f "$prefix/$path" ] || [ -L "$prefix/$path" ]; then
    fail_case "$path" "not installed as a file"
    continue
  fi
  actual_mode=$(stat -c %a "$prefix/$path")
  [ "$actual_mode" = "$mode" ] || fail_case "$path" "mode $actual_mode, expected $mode"
  cmp -s "$source" "$prefix/$path" || fail_case "$path" "not a copy of $source"
done <"$expected"

installed=$(cd "$prefix" && find . ! -type d | sed 's#^\./##' | sort)
wanted=$(sed 's/^[^|]*| *\([^ |]*\) .*/\1/' "$expected" | sort)
[ "$installed" = "$wanted" ] || fail_case "nothing else" "installed:
$installed"

found=$(man -M "$prefix/share/man" -w fcfw 2>&1)
[ "$found" = "$prefix/share/man/man8/fcfw.8" ] || fail_case "man finds the page" "$found"
grep -q -x -F '/var/qrv/Component.log {' "$prefix/etc/logrotate.d/fcfw" ||
  fail_case "logrotate snippet" "does not name /var/qrv/Component.log"

finish
