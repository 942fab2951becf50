#!/bin/bash
# The sample packages, assembled by scripts/package.sh from the portable build, run on other
# Debian releases than the one they were built on: minimal userlands of Debian 11 (the oldest
# glibc we build for) and Debian 13, made with debootstrap and cached (scripts/userland.sh),
# each run chrooted in a private mount namespace with its changes in a throwaway layer.
#
#   userland_test.sh SOURCE_DIR SIM_BUILD_DIR PORTABLE_BIN_DIR
#
# Exit status 0 when every case held, 1 when one did not, 77 (skipped) when the portable build
# or root is missing outside CI; under CI these fail.
source "$(dirname "$0")/cases.sh"
source_dir=$1
sim_build=$2
portable=$3
source "$source_dir/scripts/userland.sh"

# skip_or_fail REASON: a test that cannot run here fails under CI and is skipped elsewhere.
skip_or_fail() {
  case ${CI:-} in
    "" | false | 0) echo "SKIPPED: $1" >&2; exit 77 ;;
    *) echo "FAILED: $1" >&2; exit 1 ;;
  esac
}
[ "$(id -u)" = 0 ] || skip_or_fail "debootstrap and chroot need root"
for program in fcfw-emulex fcfw-qlogic fcfw-brocade fcfw-capture; do
  [ -x "$portable/$program" ] || skip_or_fail "no $portable/$program (scripts/build-portable.sh)"
done
require_tools debootstrap unshare chroot tar gzip unzip readelf objdump cmp

# The three sample packages, from the portable executables.
packages=$work/packages
kits=("emulex:$sim_build/packages/emulex/elxflashStandalone-linux-12.8.614.23.zip"
      "qlogic:$source_dir/sim/qlogic-tool/zkqlafwupdate"
      "brocade:$source_dir/sim/brocade-tool/bcu_bootupdate")
for vendor_kit in "${kits[@]}"; do
  vendor=${vendor_kit%%:*}
  "$source_dir/scripts/package.sh" --bin "$portable" --output "$packages" --version 1.0 \
    "$vendor" "$source_dir/sim/packages/$vendor/reference.xml" "${vendor_kit#*:}" \
    >/dev/null 2>"$work/err" || fail_case "$vendor package" "not assembled: $(cat "$work/err")"
  mkdir -p "$work/unpacked"
  tar -xzf "$packages/fcfw-$vendor-1.0.tar.gz" -C "$work/unpacked" ||
    fail_case "$vendor package" "cannot be unpacked"
done
[ -z "$any_failed" ] || finish

# What the packaged executables need, as the servers' loaders will see it.
"$source_dir/scripts/check-portable.sh" "$work/unpacked"/fcfw-*-1.0/fcfw-* >"$work/needs" 2>&1 ||
  fail_case "packaged executables" "need more than the servers have:
$(cat "$work/needs")"

# The simulated Emulex server's adapters, as its kit stand-in reads them.
mkdir -p "$work/emulex-machine"
cp "$source_dir/sim/machines/emulex-server/emulex/ports" "$work/emulex-machine/ports"

# Every run inside one userland: the packages unpacked there from their archives, as an update
# manager does; each case's output and status kept in /results, which the host reads back.
runs_in_userland='
  set -u
  mkdir -p /packages /var/lib/fcfw-sim /etc
  for archive in /archives/*.tar.gz; do tar -xzf "$archive" -C /packages || exit 1; done
  cp -r /machine /var/lib/fcfw-sim/emulex
  run() {  # run CASE FOLDER COMMAND...: runs COMMAND in FOLDER, keeping output and status.
    name=$1 folder=$2
    shift 2
    (cd "$folder" && "$@") >"/results/$name.out" 2>"/results/$name.err"
    echo $? >"/results/$name.status"
  }
  for vendor in emulex qlogic brocade; do
    run "$vendor-usage" "/packages/fcfw-$vendor-1.0" "./fcfw-$vendor" /h
  done
  run emulex-discovery /packages/fcfw-emulex-1.0 ./fcfw-emulex /s /d discovery.xml
  cp /packages/fcfw-emulex-1.0/discovery.xml /results/ 2>/dev/null
  run capture /packages/fcfw-emulex-1.0 ./fcfw-capture /results/capture
  : >/etc/hba.conf
  for vendor in qlogic brocade; do
    run "$vendor-empty-hba-conf" "/packages/fcfw-$vendor-1.0" "./fcfw-$vendor" /d discovery.xml
  done
'

# expect_run RESULTS CASE STATUS FILE: the case ended with STATUS and its output equals FILE.
expect_run() {
  local results=$1 name=$2 status=$3 expected=$4
  local got
  got=$(cat "$results/$name.status" 2>/dev/null)
  [ "$got" = "$status" ] ||
    fail_case "$name" "exit status '$got', expected $status: $(cat "$results/$name.err")"
  cmp -s "$expected" "$results/$name.out" || fail_case "$name" "printed
$(cat "$results/$name.out")
expected
$(cat "$expected")"
}

for userland in "debian-11 bullseye" "debian-13 trixie"; do
  read -r name suite <<<"$userland"
  root=$(ensure_userland "$name-run" "$suite" unzip) || {
    fail_case "$name" "the userland could not be made"
    continue
  }
  results=$work/results-$name
  mkdir -p "$results"
  in_userland "$root" --overlay --bind "$packages" /archives --bind "$results" /results \
    --bind "$work/emulex-machine" /machine -- /bin/sh -c "$runs_in_userland" ||
    fail_case "$name" "the runs could not be started"
  for vendor in emulex qlogic brocade; do
    expect_run "$results" "$vendor-usage" 3 "$source_dir/tests/packaging/expected/usage.txt"
  done
  : >"$work/nothing.txt"
  expect_run "$results" emulex-discovery 3 "$work/nothing.txt"
  cmp -s "$source_dir/tests/e2e/golden/emulex-server-discovery.xml" "$results/discovery.xml" ||
    fail_case "$name emulex-discovery" "the document differs from the one on the build machine"
  # The capture, started again for each of its readings, unpacks the kit into its own folder.
  expect_run "$results" capture 0 "$work/nothing.txt"
  cmp -s "$work/emulex-machine/ports" "$results/capture/emulex/ports" ||
    fail_case "$name capture" "emulex/ports is not what the kit's query printed"
  for vendor in qlogic brocade; do
    expect_run "$results" "$vendor-empty-hba-conf" 7 \
      "$source_dir/tests/packaging/expected/no-supported-adapters.txt"
  done
done

finish
