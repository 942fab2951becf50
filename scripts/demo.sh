#!/bin/bash
# The main job on a simulated machine: an Emulex server whose adapters the sample package
# knows. Runs a self-discovery (/d), summarises and prints the discovery document, then runs an
# update and prints its console output, the log and the exit codes. Installs the Debian
# packages it needs when they are missing, and builds the program first.
#
#   scripts/demo.sh [MACHINE]    MACHINE: a folder of sim/machines (default emulex-server)
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${FCFW_BUILD_PACKAGES[@]}"
cd "$FCFW_ROOT"
echo "Building fcfw-emulex (build/)..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$FCFW_JOBS" --target fcfw-emulex sim_packages >/dev/null

machine=${1:-emulex-server}
work=$(mktemp -d /tmp/fcfw-demo.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r build/sim/packages/emulex "$work/package"
cp -r "sim/machines/$machine" "$work/machine"
program=$FCFW_ROOT/build/bin/fcfw-emulex

banner() { printf '\n== %s\n' "$*"; }

exit_meaning() {
  case $1 in
    1) echo "updated, reboot needed" ;;
    3) echo "nothing done" ;;
    7) echo "failure" ;;
    *) echo "the flash tool's own code" ;;
  esac
}

# run ARGS...: runs the program on the machine and shows its console output and exit code.
run() {
  sim/run-in-sim "$work" -- "$program" "$@"
  cat "$work/stdout" "$work/stderr"
  local status
  status=$(cat "$work/status")
  echo "-> exit code $status: $(exit_meaning "$status")"
}

# One row per firmware image of the device entries of a discovery document; the entries of
# the ports of one adapter are alike, so each row is shown once with its number of ports.
summarise_document() {
  awk '
    function value(line) {
      sub(/.*value="/, "", line); sub(/"\/>.*/, "", line); gsub(/&amp;/, "\\&", line)
      return line
    }
    /<product_id / { n = split(value($0), words, " "); model = n > 1 ? words[2] : value($0) }
    /<fw_item>/ { item = 1 }
    item && /<type / { type = value($0) }
    item && /<version / { version = value($0) }
    item && /<active_version / { installed = value($0) }
    item && /<action / { action = value($0) }
    /<\/fw_item>/ {
      row = sprintf("%-10s %-14s %-13s %-13s %-9s", model, type, installed, version, action)
      if (!(row in ports)) order[++rows] = row
      ports[row]++
      item = 0
    }
    END {
      printf "%-10s %-14s %-13s %-13s %-9s  %s\n", "adapter", "image", "installed", "package",
             "action", "ports"
      for (i = 1; i <= rows; i++) printf "%s  %d\n", order[i], ports[order[i]]
    }' "$1"
}

cat <<EOF
fcfw-emulex updates the firmware of the Emulex Fibre Channel adapters in a server. An update
manager runs it in an unpacked firmware package, which holds the catalogue reference.xml and
the Emulex flash kit. It asks the kit which adapters the server has, compares each one's
firmware and boot code with the package's, and then either writes a discovery document (/d)
or runs the kit's flash tool. Here the real program runs, unmodified, on a simulated server
(sim/machines/$machine) inside a private mount namespace.
EOF

banner "The server, as the Emulex kit's query tool reports it (WWNs, link state and driver left out)"
sed -E 's/ (Port Type|Port WWN|Node WWN|Link Status)=[^,]*,//g; s/, Driver=.*//' \
  "$work/machine/emulex/ports"

banner "1. Self-discovery: fcfw-emulex /d discovery.xml"
run /d discovery.xml
banner "What it found: the firmware images of the adapters the catalogue knows"
summarise_document "$work/package/discovery.xml"
echo "(upgrade: the package's version is newer; rewrite: the same; downgrade: older."
echo " An update run flashes when some image is an upgrade, or always with /f. Adapters not"
echo " listed are unknown to the package's catalogue, or their lines could not be read.)"
banner "The discovery document, discovery.xml"
cat "$work/package/discovery.xml"

banner "2. Update run: fcfw-emulex (an image is to be upgraded, so it flashes)"
run
if [ -f "$work/machine/emulex/flash-calls" ]; then
  echo "The flash tool ran once for all adapters, with: $(cat "$work/machine/emulex/flash-calls")"
fi

banner "The log, /var/qrv/Component.log: both runs, with the flash tool's own output"
cat "$work/var/qrv/Component.log"
