#!/bin/bash
# scripts/check-catalogue.sh: the whole report on the sample Emulex catalogue, then what it
# says about catalogues an author may get wrong, and its exit status for each.
#
#   catalogue_check_test.sh SOURCE_DIR LISTING_PROGRAM
source "$(dirname "$0")/cases.sh"
source_dir=$1
listing=$2
check=$source_dir/scripts/check-catalogue.sh
require_tools xmllint sed

# check_catalogue FILE: runs the check; its standard output and error in $work/out, $work/err.
check_catalogue() {
  "$check" --listing "$listing" "$1" >"$work/out" 2>"$work/err"
}

check_catalogue "$source_dir/sim/packages/emulex/reference.xml"
status=$?
[ $status -eq 0 ] || fail_case "sample Emulex catalogue" "exit status $status: $(cat "$work/err")"
if ! diff -u "$(dirname "$0")/expected/emulex-catalogue-check.txt" "$work/out" >&2; then
  fail_case "sample Emulex catalogue" "the report differs from expected/emulex-catalogue-check.txt"
fi

# Edits of the sample QLogic catalogue, one a line:
#   exit status | case | sed script | a text the report (output and errors) holds
catalogue=$work/reference.xml
while IFS='|' read -r expected_status name script expected_text; do
  [ -n "$expected_status" ] || continue
  expected_status=$(trim "$expected_status") name=$(trim "$name")
  script=$(trim "$script") expected_text=$(trim "$expected_text")
  sed -e "$script" "$source_dir/sim/packages/qlogic/reference.xml" >"$catalogue"
  check_catalogue "$catalogue"
  status=$?
  [ $status -eq "$expected_status" ] ||
    fail_case "$name" "exit status $status, expected $expected_status: $(cat "$work/err")"
  grep -q -F -e "$expected_text" "$work/out" "$work/err" ||
    fail_case "$name" "the report lacks '$expected_text':
$(cat "$work/out" "$work/err")"
done <<'EOF'
0 | the sample as it is          |   | 2  1077.2261.1077.029B  QLogic QLE2692 16Gb 2-port PCIe Fibre Channel Adapter  8.08.05   3.67  3.67  300
0 | an id repeated in other case | s/1077.2031.1077.0247/1077.2532.1077.015d/ | 3  1077.2532.1077.015d  QLogic QLE2672 16Gb 2-port PCIe Fibre Channel Adapter  8.08.05   3.64  3.64  300       shadowed by #1: never used
0 | a command line as plain text | s#<!\[CDATA\[\(fcfw-qlogic /s /d discovery.xml\)\]\]>#\1# | discovery_app_path: (none)  [written as plain text, not in a CDATA section: read as empty]
0 | an empty BIOS value          | 0,/<bios value="3.43"\/>/s//<bios value=""\/>/ | no BIOS image
0 | no bios element              | 0,/<bios value="3.43"\/>/s/// | no bios element: read as a BIOS image of empty version
0 | an entity in a value is read as the programs read it: left out | 1s#$#<!DOCTYPE vantor_fchba_reference [<!ENTITY vendor "QLogic">]>#;s/"QLogic QLE2562/"\&vendor; QLE2562/ | 1  1077.2532.1077.015D   QLE2562 8Gb
1 | a misspelled element         | s/<model /<modell /  | Element 'modell': This element is not expected
1 | a misspelled element is still listed as read | s/<model /<modell / | 1  1077.2532.1077.015D  ""     8.07.00
1 | no device in devices         | /<devices>/,/<\/devices>/c\  <devices/> | no devices: discovery finds no supported adapter
1 | not well-formed              | s#</devices>## | cannot be loaded (missing, unreadable or not well-formed XML); the programs would end with exit code 7
EOF

check_catalogue "$work/missing.xml"
status=$?
[ $status -eq 1 ] || fail_case "a missing file" "exit status $status"
"$check" --listing "$listing" >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || fail_case "no catalogue named" "exit status $status"

finish
