#!/usr/bin/python3
# -*- coding: utf-8 -*-
"""The fleet report: reads the discovery documents gathered from many hosts and writes
fleet.csv, fleet.json and fleet.html.

The folder read holds, per host (the file names are the host names):
  HOST.xml          its discovery document
  HOST.log          optional: its run's log section (or a whole log: its last run is read)
  HOST.failed.json  optional: {"state": "failed" or "unreachable", "reason", "exit_code", "log"}
  rollout.jsonl     optional, written by a rolling update: one JSON object a line, {"batch":
                    [hosts]} when a batch starts and {"reached": [hosts]} when it ends, naming
                    those Ansible still reached
A host named in --expected that has none of these could not be reached; with rollout.jsonl, a
host of no batch was not run (the roll-out stopped before its batch), and a host that Ansible
still reached at its batch's end but that left nothing stopped without a result.
A file name is the host name with '%' written %25 and '/' written %2F, so that no host name
reaches outside the folder.
"""

from __future__ import absolute_import, division, print_function

import argparse
import csv
import html
import io
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'plugins',
                                'module_utils'))
import fcfw_run  # noqa: E402

DOCUMENT_SUFFIX = '.xml'
LOG_SUFFIX = '.log'
FAILED_SUFFIX = '.failed.json'
ROLLOUT_NAME = 'rollout.jsonl'
OUTPUT_NAMES = ('fleet.csv', 'fleet.json', 'fleet.html')

STATE_OK = 'ok'
STATE_FAILED = 'failed'
STATE_UNREACHABLE = 'unreachable'
STATE_NO_DEVICE = 'no supported device'
STATE_NOT_RUN = 'not run'
UNREACHABLE_REASON = 'no result: the host could not be reached'
LOST_REASON = 'the host could not be reached any more after its discovery'
STOPPED_REASON = 'no result: the host was reached, but its run stopped before writing any'
NOT_RUN_REASON = 'not run: the roll-out stopped before its batch'

ACTIONS = (fcfw_run.ACTION_UPGRADE, fcfw_run.ACTION_REWRITE, fcfw_run.ACTION_DOWNGRADE)
COLUMNS = ('host', 'status', 'vendor_type', 'device_id', 'product', 'image_type', 'installed',
           'package', 'action', 'duration', 'warnings')
HEADINGS = ('Host', 'Status', 'Vendor type', 'Device id', 'Product', 'Image', 'Installed',
            'Package', 'Action', 'Duration (s)', 'Warnings')
WINDOW_BATCH_SIZES = (1, 5, 10, 25, 50, 100)


class Host:
    def __init__(self, name):
        self.name = name
        self.state = STATE_OK
        self.reason = ''
        self.warnings = []
        self.document_type = ''
        self.devices = []

    def flash_seconds(self):
        """How long its update would take: every adapter is flashed when some image is an
        upgrade, so all its durations add up; nothing otherwise."""
        if not fcfw_run.count_upgrades(self.devices):
            return 0
        return sum(image['duration'] or 0 for device in self.devices
                   for image in device['images'])


def file_name(host):
    """The name of a host's files: '%' and '/' written %25 and %2F, so '..' or 'a/b' stay in the
    folder (a name without '/' is one file of it)."""
    return host.replace('%', '%25').replace('/', '%2F')


def host_name(name):
    """The host a file name stands for (the reverse of file_name)."""
    return re.sub('%(25|2F)', lambda match: '%' if match.group(1) == '25' else '/', name)


def _read_bytes(path):
    with open(path, 'rb') as source:
        return source.read()


def _read_text(path):
    return _read_bytes(path).decode('utf-8', 'replace')


def _section_of(log_text):
    section = fcfw_run.last_run_section(log_text)
    return section if section else log_text


def read_rollout(folder):
    """From a rolling update's rollout.jsonl: (hosts of a batch begun, hosts Ansible still
    reached at their batch's end), or (None, None) when the folder has none."""
    path = os.path.join(folder, ROLLOUT_NAME)
    if not os.path.exists(path):
        return None, None
    begun, reached = set(), set()
    for line in _read_text(path).splitlines():
        try:
            entry = json.loads(line)
        except ValueError:
            continue
        if not isinstance(entry, dict):
            continue
        for key, names in (('batch', begun), ('reached', reached)):
            if isinstance(entry.get(key), list):
                names.update(str(name) for name in entry[key])
    return begun, reached


def read_host(folder, name, begun=None, reached=None):
    """One host from its files in folder. begun and reached: the hosts of a rolling update's
    batches and those Ansible still reached at their end (None: no roll-out known)."""
    host = Host(name)
    log_path = os.path.join(folder, file_name(name) + LOG_SUFFIX)
    failed_path = os.path.join(folder, file_name(name) + FAILED_SUFFIX)
    document_path = os.path.join(folder, file_name(name) + DOCUMENT_SUFFIX)
    if os.path.exists(log_path):
        host.warnings = fcfw_run.attention_lines(_section_of(_read_text(log_path)))
    if os.path.exists(failed_path):
        try:
            failure = json.loads(_read_text(failed_path))
        except ValueError as error:
            failure = {'reason': '%s does not parse: %s' % (name + FAILED_SUFFIX, error)}
        if not isinstance(failure, dict):
            failure = {'reason': str(failure)}
        host.state = STATE_UNREACHABLE if failure.get('state') == STATE_UNREACHABLE else STATE_FAILED
        # Its first line: the rest is the log section, whose warnings follow.
        host.reason = str(failure.get('reason') or '').split('\n')[0].strip()
        if failure.get('exit_code') is not None:
            host.reason += ' (exit code %s)' % failure.get('exit_code')
        host.warnings += fcfw_run.attention_lines(str(failure.get('log') or ''))
        return host
    if begun is not None and name not in begun and not os.path.exists(document_path):
        host.state = STATE_NOT_RUN
        host.reason = NOT_RUN_REASON
        return host
    lost = begun is not None and name in begun and name not in reached
    if not os.path.exists(document_path):
        if begun is not None and name in reached:
            host.state = STATE_FAILED
            host.reason = STOPPED_REASON
        else:
            host.state = STATE_UNREACHABLE
            host.reason = UNREACHABLE_REASON
        return host
    try:
        parsed = fcfw_run.parse_document(_read_bytes(document_path))
    except fcfw_run.DocumentError as error:
        host.state = STATE_FAILED
        host.reason = str(error)
        return host
    host.document_type = parsed['document_type']
    host.devices = parsed['devices']
    if lost:
        # Its rows stand, but what its update did is not known.
        host.state = STATE_UNREACHABLE
        host.reason = LOST_REASON
    elif not host.devices:
        host.state = STATE_NO_DEVICE
    return host


def read_fleet(folder, expected=()):
    """Every host of the folder, and every expected host, in name order."""
    names = set(expected)
    for entry in os.listdir(folder):
        for suffix in (FAILED_SUFFIX, DOCUMENT_SUFFIX, LOG_SUFFIX):
            if entry.endswith(suffix) and len(entry) > len(suffix):
                names.add(host_name(entry[:-len(suffix)]))
                break
    begun, reached = read_rollout(folder)
    return [read_host(folder, name, begun, reached) for name in sorted(names)]


def rows_of(hosts):
    """One row per host, device and image; a host without images gets one row of its own."""
    rows = []
    for host in hosts:
        warnings = ' | '.join(host.warnings)
        status = host.state
        base = {'host': host.name, 'status': status, 'vendor_type': host.document_type,
                'warnings': warnings}
        images = [(device, image) for device in host.devices for image in device['images']]
        if not images:
            row = dict(base, device_id='', product='', image_type='', installed='', package='',
                       action='', duration=None)
            if host.reason:
                row['warnings'] = ' | '.join([host.reason] + host.warnings)
            rows.append(row)
            continue
        for device, image in images:
            rows.append(dict(base, device_id=device['device_id'], product=device['product_id'],
                             image_type=image['type'], installed=image['installed_version'],
                             package=image['package_version'], action=image['action'],
                             duration=image['duration']))
    return rows


def maintenance_window(hosts, batch_size):
    """Seconds a rolling update takes in batches of batch_size hosts (in name order), each
    batch as long as its slowest host."""
    times = [host.flash_seconds() for host in hosts if host.state == STATE_OK]
    return sum(max(times[start:start + batch_size] or [0])
               for start in range(0, len(times), max(batch_size, 1)))


def counts_of(hosts):
    images = [image for host in hosts for device in host.devices for image in device['images']]
    return {
        'hosts': len(hosts),
        'hosts_reporting': sum(1 for host in hosts if host.state in (STATE_OK, STATE_NO_DEVICE)),
        'adapters': sum(len(host.devices) for host in hosts),
        'hosts_to_update': sum(1 for host in hosts
                               if fcfw_run.count_upgrades(host.devices) > 0),
        'upgrade': sum(1 for image in images if image['action'] == fcfw_run.ACTION_UPGRADE),
        'rewrite': sum(1 for image in images if image['action'] == fcfw_run.ACTION_REWRITE),
        'downgrade': sum(1 for image in images if image['action'] == fcfw_run.ACTION_DOWNGRADE),
        'hosts_failed': sum(1 for host in hosts if host.state == STATE_FAILED),
        'hosts_unreachable': sum(1 for host in hosts if host.state == STATE_UNREACHABLE),
        'hosts_not_run': sum(1 for host in hosts if host.state == STATE_NOT_RUN),
        'hosts_without_device': sum(1 for host in hosts if host.state == STATE_NO_DEVICE),
        'hosts_with_warnings': sum(1 for host in hosts if host.warnings),
        'warnings': sum(len(host.warnings) for host in hosts),
    }


def _spreadsheet_safe(value):
    """A cell a spreadsheet shows as text: one that would start a formula gets a quote first."""
    if value is None:
        return ''
    text = str(value)
    if text[:1] in ('=', '+', '@', '\t', '\r') or (text[:1] == '-' and not _is_number(text)):
        return "'" + text
    return text


def _is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def write_csv(rows, path):
    with io.open(path, 'w', newline='', encoding='utf-8') as out:
        writer = csv.writer(out)
        writer.writerow(COLUMNS)
        for row in rows:
            writer.writerow([_spreadsheet_safe(row[column]) for column in COLUMNS])


def write_json(rows, counts, hosts, batch_size, path):
    report = {
        'counts': counts,
        'maintenance_window': {'batch_size': batch_size,
                               'seconds': maintenance_window(hosts, batch_size)},
        'hosts': [{'host': host.name, 'status': host.state, 'reason': host.reason,
                   'warnings': host.warnings} for host in hosts],
        'rows': rows,
    }
    with io.open(path, 'w', encoding='utf-8') as out:
        json.dump(report, out, indent=1, sort_keys=True)
        out.write('\n')


def _duration_text(seconds):
    hours, rest = divmod(int(seconds), 3600)
    return '%d h %02d min' % (hours, rest // 60) if hours else '%d min %02d s' % divmod(rest, 60)


def _chart(hosts):
    """Horizontal stacked bars: per adapter model, its images by action."""
    per_model = {}
    for host in hosts:
        for device in host.devices:
            tally = per_model.setdefault(device['product_id'] or device['device_id'],
                                         dict.fromkeys(ACTIONS, 0))
            for image in device['images']:
                if image['action'] in tally:
                    tally[image['action']] += 1
    if not per_model:
        return '<p class="quiet">No adapter found.</p>'
    models = sorted(per_model, key=lambda model: (-sum(per_model[model].values()), model))
    largest = max(sum(tally.values()) for tally in per_model.values()) or 1
    label_width, bar_width, row_height = 430, 420, 24
    height = row_height * len(models) + 30
    parts = ['<svg role="img" width="%d" height="%d" '
             'viewBox="0 0 %d %d"><title>Images per adapter model, by action</title>'
             % (label_width + bar_width + 60, height, label_width + bar_width + 60, height)]
    for index, model in enumerate(models):
        y = index * row_height
        parts.append('<text x="%d" y="%d" class="label" text-anchor="end">%s</text>'
                     % (label_width - 8, y + 16, html.escape(model)))
        x = label_width
        for action in ACTIONS:
            count = per_model[model][action]
            if not count:
                continue
            width = bar_width * count / largest
            parts.append('<rect x="%.1f" y="%d" width="%.1f" height="%d" class="%s">'
                         '<title>%s: %d %s</title></rect>'
                         % (x, y + 3, width, row_height - 6, action, html.escape(model), count,
                            action))
            x += width
        parts.append('<text x="%.1f" y="%d" class="count">%d</text>'
                     % (x + 6, y + 16, sum(per_model[model].values())))
    legend_y = row_height * len(models) + 18
    for index, action in enumerate(ACTIONS):
        parts.append('<rect x="%d" y="%d" width="12" height="12" class="%s"/>'
                     '<text x="%d" y="%d" class="label">%s</text>'
                     % (label_width + index * 110, legend_y - 10, action,
                        label_width + index * 110 + 16, legend_y, action))
    parts.append('</svg>')
    return ''.join(parts)


STYLE = '''
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #1d2330; }
h1 { font-size: 1.5em; margin: 0 0 .2em; } h2 { font-size: 1.15em; margin: 1.4em 0 .5em; }
.quiet { color: #5b6475; }
.counts { display: flex; flex-wrap: wrap; gap: .6em; margin: 1em 0; }
.count-box { border: 1px solid #d5dae3; border-radius: 6px; padding: .5em .9em; min-width: 7em; }
.count-box b { display: block; font-size: 1.6em; }
.count-box.alert { border-color: #c4352b; background: #fdf0ef; }
svg .label, svg .count { font-size: 12px; fill: #1d2330; }
.upgrade { fill: #2d6fd2; } .rewrite { fill: #9aa4b5; } .downgrade { fill: #d08a1e; }
table { border-collapse: collapse; width: 100%; font-size: 13px; }
table.window { width: auto; min-width: 20em; }
th, td { border-bottom: 1px solid #e3e6ec; padding: .3em .5em; text-align: left; vertical-align: top; }
th { background: #f2f4f8; cursor: pointer; user-select: none; position: sticky; top: 0; }
th[aria-sort=ascending]::after { content: " \\25B2"; } th[aria-sort=descending]::after { content: " \\25BC"; }
tr.failed td, tr.unreachable td { background: #fdf0ef; } tr.not-run td { background: #f6f1e4; }
td.warn { color: #a1281f; }
.controls { margin: .5em 0; display: flex; gap: .8em; align-items: center; flex-wrap: wrap; }
@media print { th { position: static; } .controls { display: none; } }
'''

# Sorting by a column and filtering by text and action; the state can be given in the address
# (#sort=COLUMN:asc|desc&filter=TEXT&action=ACTION) so a link opens the table as it was left.
SCRIPT = '''
(function () {
  var table = document.getElementById('rows');
  var body = table.tBodies[0];
  var heads = table.tHead.rows[0].cells;
  var filter = document.getElementById('filter');
  var action = document.getElementById('action');
  var shown = document.getElementById('shown');
  function cellValue(row, index) {
    var cell = row.cells[index];
    return cell.hasAttribute('data-value') ? cell.getAttribute('data-value') : cell.textContent;
  }
  function sortBy(index, order) {
    var numeric = heads[index].hasAttribute('data-numeric');
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = cellValue(a, index), y = cellValue(b, index), r;
      if (numeric) { r = (parseFloat(x) || 0) - (parseFloat(y) || 0); }
      else { r = x.localeCompare(y, undefined, {numeric: true}); }
      return order === 'descending' ? -r : r;
    });
    rows.forEach(function (row) { body.appendChild(row); });
    for (var i = 0; i < heads.length; i++) { heads[i].removeAttribute('aria-sort'); }
    heads[index].setAttribute('aria-sort', order);
  }
  function applyFilter() {
    var words = filter.value.toLowerCase(), wanted = action.value, count = 0;
    Array.prototype.forEach.call(body.rows, function (row) {
      var match = row.textContent.toLowerCase().indexOf(words) >= 0 &&
                  (!wanted || row.getAttribute('data-action') === wanted);
      row.hidden = !match;
      if (match) { count++; }
    });
    shown.textContent = count;
  }
  Array.prototype.forEach.call(heads, function (head, index) {
    head.addEventListener('click', function () {
      sortBy(index, head.getAttribute('aria-sort') === 'ascending' ? 'descending' : 'ascending');
    });
  });
  filter.addEventListener('input', applyFilter);
  action.addEventListener('change', applyFilter);
  var state = {};
  location.hash.replace(/^#/, '').split('&').forEach(function (pair) {
    var at = pair.indexOf('=');
    if (at > 0) { state[pair.slice(0, at)] = decodeURIComponent(pair.slice(at + 1)); }
  });
  if (state.sort) {
    var parts = state.sort.split(':');
    for (var i = 0; i < heads.length; i++) {
      if (heads[i].getAttribute('data-column') === parts[0]) {
        sortBy(i, parts[1] === 'desc' ? 'descending' : 'ascending');
      }
    }
  }
  if (state.filter) { filter.value = state.filter; }
  if (state.action) { action.value = state.action; }
  applyFilter();
})();
'''


def _count_box(label, value, alert=False):
    return ('<div class="count-box%s"><b>%d</b>%s</div>'
            % (' alert' if alert and value else '', value, html.escape(label)))


def write_html(rows, counts, hosts, batch_size, path):
    escape = html.escape
    boxes = ''.join([
        _count_box('hosts', counts['hosts']),
        _count_box('adapters', counts['adapters']),
        _count_box('hosts to update', counts['hosts_to_update']),
        _count_box('images to upgrade', counts['upgrade']),
        _count_box('to rewrite', counts['rewrite']),
        _count_box('to downgrade', counts['downgrade']),
        _count_box('hosts failed', counts['hosts_failed'], alert=True),
        _count_box('hosts unreachable', counts['hosts_unreachable'], alert=True),
        _count_box('hosts not run', counts['hosts_not_run'], alert=True),
        _count_box('hosts with warnings', counts['hosts_with_warnings'], alert=True),
    ])
    window_rows = ''.join(
        '<tr%s><td>%d</td><td>%s</td></tr>'
        % (' class="chosen"' if size == batch_size else '', size,
           _duration_text(maintenance_window(hosts, size)))
        for size in sorted(set(WINDOW_BATCH_SIZES + (batch_size,))))
    lacking = [host for host in hosts
               if host.state in (STATE_FAILED, STATE_UNREACHABLE, STATE_NOT_RUN)]
    lacking_list = ''.join('<li><b>%s</b> (%s): %s</li>' % (escape(host.name), escape(host.state),
                                                           escape(host.reason))
                           for host in lacking)
    heads = ''.join('<th scope="col" data-column="%s"%s>%s</th>'
                    % (column, ' data-numeric=""' if column == 'duration' else '', escape(title))
                    for column, title in zip(COLUMNS, HEADINGS))
    body = []
    for row in rows:
        cells = []
        for column in COLUMNS:
            value = '' if row[column] is None else str(row[column])
            css = ' class="warn"' if column == 'warnings' and value else ''
            cells.append('<td%s>%s</td>' % (css, escape(value)))
        body.append('<tr class="%s" data-action="%s">%s</tr>'
                    % (escape(row['status'].replace(' ', '-')), escape(row['action']),
                       ''.join(cells)))
    options = ''.join('<option value="%s">%s</option>' % (action, action) for action in ACTIONS)
    page = '''<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Fleet firmware report</title>
<style>%(style)s</style></head>
<body>
<h1>Fleet firmware report</h1>
<p class="quiet">Fibre Channel adapters of %(hosts)d hosts, as their fcfw discovery found them.</p>
<div class="counts" id="counts">%(boxes)s</div>
%(lacking)s
<h2>Actions per adapter model</h2>
%(chart)s
<h2>Maintenance window</h2>
<p>A rolling update in batches of <b>%(batch)d</b> hosts takes about <b id="window">%(window)s</b>
of flashing: each batch lasts as long as its slowest host, whose adapter images' durations add up
(reboots not included).</p>
<table class="window"><thead><tr><th>Batch size</th><th>Flashing time</th></tr></thead>
<tbody>%(window_rows)s</tbody></table>
<h2>Every image</h2>
<div class="controls"><label>Filter <input id="filter" type="search" placeholder="host, model, version..."></label>
<label>Action <select id="action"><option value="">any</option>%(options)s</select></label>
<span><span id="shown">%(row_count)d</span> of %(row_count)d rows</span></div>
<table id="rows"><thead><tr>%(heads)s</tr></thead>
<tbody>%(body)s</tbody></table>
<script>%(script)s</script>
</body></html>
''' % {
        'style': STYLE, 'hosts': counts['hosts'], 'boxes': boxes,
        'lacking': ('<h2>Hosts without results</h2><ul id="lacking">%s</ul>' % lacking_list
                    if lacking else ''),
        'chart': _chart(hosts), 'batch': batch_size,
        'window': _duration_text(maintenance_window(hosts, batch_size)),
        'window_rows': window_rows, 'options': options, 'row_count': len(rows),
        'heads': heads, 'body': '\n'.join(body), 'script': SCRIPT,
    }
    with io.open(path, 'w', encoding='utf-8') as out:
        out.write(page)


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog='fleet-report',
        description='Writes fleet.csv, fleet.json and fleet.html from the discovery documents '
                    'of many hosts (HOST.xml, with HOST.log and HOST.failed.json when present).')
    parser.add_argument('folder', help='the folder of the gathered documents')
    parser.add_argument('--output', default='.', help='where the report goes (default: here)')
    parser.add_argument('--expected', help='a file naming every host of the fleet, one a line: '
                                           'those without any file count as unreachable')
    parser.add_argument('--batch-size', type=int, default=10,
                        help='hosts per batch for the maintenance window (default 10)')
    options = parser.parse_args(argv)
    if options.batch_size < 1:
        parser.error('--batch-size must be at least 1')
    expected = []
    if options.expected:
        expected = [line.strip() for line in _read_text(options.expected).splitlines()
                    if line.strip()]
    try:
        hosts = read_fleet(options.folder, expected)
    except OSError as error:
        parser.exit(1, 'fleet-report: %s\n' % error)
    rows = rows_of(hosts)
    counts = counts_of(hosts)
    if not os.path.isdir(options.output):
        os.makedirs(options.output)
    csv_path, json_path, html_path = (os.path.join(options.output, name) for name in OUTPUT_NAMES)
    write_csv(rows, csv_path)
    write_json(rows, counts, hosts, options.batch_size, json_path)
    write_html(rows, counts, hosts, options.batch_size, html_path)
    print('%d hosts, %d adapters, %d images to upgrade; %d failed, %d unreachable, %d not run: %s'
          % (counts['hosts'], counts['adapters'], counts['upgrade'], counts['hosts_failed'],
             counts['hosts_unreachable'], counts['hosts_not_run'], html_path))
    return 0


if __name__ == '__main__':
    sys.exit(main())
