#!/bin/bash
# scripts/package.sh without running what it makes (tests/e2e/packaging_test.cpp runs the
# packages on the simulated machine): the folder and archive it makes of each vendor's sample
# package, their names, files and permissions; and the inputs it refuses, writing nothing.
#
#   package_script_test.sh SOURCE_DIR BIN_DIR SIM_BUILD_DIR
source "$(dirname "$0")/cases.sh"
source_dir=$1
bin=$2
sim_build=$3
package=$source_dir/scripts/package.sh
require_tools xmllint tar gzip zip unzip sed cc readelf objdump

emulex_kit=$sim_build/packages/emulex/elxflashStandalone-linux-12.8.614.23.zip
qlogic_tool=$source_dir/sim/qlogic-tool/zkqlafwupdate
brocade_tool=$source_dir/sim/brocade-tool/bcu_bootupdate
catalogue_of() { echo "$source_dir/sim/packages/$1/reference.xml"; }

# run_package OUTPUT ARGS...: runs the assembler into OUTPUT; output and errors in $work/out
# and $work/err, the exit status in $status. BIN_DIR is this machine's own build, so it is
# shipped with --allow-host-build unless $host_build_check says the check is under test.
host_build_check=
run_package() {
  local output=$1
  shift
  rm -rf "$output"
  local allow=(--allow-host-build)
  [ -z "$host_build_check" ] || allow=()
  "$package" --bin "$bin" "${allow[@]}" --output "$output" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

# expect_package CASE VENDOR NAME KIT_SOURCE KIT_NAME KIT_MODE CATALOGUE ARGS...: the assembler
# run with ARGS makes the package NAME of the vendor's executable, fcfw-capture, CATALOGUE and the
# kit.
expect_package() {
  local name=$1 vendor=$2 package_name=$3 kit=$4 kit_name=$5 kit_mode=$6 catalogue=$7
  shift 7
  local output=$work/output
  run_package "$output" "$@"
  if [ $status -ne 0 ]; then
    fail_case "$name" "exit status $status: $(cat "$work/err")"
    return
  fi
  local archive=$output/$package_name.tar.gz
  [ "$(cat "$work/out")" = "$archive" ] || fail_case "$name" "reported '$(cat "$work/out")'"
  # Every entry: its permissions, owner and path; the folder is the archive's only top entry.
  local expected actual
  expected=$(printf '%s\n' "drwxr-xr-x 0/0 $package_name/" \
    "-rwxr-xr-x 0/0 $package_name/fcfw-$vendor" \
    "-rwxr-xr-x 0/0 $package_name/fcfw-capture" \
    "$kit_mode 0/0 $package_name/$kit_name" \
    "-rw-r--r-- 0/0 $package_name/reference.xml" | sort -k3)
  actual=$(tar -tvzf "$archive" | awk '{print $1, $2, $6}' | sort -k3)
  [ "$actual" = "$expected" ] || fail_case "$name" "the archive holds
$actual
expected
$expected"
  # The folder beside it holds the same files, copied whole.
  local file source
  for file in "fcfw-$vendor:$bin/fcfw-$vendor" "fcfw-capture:$bin/fcfw-capture" \
    "reference.xml:$catalogue" "$kit_name:$kit"; do
    source=${file#*:} file=${file%%:*}
    if [ -L "$output/$package_name/$file" ] || ! cmp -s "$source" "$output/$package_name/$file"; then
      fail_case "$name" "$file in the folder is not a copy of $source"
    fi
  done
  [ "$(ls -A "$output")" = "$(printf '%s\n' "$package_name" "$package_name.tar.gz")" ] ||
    fail_case "$name" "the output folder holds $(ls -A "$output" | tr '\n' ' ')"
}

# expect_refusal CASE STATUS TEXT ARGS...: the assembler run with ARGS ends with STATUS, says
# TEXT on its standard error, and writes nothing.
expect_refusal() {
  local name=$1 expected_status=$2 text=$3
  shift 3
  local output=$work/refused
  run_package "$output" "$@"
  [ $status -eq "$expected_status" ] ||
    fail_case "$name" "exit status $status, expected $expected_status: $(cat "$work/err")"
  grep -q -F -e "$text" "$work/err" || fail_case "$name" "no '$text' in: $(cat "$work/err")"
  [ ! -e "$output" ] || [ -z "$(ls -A "$output")" ] || fail_case "$name" "wrote $(ls -A "$output")"
}

# Inputs of the cases.
sed 's/<vantor_fchba_reference>/<vantor_fchba_reference version="8.07.00-2">/' \
  "$(catalogue_of qlogic)" >"$work/versioned.xml"
sed 's/<model /<modell /' "$(catalogue_of qlogic)" >"$work/misspelled.xml"
ln -s "$qlogic_tool" "$work/linked-tool"
cp "$emulex_kit" "$work/kit.zip"
echo "not an archive" >"$work/elxflashStandalone-text.zip"
(
  cd "$work" && mkdir -p kits/elxflashStandalone-a/lx kits/elxflashStandalone-b/lx kits/inner &&
    touch kits/elxflashStandalone-a/lx/elxflash.sh kits/elxflashStandalone-b/lx/elxflash.sh &&
    cd kits && zip -q -r ../elxflashStandalone-two.zip elxflashStandalone-a elxflashStandalone-b &&
    zip -q -r ../elxflashStandalone-escaping.zip elxflashStandalone-a &&
    cd inner && zip -q ../../elxflashStandalone-escaping.zip ../../versioned.xml
) || fail_case "inputs" "the kits could not be made"
mkdir "$work/no-executables" "$work/no-capture"
cp "$bin/fcfw-brocade" "$work/no-capture/"
# An executable that needs no shared library at all runs on every server.
mkdir "$work/static"
printf 'int main(void) { return 0; }\n' >"$work/static.c"
cc -static -o "$work/static/fcfw-qlogic" "$work/static.c" || fail_case "inputs" "no static executable"
cp "$work/static/fcfw-qlogic" "$work/static/fcfw-capture"

expect_package "emulex sample" emulex fcfw-emulex-1.0 "$emulex_kit" \
  elxflashStandalone-linux-12.8.614.23.zip -rw-r--r-- "$(catalogue_of emulex)" \
  --version 1.0 emulex "$(catalogue_of emulex)" "$emulex_kit"
expect_package "qlogic sample" qlogic fcfw-qlogic-1.0 "$qlogic_tool" zkqlafwupdate -rwxr-xr-x \
  "$(catalogue_of qlogic)" --version 1.0 qlogic "$(catalogue_of qlogic)" "$qlogic_tool"
expect_package "brocade sample" brocade fcfw-brocade-3.2.6.0_1 "$brocade_tool" bcu_bootupdate \
  -rwxr-xr-x "$(catalogue_of brocade)" \
  --version 3.2.6.0_1 brocade "$(catalogue_of brocade)" "$brocade_tool"
expect_package "version from the catalogue" qlogic fcfw-qlogic-8.07.00-2 "$qlogic_tool" \
  zkqlafwupdate -rwxr-xr-x "$work/versioned.xml" qlogic "$work/versioned.xml" "$qlogic_tool"
expect_package "a tool given as a link is copied" qlogic fcfw-qlogic-1 "$qlogic_tool" \
  zkqlafwupdate -rwxr-xr-x "$(catalogue_of qlogic)" \
  --version 1 qlogic "$(catalogue_of qlogic)" "$work/linked-tool"

expect_refusal "unknown vendor" 2 "unknown vendor 'hitachi'" \
  --version 1 hitachi "$(catalogue_of qlogic)" "$qlogic_tool"
expect_refusal "no kit named" 2 "" --version 1 qlogic "$(catalogue_of qlogic)"
expect_refusal "catalogue missing" 1 "no such file" \
  --version 1 qlogic "$work/none.xml" "$qlogic_tool"
expect_refusal "catalogue against the schema" 1 "does not follow reference-catalogue.xsd" \
  --version 1 qlogic "$work/misspelled.xml" "$qlogic_tool"
expect_refusal "no version anywhere" 1 "has no version attribute; give --version" \
  qlogic "$(catalogue_of qlogic)" "$qlogic_tool"
expect_refusal "a version that cannot name a file" 1 "version '1/2' cannot name a file" \
  --version 1/2 qlogic "$(catalogue_of qlogic)" "$qlogic_tool"
expect_refusal "another vendor's catalogue" 1 "runs 'fcfw-emulex', not fcfw-qlogic" \
  --version 1 qlogic "$(catalogue_of emulex)" "$qlogic_tool"
expect_refusal "executable missing" 1 "fcfw-brocade: no such executable" \
  --bin "$work/no-executables" --version 1 brocade "$(catalogue_of brocade)" "$brocade_tool"
expect_refusal "capture program missing" 1 "fcfw-capture: no such executable" \
  --bin "$work/no-capture" --version 1 brocade "$(catalogue_of brocade)" "$brocade_tool"
expect_refusal "tool missing" 1 "no such file" \
  --version 1 brocade "$(catalogue_of brocade)" "$work/bcu_bootupdate"
expect_refusal "kit of another name" 1 "must be named elxflashStandalone*.zip" \
  --version 1 emulex "$(catalogue_of emulex)" "$work/kit.zip"
expect_refusal "kit not an archive" 1 "not a zip archive" \
  --version 1 emulex "$(catalogue_of emulex)" "$work/elxflashStandalone-text.zip"
expect_refusal "kit of two scripts" 1 "holds 2 copies of elxflashStandalone*/lx/elxflash.sh" \
  --version 1 emulex "$(catalogue_of emulex)" "$work/elxflashStandalone-two.zip"
expect_refusal "kit leading out of the folder" 1 "paths that lead out of the package folder" \
  --version 1 emulex "$(catalogue_of emulex)" "$work/elxflashStandalone-escaping.zip"

# Whether the executable runs on the servers packages go to: this machine's own build needs its
# libxml2 and a newer glibc, and is shipped only when told.
host_build_check=1
expect_refusal "a host build that needs more than glibc" 1 "needs libxml2.so.2" \
  --version 1 qlogic "$(catalogue_of qlogic)" "$qlogic_tool"
grep -q -F "would not run on every server packages go to" "$work/err" ||
  fail_case "a host build that needs more than glibc" "no reason given: $(cat "$work/err")"
bin=$work/static expect_package "a static executable needs nothing" qlogic fcfw-qlogic-1 \
  "$qlogic_tool" zkqlafwupdate -rwxr-xr-x "$(catalogue_of qlogic)" \
  --version 1 qlogic "$(catalogue_of qlogic)" "$qlogic_tool"
host_build_check=

finish
