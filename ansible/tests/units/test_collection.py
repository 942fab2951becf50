# The collection as Ansible sees it: the modules' documentation renders, the playbooks parse,
# and the role names each host's results as the report reads them.
import json
import os
import subprocess

import pytest

import fleet_report

from conftest import COLLECTION, COLLECTIONS_PATH


def _ansible(*command):
    env = dict(os.environ, ANSIBLE_COLLECTIONS_PATH=COLLECTIONS_PATH, ANSIBLE_NOCOLOR='True')
    return subprocess.run(list(command), env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, universal_newlines=True)


@pytest.mark.parametrize('module, says', [
    ('fcfw.hba.discovery', ['package_dir', 'vendor', 'needs_update', 'document_type']),
    ('fcfw.hba.update', ['package_dir', 'force', 'reboot_required', 'check mode']),
])
def test_ansible_doc_shows_the_module(module, says):
    done = _ansible('ansible-doc', module)
    assert done.returncode == 0, done.stdout
    for word in says:
        assert word in done.stdout


@pytest.mark.parametrize('playbook', ['discover.yml', 'update.yml'])
def test_playbook_passes_the_syntax_check(playbook):
    done = _ansible('ansible-playbook', '-i', 'localhost,', '--syntax-check',
                    os.path.join(COLLECTION, 'playbooks', playbook))
    assert done.returncode == 0, done.stdout


def test_role_names_the_results_of_any_host_as_the_report_reads_them(tmp_path):
    """The role's file name for a host's results stays in the results folder and is the one the
    fleet report reads back, whatever the host name holds."""
    names = ['plain', '../up', 'a/b/../c', '50%/x', '..']
    inventory = tmp_path / 'inventory.json'
    inventory.write_text(json.dumps({'all': {'hosts': {name: {
        'ansible_connection': 'local', 'ansible_python_interpreter': '/usr/bin/python3'}
        for name in names}}}))
    results = tmp_path / 'folder' / 'results'
    results.mkdir(parents=True)
    playbook = tmp_path / 'names.yml'
    playbook.write_text(json.dumps([{
        'hosts': 'all', 'gather_facts': False,
        'vars_files': [os.path.join(COLLECTION, 'roles', 'firmware', 'vars', 'main.yml')],
        'tasks': [{'ansible.builtin.copy': {
            'content': '{{ inventory_hostname }}',
            'dest': str(results) + '/{{ fcfw_result_name }}.xml'}}]}]))
    done = _ansible('ansible-playbook', '-i', str(inventory), str(playbook))
    assert done.returncode == 0, done.stdout
    assert sorted(os.listdir(str(tmp_path / 'folder'))) == ['results']
    written = sorted(os.listdir(str(results)))
    assert written == sorted(fleet_report.file_name(name) + '.xml' for name in names)
    for entry in written:
        with open(os.path.join(str(results), entry)) as data:
            assert fleet_report.host_name(entry[:-len('.xml')]) == data.read()
