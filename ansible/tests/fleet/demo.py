#!/usr/bin/python3
# The demo's fleet part: three simulated servers, one per vendor, each an sshd in its own
# simulated machine; the discovery playbook over SSH, then the report.
#
#   ansible/tests/fleet/demo.py BUILD_DIR REPORT_DIR      (as root)
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from conftest import brocade, emulex, qlogic  # noqa: E402
from fleet import COLLECTION, Fleet, make_packages  # noqa: E402


def main():
    build, report = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    root = tempfile.mkdtemp(prefix='fcfw-demo-fleet.')
    fleet = Fleet(root, build, [qlogic('qlogic-01'), emulex('emulex-01'), brocade('brocade-01')])
    try:
        fleet.start(make_packages(build, os.path.join(root, 'packages')))
        env = fleet.environment()
        env.pop('ANSIBLE_STDOUT_CALLBACK')
        env['PWD'] = root
        subprocess.run(['ansible-playbook', '-i', fleet.inventory,
                        os.path.join(COLLECTION, 'playbooks', 'discover.yml'),
                        '-e', 'fcfw_report_dir=' + report], env=env, cwd=root, check=False)
    finally:
        fleet.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    main()
