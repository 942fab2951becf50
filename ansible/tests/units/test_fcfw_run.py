# The pure parts of running the programs: the document, the log sections, the exit codes and
# which program a package folder holds.
import os
import stat

import pytest

from ansible_collections.fcfw.hba.plugins.module_utils import fcfw_run

SEPARATOR = '-' * 51 + '\n'

DOCUMENT = b'''<?xml version="1.0"?>
<zk_rom_discovery version="2.0.0.0">
  <type value="QLogic FC HBA"/>
  <alt_name value=""/>
  <version value=""/>
  <takes_effect value=""/>
  <devices>
    <device>
      <device_id value="1077.2532.1077.015D"/>
      <product_id value="QLE2562 &amp; &quot;friends&quot; &lt;b&gt;"/>
      <busnumber value=""/>
      <funcnumber value=""/>
      <fw_item>
        <type value="Multiboot Image"/>
        <firmware_id value=""/>
        <version value="3.43"/>
        <active_version value="3.40"/>
        <action value="upgrade"/>
        <duration value="300"/>
        <message value=""/>
        <shared value="no"/>
      </fw_item>
      <fw_item>
        <type value="Boot"/>
        <version value="3.43"/>
        <active_version value=""/>
        <action value="rewrite"/>
        <duration value="soon"/>
      </fw_item>
    </device>
    <device>
      <device_id value="1077.2261.1077.029B"/>
      <product_id value="QLE2692"/>
    </device>
  </devices>
</zk_rom_discovery>
'''


def test_document_is_read_into_devices_and_images():
    parsed = fcfw_run.parse_document(DOCUMENT)
    assert parsed['document_type'] == 'QLogic FC HBA'
    first, second = parsed['devices']
    assert first['device_id'] == '1077.2532.1077.015D'
    assert first['product_id'] == 'QLE2562 & "friends" <b>'
    assert first['images'] == [
        {'type': 'Multiboot Image', 'package_version': '3.43', 'installed_version': '3.40',
         'action': 'upgrade', 'duration': 300},
        {'type': 'Boot', 'package_version': '3.43', 'installed_version': '',
         'action': 'rewrite', 'duration': None},
    ]
    assert second == {'device_id': '1077.2261.1077.029B', 'product_id': 'QLE2692', 'images': []}
    assert fcfw_run.count_upgrades(parsed['devices']) == 1


def test_document_without_devices_is_an_empty_list():
    parsed = fcfw_run.parse_document(
        b'<?xml version="1.0"?>\n<zk_rom_discovery version="2.0.0.0"><type value=""/>'
        b'<devices/></zk_rom_discovery>\n')
    assert parsed == {'document_type': '', 'devices': []}


@pytest.mark.parametrize('text, says', [
    (b'', 'is empty'),
    (b'  \n', 'is empty'),
    (b'<zk_rom_discovery><devices>', 'does not parse'),
    (b'not xml at all', 'does not parse'),
    (b'<vantor_fchba_reference/>', 'root element <vantor_fchba_reference>'),
    (b'<!DOCTYPE x [<!ENTITY a "b">]><zk_rom_discovery>&a;&c;</zk_rom_discovery>',
     'does not parse'),
])
def test_document_that_cannot_be_read_says_why(text, says):
    with pytest.raises(fcfw_run.DocumentError) as error:
        fcfw_run.parse_document(text)
    assert says in str(error.value)


@pytest.mark.parametrize('log, section', [
    ('', ''),
    ('no separator here\n', ''),
    ('old tail\n' + SEPARATOR + 'Loading references...done.\n',
     SEPARATOR + 'Loading references...done.\n'),
    (SEPARATOR + 'ours\n' + SEPARATOR + 'the next run\n', SEPARATOR + 'ours\n'),
    (SEPARATOR.replace('\n', '\r\n') + 'crlf\r\n', SEPARATOR.replace('\n', '\r\n') + 'crlf\r\n'),
    ('-' * 50 + '\nnot a separator\n', ''),
])
def test_run_section_is_the_first_run_of_the_text(log, section):
    assert fcfw_run.run_section(log) == section


def test_last_run_section_of_a_whole_log():
    log = SEPARATOR + 'first\n' + SEPARATOR + 'second\nWARNING! : x\n'
    assert fcfw_run.last_run_section(log) == SEPARATOR + 'second\nWARNING! : x\n'
    assert fcfw_run.last_run_section('nothing\n') == ''


def test_attention_lines_are_warnings_and_errors():
    section = (SEPARATOR + 'Performing discovery...\n'
               'WARNING! : Adapter qlogic-3 could not be identified: fail to open adapter.\n'
               'ERROR! : The update tool\'s query did not finish within 600 seconds.\n'
               'NOTICE : No operation was done.\n'
               'An ERROR! : in the middle is not one\n')
    assert fcfw_run.attention_lines(section) == [
        'WARNING! : Adapter qlogic-3 could not be identified: fail to open adapter.',
        "ERROR! : The update tool's query did not finish within 600 seconds.",
    ]


def test_read_log_from_an_offset_or_from_the_start_after_a_rotation(tmp_path):
    log = tmp_path / 'Component.log'
    log.write_bytes(b'0123456789' + SEPARATOR.encode())
    assert fcfw_run.read_log_from(10, str(log)) == SEPARATOR
    assert fcfw_run.read_log_from(1000, str(log)).startswith('0123456789')
    assert fcfw_run.read_log_from(0, str(tmp_path / 'missing')) == ''
    assert fcfw_run.log_size(str(tmp_path / 'missing')) == 0


@pytest.mark.parametrize('code, meaning', [
    (1, 'updated, reboot needed'),
    (3, 'nothing done'),
    (7, 'failure'),
    (5, "the flash tool's own exit code"),
    (127, 'the flash tool could not be run'),
    (-9, 'ended by signal 9'),
])
def test_exit_meaning(code, meaning):
    assert fcfw_run.exit_meaning(code) == meaning


def _lay_out(folder, executables, plain=()):
    for name in executables:
        path = folder / name
        path.write_text('#!/bin/sh\n')
        path.chmod(0o755)
    for name in plain:
        (folder / name).write_text('data\n')


@pytest.mark.parametrize('executables, plain, vendor, found, says', [
    (['fcfw-qlogic'], [], None, 'fcfw-qlogic', None),
    (['fcfw-qlogic', 'zkqlafwupdate'], ['fcfw-qlogic-1.0.tar.gz'], None, 'fcfw-qlogic', None),
    ([], ['fcfw-emulex'], None, None, 'found: none'),
    ([], [], None, None, 'found: none'),
    (['fcfw-emulex', 'fcfw-brocade'], [], None, None, 'found: fcfw-brocade, fcfw-emulex'),
    (['fcfw-emulex', 'fcfw-brocade'], [], 'brocade', 'fcfw-brocade', None),
    (['fcfw-emulex'], [], 'qlogic', None, 'holds no executable fcfw-qlogic'),
])
def test_find_program(tmp_path, executables, plain, vendor, found, says):
    _lay_out(tmp_path, executables, plain)
    if found:
        assert fcfw_run.find_program(str(tmp_path), vendor) == str(tmp_path / found)
    else:
        with pytest.raises(fcfw_run.RunFailed) as error:
            fcfw_run.find_program(str(tmp_path), vendor)
        assert says in error.value.message


def test_find_program_in_a_missing_folder(tmp_path):
    with pytest.raises(fcfw_run.RunFailed) as error:
        fcfw_run.find_program(str(tmp_path / 'gone'))
    assert 'does not exist' in error.value.message
