# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):
    # The options every module that runs a program of an unpacked package takes.
    DOCUMENTATION = r'''
options:
  package_dir:
    description:
      - The unpacked package on the host, holding the C(fcfw-VENDOR) executable, C(reference.xml)
        and the vendor's kit. The program runs with it as working directory.
    type: path
    required: true
  vendor:
    description:
      - Which program of the package to run (C(fcfw-emulex), C(fcfw-qlogic) or C(fcfw-brocade)).
      - When omitted, the one C(fcfw-*) executable in I(package_dir); the task fails naming the
        candidates when there are several or none.
    type: str
    choices: [emulex, qlogic, brocade]
'''
