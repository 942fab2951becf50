#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: discovery
short_description: Reads which Fibre Channel adapters a host has and what a firmware package would do
version_added: "1.0.0"
description:
  - Runs C(fcfw-VENDOR /s /d FILE) in an unpacked fcfw firmware package on the host and returns
    the discovery document as data, one entry per supported device with each firmware image's
    installed and package version and the action an update would take.
  - Never changes anything on the host (C(changed) is always false) and runs in check mode too.
    The document is written into a temporary folder that is removed afterwards.
  - A run that ends with exit code 3 and a readable document succeeds. Any other outcome fails
    the task with the exit code and the run's own section of C(/var/qrv/Component.log).
extends_documentation_fragment:
  - fcfw.hba.package
notes:
  - Supports check mode; it does the same as a normal run.
  - Run as root, as the programs need.
author:
  - fcfw developers
'''

EXAMPLES = r'''
- name: Read what the package would do on this host
  fcfw.hba.discovery:
    package_dir: /tmp/fcfw-qlogic-1.0
  register: found

- name: Say which hosts need the update
  ansible.builtin.debug:
    msg: "{{ found.upgrades }} images to upgrade"
  when: found.needs_update

- name: Name the vendor when the folder holds several programs
  fcfw.hba.discovery:
    package_dir: /opt/firmware/fc
    vendor: emulex
'''

RETURN = r'''
exit_code:
  description: The program's exit code (always 3 on success).
  returned: always
  type: int
  sample: 3
document_type:
  description: The document's C(type) value (empty for the Emulex program).
  returned: success
  type: str
  sample: QLogic FC HBA
devices:
  description: One entry per C(device) of the document, in its order.
  returned: success
  type: list
  elements: dict
  contains:
    device_id:
      description: The device id, vendor.device.subsystem vendor.subsystem device.
      type: str
      sample: 1077.2532.1077.015D
    product_id:
      description: The adapter's product text.
      type: str
    images:
      description: The device's firmware images.
      type: list
      elements: dict
      contains:
        type:
          description: The image's type, such as C(firmware) or C(boot).
          type: str
        package_version:
          description: The version the package carries.
          type: str
        installed_version:
          description: The version the adapter runs (empty when it could not be read).
          type: str
        action:
          description: What an update would do, C(upgrade), C(rewrite) or C(downgrade).
          type: str
        duration:
          description: The catalogue's estimate of the flash time in seconds (null when not a number).
          type: int
upgrades:
  description: How many images an update would upgrade.
  returned: success
  type: int
  sample: 2
needs_update:
  description: Whether some image would be upgraded.
  returned: success
  type: bool
log:
  description: The run's own section of C(/var/qrv/Component.log), from its line of hyphens.
  returned: always
  type: str
document:
  description: The discovery document as the program wrote it.
  returned: success
  type: str
program_seconds:
  description: How long the program ran, in seconds.
  returned: success
  type: float
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.fcfw.hba.plugins.module_utils.fcfw_run import (
    PACKAGE_ARGUMENT_SPEC, RunFailed, count_upgrades, discover, find_program)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            PACKAGE_ARGUMENT_SPEC,
        ),
        supports_check_mode=True,
    )
    package_dir = module.params['package_dir']
    try:
        program = find_program(package_dir, module.params['vendor'])
        run, parsed, document = discover(module.run_command, program, package_dir)
    except RunFailed as failure:
        module.fail_json(msg=failure.message, exit_code=failure.exit_code, log=failure.log)
    upgrades = count_upgrades(parsed['devices'])
    module.exit_json(
        changed=False,
        exit_code=run.exit_code,
        document_type=parsed['document_type'],
        devices=parsed['devices'],
        upgrades=upgrades,
        needs_update=upgrades > 0,
        log=run.log,
        document=document,
        program_seconds=round(run.seconds, 3),
    )


if __name__ == '__main__':
    main()
