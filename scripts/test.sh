#!/bin/bash
# Builds everything and runs the whole test suite: the portable build of the shipped
# executables, the unit and end-to-end tests (the latter on the simulated machine, in a private
# mount namespace) and the packages run in other Debian userlands, then the fuzzers for a fixed
# number of inputs. Installs the Debian packages it needs when they are missing.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${FCFW_BUILD_PACKAGES[@]}" "${FCFW_FUZZ_PACKAGES[@]}" \
  "${FCFW_PORTABLE_PACKAGES[@]}" "${FCFW_FLEET_PACKAGES[@]}"

cd "$FCFW_ROOT"
# The executables packages ship, which the packaging tests run in other Debian userlands; that
# takes root (outside CI those tests are skipped without it).
if [ "$(id -u)" = 0 ]; then
  echo "== Portable build (build-portable/, in a Debian 11 userland)"
  scripts/build-portable.sh
fi
echo "== Build and test (build/)"
configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFCFW_WERROR=ON
ctest --test-dir build --output-on-failure -j "$FCFW_JOBS"

echo "== The Ansible collection (ansible/): units, checks, and a test fleet reached over SSH"
ansible/tests/run.sh build

echo "== Fuzzers (build-fuzz/, clang): the regex engine and every parser of outside text"
configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFCFW_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DFCFW_BUILD_TESTS=OFF -DFCFW_BUILD_FUZZERS=ON
ctest --test-dir build-fuzz --output-on-failure --no-tests=error -R fuzz
