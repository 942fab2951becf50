#!/bin/bash
# The main job on three simulated servers, one per adapter vendor: for each, the real program
# runs a self-discovery (/d), whose document is summarised one row per adapter image, then an
# update run, whose console output and exit code are shown. Then a capture of one server,
# replayed, and (as root) a fleet. Installs the Debian packages it
# needs when they are missing, and builds the programs first.
#
#   scripts/demo.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${FCFW_BUILD_PACKAGES[@]}"
cd "$FCFW_ROOT"
echo "Building fcfw-emulex, fcfw-qlogic, fcfw-brocade and fcfw-capture (build/)..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$FCFW_JOBS" --target fcfw-emulex fcfw-qlogic fcfw-brocade fcfw-capture \
  sim_packages fcfw_sim_hba >/dev/null

work_root=$(mktemp -d /tmp/fcfw-demo.XXXXXX)
trap 'rm -rf "$work_root"' EXIT

banner() { printf '\n== %s\n' "$*"; }

exit_meaning() {
  case $1 in
    1) echo "updated, reboot needed" ;;
    3) echo "nothing done" ;;
    7) echo "failure" ;;
    *) echo "the flash tool's own code" ;;
  esac
}

# run WORK PROGRAM ARGS...: runs the program on the machine laid out in WORK and shows its
# console output and exit code.
run() {
  local work=$1 program=$2
  shift 2
  sim/run-in-sim "$work" -- "$FCFW_ROOT/build/bin/$program" "$@"
  sed 's/^/   | /' "$work/stdout" "$work/stderr"
  local status
  status=$(cat "$work/status")
  echo "   -> exit code $status: $(exit_meaning "$status")"
}

# One row per firmware image of the device entries of a discovery document; entries that are
# alike (the ports or functions of one card) are shown once with their number.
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
    item && /<active_version / { installed = value($0) == "" ? "(none)" : value($0) }
    item && /<action / { action = value($0) }
    /<\/fw_item>/ {
      row = sprintf("   %-10s %-16s %-13s %-13s %-9s", model, type, installed, version, action)
      if (!(row in count)) order[++rows] = row
      count[row]++
      item = 0
    }
    END {
      printf "   %-10s %-16s %-13s %-13s %-9s  %s\n", "adapter", "image", "installed",
             "package", "action", "devices"
      for (i = 1; i <= rows; i++) printf "%s  %d\n", order[i], count[order[i]]
    }' "$1"
}

# demo VENDOR PROGRAM MACHINE TOOL_STATE HOW: discovery and update run of one vendor.
demo() {
  local vendor=$1 program=$2 machine=$3 state=$4 how=$5
  local work=$work_root/$vendor
  mkdir -p "$work"
  cp -r "build/sim/packages/$vendor" "$work/package"
  sim/lay-out-machine "$machine" "$work" build

  banner "$program on sim/machines/$machine"
  echo "$how"
  echo
  echo " 1. Self-discovery: $program /d discovery.xml"
  run "$work" "$program" /d discovery.xml
  echo
  summarise_document "$work/package/discovery.xml"
  echo
  echo " 2. Update run: $program"
  run "$work" "$program"
  if [ -f "$work/machine/$state/flash-calls" ]; then
    local switches
    switches=$(sed 's/^-$/(no switches)/' "$work/machine/$state/flash-calls")
    echo "   The vendor's flash tool ran once for all adapters, with: $switches"
  fi
}

cat <<EOF
fcfw updates the firmware of the Fibre Channel adapters in a server, one program per adapter
vendor. An update manager runs it in an unpacked firmware package, which holds the catalogue
reference.xml and the vendor's flash tool. It finds the adapters, compares each image the
adapter runs with the package's version, and then either writes a discovery document (/d) or
runs the vendor's flash tool. Below, the real programs run, unmodified, on three simulated
servers, each inside a private mount namespace with its own /var, /etc/hba.conf, vendor
libraries and /sys.

In the tables, upgrade means the package's version is newer, rewrite the same, downgrade
older. An update run flashes when some image is an upgrade (or always, with /f). Adapters the
package's catalogue does not know are left out. Exit codes: 1 updated, reboot needed;
3 nothing done; 7 failure; anything else is the flash tool's own code.
EOF

demo emulex fcfw-emulex emulex-server emulex \
  "Adapters found by the query tool of the Emulex flash kit in the package; firmware and boot code."
demo qlogic fcfw-qlogic qlogic-server qlogic \
  "Adapters found through the QLogic HBA API library named in /etc/hba.conf and their PCI ids
in /sys; each port's installed boot image from the QLogic update tool's query. One adapter's
port cannot be read: the layer says so on the console and the adapter pairs with no image."
demo brocade fcfw-brocade brocade-server brocade \
  "Adapters found through the Brocade HBA API library, their PCI location from the Brocade
management library; the installed boot code is the adapter's option ROM version."

banner "The log of the last server, /var/qrv/Component.log, with the flash tool's own output"
cat "$work_root/brocade/var/qrv/Component.log"

# Reporting a problem: a capture of the QLogic server, replayed on a machine of its own.
banner "Reporting a problem: fcfw-capture --anonymize on the QLogic server, then replayed"
capture_work=$work_root/capture
sim/lay-out-machine qlogic-server "$capture_work" build
cp -r build/sim/packages/qlogic "$capture_work/package"
sim/run-in-sim "$capture_work" -- "$FCFW_ROOT/build/bin/fcfw-capture" --anonymize \
  "$work_root/server-capture"
echo "fcfw-capture ended with $(cat "$capture_work/status"); the folder holds:"
(cd "$work_root/server-capture" && find . -type f | sort | sed 's/^\.\//   | /')
echo "The first adapter as the QLogic library answered it (its WWNs are stand-ins):"
awk '/^adapter/ { n++ } n == 1' "$work_root/server-capture/hba/libqlsdm-x86_64.so.conf" |
  sed 's/^/   | /'
replay_work=$work_root/replay
sim/lay-out-machine "$work_root/server-capture" "$replay_work" build
cp -r build/sim/packages/qlogic "$replay_work/package"
sim/run-in-sim "$replay_work" -- "$FCFW_ROOT/build/bin/fcfw-qlogic" /s /d discovery.xml
if cmp -s "$work_root/qlogic/package/discovery.xml" "$replay_work/package/discovery.xml"; then
  echo "Replayed, fcfw-qlogic writes the same discovery document as on the server itself."
else
  echo "Replayed, fcfw-qlogic writes another discovery document than on the server itself!"
fi

# The fleet part: the Ansible collection (ansible/) over three simulated servers reached by SSH.
if [ "$(id -u)" = 0 ] && ensure_packages "${FCFW_FLEET_PACKAGES[@]}"; then
  banner "A fleet: ansible-playbook ansible/playbooks/discover.yml over three simulated servers"
  echo "Each server is an sshd inside its own simulated machine, on a loopback port; the playbook"
  echo "copies a package made by scripts/package.sh to each, discovers, and writes the report."
  fleet_report=$FCFW_ROOT/build/demo-fleet-report
  /usr/bin/python3 ansible/tests/fleet/demo.py build "$fleet_report"
  echo
  echo "The fleet report: $fleet_report/fleet.html (and fleet.csv, fleet.json beside it)"
fi
