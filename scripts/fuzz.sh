#!/bin/bash
# Builds the fuzzers (build-fuzz/, clang, or the folder FCFW_FUZZ_BUILD_DIR names) and runs each
# one for longer than the test suite does: SECONDS each (default 60), from a random seed unless
# FCFW_FUZZ_SEED is set, over its committed seeds and a corpus kept between runs in
# BUILD/fuzz-runs/NAME/corpus. An input that fails is written to BUILD/fuzz-runs/NAME/; every
# fuzzer runs even when one fails, and the script fails when any did.
#
# Usage: scripts/fuzz.sh [SECONDS] [NAME...]   (names as in BUILD/fuzzers.list: regex,
# catalogue, emulex_report, qlogic_report, hba_config, clean_text, versions)
set -euo pipefail
source "$(dirname "$0")/common.sh"

seconds=${1:-60}
[ $# -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [SECONDS] [NAME...]" >&2
  exit 2
fi
wanted=("$@")

ensure_packages "${FCFW_BUILD_PACKAGES[@]}" "${FCFW_FUZZ_PACKAGES[@]}"

cd "$FCFW_ROOT"
build=${FCFW_FUZZ_BUILD_DIR:-build-fuzz}
echo "== Build ($build/, clang)"
configure_and_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFCFW_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DFCFW_BUILD_TESTS=OFF -DFCFW_BUILD_FUZZERS=ON

is_wanted() {
  [ ${#wanted[@]} -eq 0 ] && return 0
  local name
  for name in "${wanted[@]}"; do
    [ "$name" = "$1" ] && return 0
  done
  return 1
}

failed=()
ran=0
while IFS='|' read -r name program seeds max_len dictionary; do
  [ -n "$name" ] || continue
  is_wanted "$name" || continue
  runs="$build/fuzz-runs/$name"
  mkdir -p "$runs/corpus"
  options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1
           -artifact_prefix="$runs/")
  [ -n "${FCFW_FUZZ_SEED:-}" ] && options+=(-seed="$FCFW_FUZZ_SEED")
  [ -n "$dictionary" ] && options+=(-dict="$dictionary")
  echo "== $name: ${seconds}s"
  ran=$((ran + 1))
  if ! "$program" "${options[@]}" "$runs/corpus" "$seeds" </dev/null; then
    failed+=("$name")
  fi
done <"$build/fuzzers.list"

if [ "$ran" -eq 0 ]; then
  echo "No fuzzer named ${wanted[*]}" >&2
  exit 2
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]} (inputs in $build/fuzz-runs/NAME/)" >&2
  exit 1
fi
echo "All $ran fuzzers ran ${seconds}s without a failure."
