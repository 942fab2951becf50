# The modules run against a stand-in program that writes a scripted document and log section
# and ends with a scripted exit code: argument checks, exit-code handling and check mode.
import os

import pytest

from ansible_collections.fcfw.hba.plugins.module_utils import fcfw_run
from ansible_collections.fcfw.hba.plugins.modules import discovery, update

from test_fcfw_run import DOCUMENT, SEPARATOR

# Appends a run's section to the log, writes the document for /d, records its arguments, and
# ends with the scripted code of the kind of run.
STAND_IN = '''#!/bin/sh
state=%(state)s
echo "$*" >>"$state/calls"
{ printf '%%s\\n' '%(separator)s'; cat "$state/log-lines"; } >>"$state/Component.log"
if [ "$2" = /d ]; then
  [ -f "$state/document" ] && cp "$state/document" "$3"
  exit "$(cat "$state/discovery-exit")"
fi
exit "$(cat "$state/update-exit")"
'''


class Program:
    def __init__(self, folder):
        self.package = folder / 'package'
        self.state = folder / 'state'
        self.package.mkdir()
        self.state.mkdir()
        path = self.package / 'fcfw-qlogic'
        path.write_text(STAND_IN % {'state': self.state, 'separator': SEPARATOR.strip()})
        path.chmod(0o755)
        self.script(document=DOCUMENT, discovery_exit=3, update_exit=1,
                    log='Loading references...done.\n')

    def script(self, document=None, discovery_exit=None, update_exit=None, log=None):
        if document is not None:
            (self.state / 'document').write_bytes(document)
        if discovery_exit is not None:
            (self.state / 'discovery-exit').write_text('%d\n' % discovery_exit)
        if update_exit is not None:
            (self.state / 'update-exit').write_text('%d\n' % update_exit)
        if log is not None:
            (self.state / 'log-lines').write_text(log)

    def calls(self):
        path = self.state / 'calls'
        return path.read_text().splitlines() if path.exists() else []


@pytest.fixture
def program(tmp_path, monkeypatch):
    stand_in = Program(tmp_path)
    monkeypatch.setattr(fcfw_run, 'LOG_PATH', str(stand_in.state / 'Component.log'))
    return stand_in


@pytest.mark.parametrize('main', [discovery.main, update.main])
@pytest.mark.parametrize('args, says', [
    ({}, 'missing required arguments: package_dir'),
    ({'package_dir': '/x', 'vendor': 'lsi'}, 'value of vendor must be one of: emulex, qlogic, brocade'),
    ({'package_dir': '/x', 'colour': 'red'}, 'Unsupported parameters'),
])
def test_bad_arguments_are_refused_before_anything_runs(run_module, main, args, says):
    result = run_module(main, args)
    assert result['failed']
    assert says in result['msg']


def test_update_refuses_a_force_that_is_not_a_boolean(run_module):
    result = run_module(update.main, {'package_dir': '/x', 'force': 'sometimes'})
    assert result['failed'] and 'force' in result['msg']


@pytest.mark.parametrize('check_mode', [False, True])
def test_discovery_returns_the_document_and_changes_nothing(run_module, program, check_mode):
    result = run_module(discovery.main, {'package_dir': str(program.package)}, check_mode=check_mode)
    assert not result.get('failed'), result
    assert result['changed'] is False
    assert result['exit_code'] == 3
    assert result['document_type'] == 'QLogic FC HBA'
    assert [d['device_id'] for d in result['devices']] == ['1077.2532.1077.015D', '1077.2261.1077.029B']
    assert (result['upgrades'], result['needs_update']) == (1, True)
    assert result['log'] == SEPARATOR + 'Loading references...done.\n'
    assert result['document'] == DOCUMENT.decode()
    assert len(program.calls()) == 1 and program.calls()[0].startswith('/s /d ')
    document_path = program.calls()[0].split(' ', 2)[2]
    assert not os.path.exists(os.path.dirname(document_path)), 'the temporary folder was left'


@pytest.mark.parametrize('exit_code, document, says', [
    (7, DOCUMENT, 'ended with exit code 7 (failure). Its log says:\n' + SEPARATOR
     + 'WARNING! : No supported adapters found.\n'),
    (3, None, 'ended with 3 but wrote no discovery document'),
    (3, b'<zk_rom_discovery><devices>', 'the discovery document does not parse'),
])
def test_discovery_failures_say_what_happened(run_module, program, exit_code, document, says):
    if document is None:
        os.remove(str(program.state / 'document'))
    else:
        program.script(document=document)
    program.script(discovery_exit=exit_code, log='WARNING! : No supported adapters found.\n')
    result = run_module(discovery.main, {'package_dir': str(program.package)})
    assert result['failed']
    assert says in result['msg']
    assert result['exit_code'] == exit_code
    assert 'No supported adapters found' in result['log']


@pytest.mark.parametrize('update_exit, changed, failed, says', [
    (1, True, False, None),
    (3, False, False, None),
    (7, False, True, 'fcfw-qlogic /s ended with exit code 7 (failure)'),
    (5, False, True, "fcfw-qlogic /s ended with exit code 5 (the flash tool's own exit code)"),
    (127, False, True, 'exit code 127 (the flash tool could not be run)'),
])
def test_update_exit_codes(run_module, program, update_exit, changed, failed, says):
    program.script(update_exit=update_exit)
    result = run_module(update.main, {'package_dir': str(program.package)})
    assert bool(result.get('failed')) == failed
    assert result.get('changed', False) == changed
    assert result['reboot_required'] == (update_exit == 1)
    assert result['exit_code'] == update_exit
    assert len(result['devices']) == 2, 'the discovery made before is returned'
    assert program.calls()[1] == '/s'
    if says:
        assert says in result['msg']


def test_update_with_force_passes_it_on(run_module, program):
    run_module(update.main, {'package_dir': str(program.package), 'force': True})
    assert program.calls()[1] == '/s /f'


@pytest.mark.parametrize('document, force, changed', [
    (DOCUMENT, False, True),
    (DOCUMENT.replace(b'"upgrade"', b'"rewrite"'), False, False),
    (DOCUMENT.replace(b'"upgrade"', b'"rewrite"'), True, True),
])
def test_check_mode_discovers_and_flashes_nothing(run_module, program, document, force, changed):
    program.script(document=document)
    result = run_module(update.main, {'package_dir': str(program.package), 'force': force},
                        check_mode=True, diff=True)
    assert not result.get('failed'), result
    assert result['changed'] == changed
    assert result['reboot_required'] is False
    assert len(program.calls()) == 1 and program.calls()[0].startswith('/s /d ')
    assert result['diff']['before'].splitlines()[0] == \
        '1077.2532.1077.015D QLE2562 & "friends" <b> Multiboot Image: 3.40'
    assert result['diff']['after'].splitlines()[0] == \
        '1077.2532.1077.015D QLE2562 & "friends" <b> Multiboot Image: 3.43'


def test_update_stops_when_the_discovery_before_it_fails(run_module, program):
    program.script(discovery_exit=7)
    result = run_module(update.main, {'package_dir': str(program.package)})
    assert result['failed'] and result['exit_code'] == 7
    assert program.calls() == [program.calls()[0]], 'no update run after a failed discovery'
