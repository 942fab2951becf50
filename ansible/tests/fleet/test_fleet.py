# The whole fleet over real SSH: discovery and its report, check mode, the update with its
# reboot and a second run that changes nothing. The tests of this file run in order on one
# fleet: the update changes the hosts that the later tests look at.
import json
import os
import struct
import subprocess
import zlib

import pytest

import fcfw_run
from conftest import brocade, emulex, flash_fails, no_adapter, qlogic, unreachable
from fleet import COLLECTION, Fleet, task_results

SPECS = [
    emulex('emx-1'), emulex('emx-2'), emulex('emx-3', current=True),
    qlogic('ql-1'), qlogic('ql-2'), qlogic('ql-3', current=True), qlogic('ql-4', current=True),
    brocade('br-1'), brocade('br-2'), brocade('br-3', current=True),
    no_adapter('no-adapter'), flash_fails('flash-fails'), unreachable('unreachable'),
]
WITH_UPGRADE = {'emx-1', 'emx-2', 'ql-1', 'ql-2', 'br-1', 'br-2', 'flash-fails'}
UPDATED = WITH_UPGRADE - {'flash-fails'}
REACHED = {spec.name for spec in SPECS} - {'unreachable'}
DISCOVER = os.path.join(COLLECTION, 'playbooks', 'discover.yml')
UPDATE = os.path.join(COLLECTION, 'playbooks', 'update.yml')
SEPARATOR = '-' * 51
DISCOVERY_TASK = 'fcfw.hba.firmware : Discover the adapters'
UPDATE_TASK = 'fcfw.hba.firmware : Update the adapters'


@pytest.fixture(scope='module')
def fleet(fleet_root, build_dir, packages, ports):
    started = Fleet(os.path.join(fleet_root, 'main'), build_dir, SPECS, ports[:len(SPECS)])
    started.start(packages)
    yield started
    started.stop()


def report_dir(fleet, name):
    return os.path.join(fleet.folder, name)


def runs_in_log(host):
    """The runs of a host's log: the first line after each line of hyphens."""
    lines = host.log().splitlines()
    return [lines[at + 1] if at + 1 < len(lines) else '' for at, line in enumerate(lines)
            if line == SEPARATOR]


def flashes_in_log(host):
    return host.log().count('Performing flash -- DO NOT INTERRUPT!')


def assert_nothing_left(fleet):
    for host in fleet.hosts:
        if host.name in REACHED:
            assert host.temporary_files() == [], host.name


def test_discovery_gathers_every_document_into_the_report(fleet):
    folder = report_dir(fleet, 'discovery')
    code, output = fleet.playbook(DISCOVER, extra_vars={'fcfw_report_dir': folder})
    assert code != 0, 'a failed and an unreachable host make the run fail'
    assert output['stats']['unreachable']['unreachable'] == 1
    discovered = task_results(output, DISCOVERY_TASK)
    assert not any(result.get('changed') for result in discovered.values())

    expected_rows = []
    for name in sorted(REACHED - {'no-adapter'}):
        with open(os.path.join(folder, 'hosts', name + '.xml'), 'rb') as document:
            parsed = fcfw_run.parse_document(document.read())
        assert parsed['devices'], name
        assert discovered[name]['devices'] == parsed['devices']
        assert discovered[name]['needs_update'] == (name in WITH_UPGRADE), name
        for device in parsed['devices']:
            for image in device['images']:
                expected_rows.append((name, device['device_id'], image['type'],
                                      image['installed_version'], image['package_version'],
                                      image['action']))
    with open(os.path.join(folder, 'fleet.json')) as data:
        report = json.load(data)
    rows = [(row['host'], row['device_id'], row['image_type'], row['installed'], row['package'],
             row['action']) for row in report['rows'] if row['image_type']]
    assert sorted(rows) == sorted(expected_rows)
    with open(os.path.join(folder, 'fleet.csv')) as data:
        assert len(data.read().splitlines()) == 1 + len(report['rows'])

    counts = report['counts']
    assert counts['hosts'] == len(SPECS)
    assert counts['hosts_failed'] == 1 and counts['hosts_unreachable'] == 1
    assert counts['upgrade'] == sum(1 for row in expected_rows if row[5] == 'upgrade')
    assert counts['hosts_to_update'] == len(WITH_UPGRADE)
    states = {host['host']: host for host in report['hosts']}
    assert states['unreachable']['status'] == 'unreachable'
    assert states['no-adapter']['status'] == 'failed'
    assert 'exit code 7' in states['no-adapter']['reason']
    assert states['no-adapter']['warnings'] == ['WARNING! : No supported adapters found.']

    for host in fleet.hosts:
        if host.name in REACHED:
            assert runs_in_log(host) == ['Loading references...done.'], host.name
    assert_nothing_left(fleet)


def test_check_mode_flashes_nothing_and_names_the_hosts_with_an_upgrade(fleet):
    code, output = fleet.playbook(UPDATE, '--check', '--diff', extra_vars={
        'fcfw_report_dir': report_dir(fleet, 'check'), 'fcfw_serial': 100,
        'fcfw_max_fail_percentage': 100})
    updates = task_results(output, UPDATE_TASK)
    changed = {name for name, result in updates.items() if result.get('changed')}
    assert changed == WITH_UPGRADE
    assert all(result.get('diff') for name, result in updates.items() if name in changed)
    changed_hosts = {name for name, stats in output['stats'].items() if stats['changed']}
    assert changed_hosts == WITH_UPGRADE
    for host in fleet.hosts:
        assert flashes_in_log(host) == 0, host.name
        assert not os.path.exists(host.machine_file('%s/flash-calls' % host.spec.vendor))
    assert_nothing_left(fleet)


def test_update_flashes_the_hosts_with_an_upgrade_once(fleet):
    code, output = fleet.playbook(UPDATE, extra_vars={
        'fcfw_report_dir': report_dir(fleet, 'update'), 'fcfw_serial': 100,
        'fcfw_max_fail_percentage': 30, 'fcfw_reboot': True})
    assert code != 0
    before = task_results(output, DISCOVERY_TASK)
    updates = task_results(output, UPDATE_TASK)
    flashed = {name for name, result in updates.items() if result.get('changed')}
    assert flashed == UPDATED
    assert {name for name, result in updates.items() if result.get('reboot_required')} == UPDATED
    failed = updates['flash-fails']
    # The QLogic program turns its tool's failure (5) into its own 7.
    assert failed['failed'] and failed['exit_code'] == 7
    assert 'ended with exit code 7 (failure)' in failed['msg']
    for host in fleet.hosts:
        reboots = host.read_machine_file('reboots').splitlines()
        assert len(reboots) == (1 if host.name in UPDATED else 0), host.name
    with open(os.path.join(report_dir(fleet, 'update'), 'fleet.json')) as data:
        states = {host['host']: host['status'] for host in json.load(data)['hosts']}
    assert states['flash-fails'] == 'failed' and states['ql-1'] == 'ok'
    assert_nothing_left(fleet)

    code, output = fleet.playbook(UPDATE, extra_vars={
        'fcfw_report_dir': report_dir(fleet, 'update-again'), 'fcfw_serial': 100,
        'fcfw_max_fail_percentage': 30, 'fcfw_reboot': True})
    again = task_results(output, UPDATE_TASK)
    assert {name for name, result in again.items() if not result.get('skipped')} == {'flash-fails'}
    for host in fleet.hosts:
        assert flashes_in_log(host) == (2 if host.name == 'flash-fails' else
                                        1 if host.name in UPDATED else 0), host.name
    discovered = task_results(output, DISCOVERY_TASK)
    for name in UPDATED:
        assert not discovered[name]['needs_update'], name
        # The flash changed the versions, not the adapters: each is still there, and each
        # image that was an upgrade now runs the package's version.
        assert [device['device_id'] for device in discovered[name]['devices']] == \
            [device['device_id'] for device in before[name]['devices']], name
        for old, new in zip(before[name]['devices'], discovered[name]['devices']):
            for was, now in zip(old['images'], new['images']):
                if was['action'] == fcfw_run.ACTION_UPGRADE:
                    assert now['installed_version'] == was['package_version'], (name, now)


def _png_colours(path):
    """How many distinct pixels a PNG screenshot holds (8-bit RGB or RGBA, as Chromium writes)."""
    with open(path, 'rb') as data:
        png = data.read()
    at, idat, width = 8, b'', 0
    while at < len(png):
        length, kind = struct.unpack('>I4s', png[at:at + 8])
        chunk = png[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', chunk[:10])
            assert depth == 8 and colour in (2, 6)
            step = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += chunk
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * step
    previous, seen = bytearray(stride), set()
    for row in range(height):
        line = raw[row * (stride + 1):(row + 1) * (stride + 1)]
        kind, current = line[0], bytearray(line[1:])
        for i in range(stride):
            left = current[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                current[i] = (current[i] + left) & 255
            elif kind == 2:
                current[i] = (current[i] + up) & 255
            elif kind == 3:
                current[i] = (current[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                current[i] = (current[i] + (left if pa <= pb and pa <= pc else
                                            up if pb <= pc else corner)) & 255
        if row % 8 == 0:
            seen.update(bytes(current[i:i + 3]) for i in range(0, stride, step * 4))
        previous = current
    return len(seen)


def _chromium(*args):
    return subprocess.run(['chromium', '--headless', '--no-sandbox', '--disable-gpu',
                           '--hide-scrollbars', '--window-size=1280,1600'] + list(args),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          universal_newlines=True, timeout=120)


def _rows_shown(dom):
    """The (host, action) of each row the page shows, in its order, from a dumped DOM."""
    import html.parser

    class Rows(html.parser.HTMLParser):
        def __init__(self):
            super().__init__()
            self.rows, self.cell, self.current = [], None, None

        def handle_starttag(self, tag, attrs):
            attrs = dict(attrs)
            if tag == 'tr' and 'data-action' in attrs:
                self.current = {'hidden': 'hidden' in attrs, 'cells': []}
            if tag == 'td' and self.current is not None:
                self.cell = ''

        def handle_data(self, data):
            if self.cell is not None:
                self.cell += data

        def handle_endtag(self, tag):
            if tag == 'td' and self.current is not None:
                self.current['cells'].append(self.cell)
                self.cell = None
            if tag == 'tr' and self.current is not None:
                if not self.current['hidden']:
                    self.rows.append((self.current['cells'][0], self.current['cells'][8]))
                self.current = None

    parser = Rows()
    parser.feed(dom)
    return parser.rows


def test_report_page_renders_and_sorts_and_filters_in_a_browser(fleet):
    folder = report_dir(fleet, 'discovery')
    page = os.path.join(folder, 'fleet.html')
    assert os.path.exists(page), 'made by the discovery test'
    with open(os.path.join(folder, 'fleet.json')) as data:
        rows = json.load(data)['rows']
    shot = os.path.join(folder, 'fleet.png')
    _chromium('--screenshot=' + shot, 'file://' + page)
    assert _png_colours(shot) > 20, 'the screenshot is blank'

    shown = _rows_shown(_chromium('--dump-dom', 'file://' + page).stdout)
    assert sorted(shown) == sorted((row['host'], row['action']) for row in rows)

    shown = _rows_shown(_chromium('--dump-dom', 'file://' + page + '#sort=host:desc').stdout)
    assert [host for host, _ in shown] == sorted((row['host'] for row in rows), reverse=True)

    shown = _rows_shown(_chromium(
        '--dump-dom', 'file://' + page + '#filter=ql-&action=upgrade').stdout)
    assert shown and sorted(shown) == sorted(
        (row['host'], row['action']) for row in rows
        if row['host'].startswith('ql-') and row['action'] == 'upgrade')
