#!/bin/bash
# cmake --install into a fresh prefix: exactly the four executables, the package authors'
# commands with their companions, the manual pages, the two schemas and the logrotate snippet
# land there, as copies of what the tree holds, with the permissions they need; man finds the
# pages under the prefix, and the installed commands work from there.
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
755 | sbin/fcfw-capture                         | $build/bin/fcfw-capture
644 | share/man/man8/fcfw.8                     | $source_dir/man/fcfw.8
644 | share/man/man8/fcfw-capture.8             | $source_dir/man/fcfw-capture.8
755 | bin/fcfw-package                          | $build/installed/fcfw-package
755 | bin/fcfw-check-catalogue                  | $build/installed/fcfw-check-catalogue
755 | libexec/fcfw/check-portable               | $source_dir/scripts/check-portable.sh
755 | libexec/fcfw/fcfw-catalogue-listing       | $build/bin/fcfw-catalogue-listing
644 | share/man/man1/fcfw-package.1             | $source_dir/man/fcfw-package.1
644 | share/man/man1/fcfw-check-catalogue.1     | $source_dir/man/fcfw-check-catalogue.1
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

for page in man8/fcfw.8 man8/fcfw-capture.8 man1/fcfw-package.1 man1/fcfw-check-catalogue.1; do
  name=$(basename "${page%.*}")
  found=$(man -M "$prefix/share/man" -w "$name" 2>&1)
  [ "$found" = "$prefix/share/man/$page" ] || fail_case "man finds $name" "$found"
done
grep -q -x -F '/var/qrv/Component.log {' "$prefix/etc/logrotate.d/fcfw" ||
  fail_case "logrotate snippet" "does not name /var/qrv/Component.log"

# The installed commands find the schemas, the listing, the portability check and the programs
# where they were installed, reached through a link as a system's PATH may reach them.
ln -s "$prefix/bin/fcfw-check-catalogue" "$work/linked-check"
catalogue=$source_dir/sim/packages/qlogic/reference.xml
if ! "$work/linked-check" "$catalogue" >"$work/out" 2>&1; then
  fail_case "fcfw-check-catalogue" "$(cat "$work/out")"
elif ! grep -q -x "valid" "$work/out" || ! grep -q "^1 *1077\." "$work/out"; then
  fail_case "fcfw-check-catalogue" "did not validate and list: $(cat "$work/out")"
fi
tool=$source_dir/sim/qlogic-tool/zkqlafwupdate
# The programs installed from this build need this machine's libraries: refused unless told.
if "$prefix/bin/fcfw-package" --output "$work/packages" --version 1 qlogic "$catalogue" "$tool" \
  >"$work/out" 2>&1 || ! grep -q "fcfw-qlogic would not run on every server" "$work/out"; then
  fail_case "fcfw-package refuses the installed host build" "$(cat "$work/out")"
fi
if ! "$prefix/bin/fcfw-package" --allow-host-build --output "$work/packages" --version 1 qlogic \
  "$catalogue" "$tool" >"$work/out" 2>&1 ||
  ! cmp -s "$prefix/sbin/fcfw-qlogic" "$work/packages/fcfw-qlogic-1/fcfw-qlogic"; then
  fail_case "fcfw-package ships the installed program" "$(cat "$work/out")"
fi

finish
