#!/bin/bash
# The Ansible collection's tests: the units and checks, then the test fleet over real SSH (as
# root: each host is an sshd in a simulated machine, in namespaces of its own).
#
#   ansible/tests/run.sh [BUILD_DIR]     (default: build/ of this tree)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
# Debian's Python, which has Debian's ansible-core and pytest (not another Python on the PATH).
python=/usr/bin/python3

cd "$here"
"$python" -m pytest -q -p no:cacheprovider units
if [ "$(id -u)" != 0 ]; then
  echo "The test fleet needs root (namespaces and an sshd per host): skipped." >&2
  exit 0
fi
FCFW_BUILD_DIR=$build "$python" -m pytest -q -p no:cacheprovider fleet
