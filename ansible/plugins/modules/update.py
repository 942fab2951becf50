#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: update
short_description: Updates the firmware of a host's Fibre Channel adapters from an fcfw package
version_added: "1.0.0"
description:
  - Runs a discovery (C(fcfw-VENDOR /s /d FILE), into a temporary file) and then the update,
    C(fcfw-VENDOR /s), with C(/f) when I(force) is true, in an unpacked fcfw firmware package on
    the host. The program flashes every adapter when some image is an upgrade, or always when
    forced.
  - Exit code 1 means the adapters were flashed and the host must be rebooted
    (C(changed) and C(reboot_required) are true); 3 means nothing was done (C(changed) is false).
    Exit code 7, or any other code (the vendor flash tool's own), fails the task with the code,
    what it means, and the run's own section of C(/var/qrv/Component.log).
  - In check mode only the discovery runs; C(changed) says whether the update would flash (an
    image to upgrade, or I(force)), and with C(--diff) each image's installed and package
    versions are shown. Nothing is flashed in check mode.
extends_documentation_fragment:
  - fcfw.hba.package
options:
  force:
    description:
      - Flash even when no image is an upgrade (the program's C(/f)).
    type: bool
    default: false
notes:
  - Supports check mode and diff mode.
  - Run as root, as the programs need. Reboot the host afterwards when C(reboot_required) is true
    (M(ansible.builtin.reboot)).
author:
  - fcfw developers
'''

EXAMPLES = r'''
- name: Update the adapters when the package carries newer firmware
  fcfw.hba.update:
    package_dir: /tmp/fcfw-emulex-1.0
  register: flashed

- name: Reboot to activate the new firmware
  ansible.builtin.reboot:
  when: flashed.reboot_required

- name: Flash again whatever the versions say
  fcfw.hba.update:
    package_dir: /tmp/fcfw-qlogic-1.0
    vendor: qlogic
    force: true
'''

RETURN = r'''
exit_code:
  description: The update run's exit code; in check mode the discovery's (3).
  returned: always
  type: int
  sample: 1
reboot_required:
  description: Whether the update flashed adapters that need a reboot to take the new firmware.
  returned: always
  type: bool
devices:
  description: >-
    The devices of the discovery made just before the update, as M(fcfw.hba.discovery) returns
    them (each with its images: type, package_version, installed_version, action, duration).
  returned: when the discovery succeeded
  type: list
  elements: dict
upgrades:
  description: How many images the discovery just before found to upgrade.
  returned: when the discovery succeeded
  type: int
log:
  description: The update run's own section of C(/var/qrv/Component.log); in check mode the discovery's.
  returned: always
  type: str
program_seconds:
  description: How long the programs ran (discovery and update), in seconds.
  returned: success
  type: float
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.fcfw.hba.plugins.module_utils.fcfw_run import (
    EXIT_UPDATED, PACKAGE_ARGUMENT_SPEC, RunFailed, count_upgrades, discover, find_program,
    image_lines, update)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            PACKAGE_ARGUMENT_SPEC,
            force=dict(type='bool', default=False),
        ),
        supports_check_mode=True,
    )
    package_dir = module.params['package_dir']
    force = module.params['force']
    devices = None
    try:
        program = find_program(package_dir, module.params['vendor'])
        found, parsed, _ = discover(module.run_command, program, package_dir)
        devices = parsed['devices']
        upgrades = count_upgrades(devices)
        result = dict(devices=devices, upgrades=upgrades)
        if module._diff:
            result['diff'] = dict(before=image_lines(devices, 'installed_version'),
                                  after=image_lines(devices, 'package_version'))
        if module.check_mode:
            module.exit_json(changed=upgrades > 0 or force, exit_code=found.exit_code,
                             reboot_required=False, log=found.log,
                             program_seconds=round(found.seconds, 3), **result)
        run = update(module.run_command, program, package_dir, force)
    except RunFailed as failure:
        extra = {} if devices is None else dict(devices=devices)
        module.fail_json(msg=failure.message, exit_code=failure.exit_code, log=failure.log,
                         reboot_required=False, **extra)
    flashed = run.exit_code == EXIT_UPDATED
    if not flashed:
        result.pop('diff', None)
    module.exit_json(changed=flashed, exit_code=run.exit_code, reboot_required=flashed,
                     log=run.log, program_seconds=round(found.seconds + run.seconds, 3), **result)


if __name__ == '__main__':
    main()
