#!/usr/bin/python3
# Benchmark (not a test): the discovery playbook over fleets of 8, 32 and 64 simulated hosts.
# Prints the wall time per host and how much of it the programs ran (the discovery module's
# program_seconds) against Ansible's own work (the rest: connections, module transfer, the
# role's other tasks, the report). Ansible runs FORKS hosts side by side, so the time there is
# to share is the wall time times min(FORKS, hosts): Ansible's share is what of it the programs
# did not use.
#
#   ansible/tests/fleet/bench.py [BUILD_DIR] [SIZES...]     (as root; default build/, 8 32 64)
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from conftest import brocade, emulex, qlogic  # noqa: E402
from fleet import COLLECTION, FORKS, SOURCE, Fleet, make_packages, task_results  # noqa: E402

KINDS = (qlogic, emulex, brocade)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, 'build'))
    sizes = [int(size) for size in sys.argv[2:]] or [8, 32, 64]
    root = tempfile.mkdtemp(prefix='fcfw-fleet-bench.')
    try:
        packages = make_packages(build, os.path.join(root, 'packages'))
        print('%6s %10s %14s %16s %12s' % ('hosts', 'wall (s)', 'per host (s)', 'program/host (s)',
                                           'Ansible %'))
        for size in sizes:
            specs = [KINDS[index % 3]('host-%03d' % index) for index in range(size)]
            fleet = Fleet(os.path.join(root, 'fleet-%d' % size), build, specs)
            fleet.start(packages)
            try:
                started = time.time()
                code, output = fleet.playbook(
                    os.path.join(COLLECTION, 'playbooks', 'discover.yml'),
                    extra_vars={'fcfw_report_dir': os.path.join(fleet.folder, 'report')})
                wall = time.time() - started
            finally:
                fleet.stop()
            found = task_results(output, 'fcfw.hba.firmware : Discover the adapters')
            programs = sum(result.get('program_seconds', 0) for result in found.values())
            per_host = wall / size
            slots = wall * min(FORKS, size)
            share = 100.0 * (1 - programs / slots) if slots else 0
            print('%6d %10.1f %14.2f %16.3f %11.1f%%%s'
                  % (size, wall, per_host, programs / size, share,
                     '' if code == 0 else '  (exit %d)' % code))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    main()
