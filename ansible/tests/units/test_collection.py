# The collection as Ansible sees it: the modules' documentation renders and the playbooks parse.
import os
import subprocess

import pytest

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
