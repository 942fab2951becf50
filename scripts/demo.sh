#!/bin/bash
# The main job on a simulated machine: an Emulex server whose adapters the sample package
# knows. Runs a self-discovery (/d) and prints the discovery document, then an update run and
# prints its console output, the log and the exit code. Installs the Debian packages it needs
# when they are missing, and builds first.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${FCFW_BUILD_PACKAGES[@]}"
cd "$FCFW_ROOT"
echo "== Building (build/)"
configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

machine=${1:-emulex-server}
work=$(mktemp -d /tmp/fcfw-demo.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r build/sim/packages/emulex "$work/package"
cp -r "sim/machines/$machine" "$work/machine"
program=$FCFW_ROOT/build/bin/fcfw-emulex

banner() { printf '\n== %s\n' "$*"; }

banner "The simulated machine ($machine): what the Emulex query tool reports"
cat "$work/machine/emulex/ports"

banner "Self-discovery: fcfw-emulex /d discovery.xml"
sim/run-in-sim "$work" -- "$program" /d discovery.xml
cat "$work/stdout"
echo "(exit code $(cat "$work/status"))"
banner "The discovery document (discovery.xml)"
cat "$work/package/discovery.xml"

banner "Update run: fcfw-emulex"
sim/run-in-sim "$work" -- "$program"
cat "$work/stdout"
echo "(exit code $(cat "$work/status"))"

banner "The log, /var/qrv/Component.log (both runs, with the flash tool's own output)"
cat "$work/var/qrv/Component.log"
