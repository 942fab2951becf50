# The fleet report over a folder of gathered results: each host's state and why, a rolling
# update's batches, host names that are no file names, and values that are data in the page.
import json
import os

import pytest

import fleet_report
from test_fcfw_run import DOCUMENT, SEPARATOR

FAILED = json.dumps({'state': 'failed', 'reason': 'Update failed: exit 7\nmore', 'exit_code': 7,
                     'log': SEPARATOR + 'ERROR! : The flash tool failed.\n'})


def _lay_out(folder, files):
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data.encode() if isinstance(data, str) else data)


def _report(folder, expected):
    with open(os.path.join(str(folder), 'expected'), 'w') as out:
        out.write(''.join(name + '\n' for name in expected))
    output = folder / 'out'
    assert fleet_report.main(['--output', str(output), '--expected',
                              str(folder / 'expected'), str(folder / 'hosts')]) == 0
    with open(str(output / 'fleet.json')) as data:
        return json.load(data), (output / 'fleet.html').read_text()


ROLLOUT = '{"batch": ["a", "b", "c"]}\n{"reached": ["a", "c"]}\n'

# (files in the folder, the host looked at, its status, words of its reason)
STATES = [
    ({'a.xml': DOCUMENT}, 'a', 'ok', ''),
    ({'a.xml': '<zk_rom_discovery><devices/></zk_rom_discovery>'}, 'a', 'no supported device', ''),
    ({'a.xml': DOCUMENT, 'a.failed.json': FAILED}, 'a', 'failed', 'Update failed: exit 7 (exit code 7)'),
    ({'a.xml': 'not xml'}, 'a', 'failed', 'does not parse'),
    ({}, 'a', 'unreachable', 'could not be reached'),
    # A rolling update: b was begun and dropped by Ansible before writing anything...
    ({'rollout.jsonl': ROLLOUT}, 'b', 'unreachable', 'could not be reached'),
    # ...c was still reached at its batch's end but left nothing...
    ({'rollout.jsonl': ROLLOUT}, 'c', 'failed', 'was reached, but its run stopped'),
    # ...b lost after its discovery keeps its rows, but is not ok...
    ({'rollout.jsonl': ROLLOUT, 'b.xml': DOCUMENT}, 'b', 'unreachable', 'after its discovery'),
    # ...d was in no batch: the roll-out stopped before it.
    ({'rollout.jsonl': ROLLOUT}, 'd', 'not run', 'stopped before its batch'),
    ({'rollout.jsonl': ROLLOUT, 'a.xml': DOCUMENT}, 'a', 'ok', ''),
]


@pytest.mark.parametrize('files, name, status, says', STATES)
def test_each_host_is_said_to_be_ok_or_why_not(tmp_path, files, name, status, says):
    (tmp_path / 'hosts').mkdir()
    _lay_out(str(tmp_path / 'hosts'), files)
    report, page = _report(tmp_path, ['a', 'b', 'c', 'd'])
    hosts = {host['host']: host for host in report['hosts']}
    assert hosts[name]['status'] == status
    assert says in hosts[name]['reason']
    rows = [row for row in report['rows'] if row['host'] == name]
    assert all(row['status'] == status for row in rows)
    if status not in ('ok', 'no supported device'):
        assert '<b>%s</b> (%s)' % (name, status) in page


def test_rollout_counts_the_hosts_not_run_apart_from_the_unreachable(tmp_path):
    (tmp_path / 'hosts').mkdir()
    _lay_out(str(tmp_path / 'hosts'), {'rollout.jsonl': ROLLOUT, 'a.xml': DOCUMENT})
    report, _ = _report(tmp_path, ['a', 'b', 'c', 'd', 'e'])
    counts = report['counts']
    assert (counts['hosts_unreachable'], counts['hosts_failed'], counts['hosts_not_run']) == \
        (1, 1, 2)


@pytest.mark.parametrize('name', ['../escaped', 'a/b', '../../etc/x', '%2F', '..', 'a%b/c'])
def test_host_names_stay_in_the_folder_and_read_back(tmp_path, name):
    folder = tmp_path / 'sub' / 'hosts'
    folder.mkdir(parents=True)
    file_name = fleet_report.file_name(name)
    assert '/' not in file_name and fleet_report.host_name(file_name) == name
    _lay_out(str(folder), {file_name + '.xml': DOCUMENT})
    # A file just outside, where an unescaped name would lead.
    _lay_out(str(tmp_path / 'sub'), {'escaped.failed.json': FAILED})
    report, _ = _report(tmp_path / 'sub', [name])
    hosts = {host['host']: host for host in report['hosts']}
    assert list(hosts) == [name] and hosts[name]['status'] == 'ok'


def test_values_from_hosts_are_text_in_every_file(tmp_path):
    (tmp_path / 'hosts').mkdir()
    hostile = '<img src=x onerror=alert(1)>'
    _lay_out(str(tmp_path / 'hosts'), {
        'h.xml': DOCUMENT,
        'h.log': SEPARATOR + 'WARNING! : %s\n' % hostile,
        'x.failed.json': json.dumps({'state': 'failed', 'reason': '=cmd|' + hostile}),
    })
    report, page = _report(tmp_path, ['h', 'x'])
    assert hostile not in page and '&lt;img src=x' in page
    assert '<b>' not in page.split('QLE2562')[1].split('</td>')[0]
    csv_text = (tmp_path / 'out' / 'fleet.csv').read_text()
    assert "'=cmd|" in csv_text
