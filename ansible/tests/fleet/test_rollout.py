# A second, smaller fleet laid out on the ports the first one used: the collection as
# ansible-galaxy builds and installs it, and a roll-out that a failed batch stops.
import json
import os
import subprocess

import pytest

from conftest import brocade, emulex, flash_fails, qlogic
from fleet import COLLECTION, Fleet, task_results

# In inventory order: batches of two are [ql-a, flash-fails], [br-b, emx-c], [ql-d, br-e].
SPECS = [qlogic('ql-a'), flash_fails('flash-fails'), brocade('br-b'), emulex('emx-c'),
         qlogic('ql-d'), brocade('br-e')]
VENDOR_TYPES = {'qlogic': 'QLogic FC HBA', 'brocade': 'Brocade FC HBA', 'emulex': ''}


@pytest.fixture(scope='module')
def fleet(fleet_root, build_dir, packages, ports):
    # Its hosts take the first fleet's ports, each a host of another vendor than before.
    started = Fleet(os.path.join(fleet_root, 'rollout'), build_dir, SPECS,
                    list(reversed(ports[:13]))[:len(SPECS)])
    started.start(packages)
    yield started
    started.stop()


@pytest.fixture(scope='module')
def installed(fleet_root):
    """The collection built by ansible-galaxy and installed into a folder of its own."""
    built = os.path.join(fleet_root, 'galaxy-build')
    path = os.path.join(fleet_root, 'galaxy-installed')
    subprocess.run(['ansible-galaxy', 'collection', 'build', '--output-path', built, COLLECTION],
                   check=True, stdout=subprocess.DEVNULL)
    archive = os.path.join(built, 'fcfw-hba-1.0.0.tar.gz')
    subprocess.run(['ansible-galaxy', 'collection', 'install', '-p', path, archive],
                   check=True, stdout=subprocess.DEVNULL)
    return path


def test_installed_collection_discovers_the_hosts_now_on_the_ports(fleet, installed):
    folder = os.path.join(fleet.folder, 'installed')
    code, output = fleet.playbook('fcfw.hba.discover', collections_path=installed,
                                  extra_vars={'fcfw_report_dir': folder})
    assert code == 0
    found = task_results(output, 'fcfw.hba.firmware : Discover the adapters')
    assert set(found) == {spec.name for spec in SPECS}
    for spec in SPECS:
        assert found[spec.name]['document_type'] == VENDOR_TYPES[spec.vendor], spec.name
        assert os.path.exists(os.path.join(folder, 'hosts', spec.name + '.xml'))
    assert os.path.exists(os.path.join(folder, 'fleet.html'))


def test_a_failed_batch_stops_the_roll_out(fleet):
    code, output = fleet.playbook(
        os.path.join(COLLECTION, 'playbooks', 'update.yml'),
        extra_vars={'fcfw_report_dir': os.path.join(fleet.folder, 'rollout'), 'fcfw_serial': 2,
                    'fcfw_max_fail_percentage': 0})
    assert code != 0
    updates = task_results(output, 'fcfw.hba.firmware : Update the adapters')
    assert set(updates) == {'ql-a', 'flash-fails'}
    assert updates['ql-a'].get('changed') and updates['flash-fails'].get('failed')
    for spec in SPECS[2:]:
        host = fleet.host(spec.name)
        assert 'Performing flash' not in host.log(), spec.name
        assert not os.path.exists(host.machine_file(spec.vendor + '/flash-calls')), spec.name
    # The report is written though the roll-out stopped: the hosts of the stopped batches are
    # said not to have run, apart from the failed one.
    with open(os.path.join(fleet.folder, 'rollout', 'fleet.json')) as data:
        states = {host['host']: host['status'] for host in json.load(data)['hosts']}
    assert states == {'ql-a': 'ok', 'flash-fails': 'failed', 'br-b': 'not run',
                      'emx-c': 'not run', 'ql-d': 'not run', 'br-e': 'not run'}


def test_a_failed_host_alone_does_not_stop_the_others(fleet):
    code, output = fleet.playbook(
        os.path.join(COLLECTION, 'playbooks', 'update.yml'),
        extra_vars={'fcfw_report_dir': os.path.join(fleet.folder, 'tolerant'), 'fcfw_serial': 2,
                    'fcfw_max_fail_percentage': 50})
    updates = task_results(output, 'fcfw.hba.firmware : Update the adapters')
    assert {name for name, result in updates.items() if result.get('changed')} == \
        {'br-b', 'emx-c', 'ql-d', 'br-e'}
    assert updates['flash-fails'].get('failed')
    assert code != 0
    with open(os.path.join(fleet.folder, 'tolerant', 'fleet.json')) as data:
        states = {host['host']: host['status'] for host in json.load(data)['hosts']}
    assert states == dict({spec.name: 'ok' for spec in SPECS}, **{'flash-fails': 'failed'})
