# -*- coding: utf-8 -*-
# Running the fcfw programs on a host and reading what they leave: the discovery document, the
# run's own section of the log, and what an exit code means. Standard library only: this runs on
# the managed hosts, and the fleet report reads documents and log sections with it too.

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import os
import shutil
import stat
import tempfile
import time
import xml.etree.ElementTree as ElementTree

LOG_PATH = '/var/qrv/Component.log'
# Every run opens its part of the log with this line.
RUN_SEPARATOR = '-' * 51
VENDORS = ('emulex', 'qlogic', 'brocade')
# The options of every module that runs a program of an unpacked package (their documentation is
# the doc fragment fcfw.hba.package).
PACKAGE_ARGUMENT_SPEC = dict(
    package_dir=dict(type='path', required=True),
    vendor=dict(type='str', choices=list(VENDORS)),
)
PROGRAM_PREFIX = 'fcfw-'
DOCUMENT_ROOT = 'zk_rom_discovery'
DOCUMENT_NAME = 'discovery.xml'

SILENT = '/s'
FORCE = '/f'
DISCOVER = '/d'

EXIT_UPDATED = 1
EXIT_NOTHING_DONE = 3
EXIT_FAILED = 7

ACTION_UPGRADE = 'upgrade'
ACTION_REWRITE = 'rewrite'
ACTION_DOWNGRADE = 'downgrade'

# Lines of a run's log section that a person must see beside the host's results.
ATTENTION_PREFIXES = ('WARNING! :', 'ERROR! :')


class RunFailed(Exception):
    """A run that did not end as the caller needs. message says what happened, in the program's
    own words when it gave any; exit_code is None when the program did not run."""

    def __init__(self, message, exit_code=None, log=''):
        super(RunFailed, self).__init__(message)
        self.message = message
        self.exit_code = exit_code
        self.log = log


class DocumentError(ValueError):
    """A discovery document that cannot be read."""


def exit_meaning(code):
    """What an exit code of the programs means, in a few words."""
    if code == EXIT_UPDATED:
        return 'updated, reboot needed'
    if code == EXIT_NOTHING_DONE:
        return 'nothing done'
    if code == EXIT_FAILED:
        return 'failure'
    if code is not None and code < 0:
        return 'ended by signal %d' % -code
    if code in (126, 127):
        return 'the flash tool could not be run'
    return "the flash tool's own exit code"


def program_name(vendor):
    return PROGRAM_PREFIX + vendor


def find_program(package_dir, vendor=None):
    """The executable to run in package_dir: fcfw-VENDOR when vendor is given, else the one
    fcfw-VENDOR executable the folder holds. Returns its path; raises RunFailed saying what is
    wrong (no folder, no such executable, none or several candidates)."""
    if not os.path.isdir(package_dir):
        raise RunFailed('The package folder %s does not exist.' % package_dir)
    if vendor:
        path = os.path.join(package_dir, program_name(vendor))
        if not _is_executable_file(path):
            raise RunFailed('The package folder %s holds no executable %s.'
                            % (package_dir, program_name(vendor)))
        return path
    candidates = sorted(
        name for name in os.listdir(package_dir)
        if name in [program_name(v) for v in VENDORS]
        and _is_executable_file(os.path.join(package_dir, name)))
    if len(candidates) != 1:
        found = ', '.join(candidates) if candidates else 'none'
        raise RunFailed('Cannot tell which program to run in %s: set vendor (fcfw executables '
                        'found: %s).' % (package_dir, found))
    return os.path.join(package_dir, candidates[0])


def _is_executable_file(path):
    try:
        mode = os.stat(path).st_mode
    except OSError:
        return False
    return stat.S_ISREG(mode) and os.access(path, os.X_OK)


def run_section(log_text):
    """The first run's section of a piece of the log: from its line of hyphens up to the next
    one (the next run's) or the end. Empty when the text holds no such line."""
    lines = log_text.splitlines(True)
    start = None
    for index, line in enumerate(lines):
        if line.rstrip('\r\n') == RUN_SEPARATOR:
            if start is None:
                start = index
            else:
                return ''.join(lines[start:index])
    return '' if start is None else ''.join(lines[start:])


def last_run_section(log_text):
    """The last run's section of a whole log (or of a piece of one)."""
    lines = log_text.splitlines(True)
    for index in range(len(lines) - 1, -1, -1):
        if lines[index].rstrip('\r\n') == RUN_SEPARATOR:
            return ''.join(lines[index:])
    return ''


def attention_lines(section):
    """The warning and error lines of a run's log section, in order, without line ends."""
    return [line.strip() for line in section.splitlines()
            if line.lstrip().startswith(ATTENTION_PREFIXES)]


def log_size(path=None):
    try:
        return os.path.getsize(path or LOG_PATH)
    except OSError:
        return 0


def read_log_from(offset, path=None):
    """The log from byte offset on, as text; the whole log when it is now shorter than offset
    (it was rotated meanwhile); empty when it cannot be read."""
    try:
        with open(path or LOG_PATH, 'rb') as log:
            log.seek(0, os.SEEK_END)
            if log.tell() < offset:
                offset = 0
            log.seek(offset)
            data = log.read()
    except (IOError, OSError):
        return ''
    return data.decode('utf-8', 'replace')


def _value(element, name):
    child = element.find(name)
    if child is None:
        return ''
    return child.get('value', '')


def _duration(text):
    try:
        return int(text.strip())
    except ValueError:
        return None


def parse_document(data):
    """Reads a discovery document (bytes or text). Returns {'document_type', 'devices'}: each
    device {'device_id', 'product_id', 'images'}, each image {'type', 'package_version',
    'installed_version', 'action', 'duration'} (duration in seconds, None when not a number).
    Raises DocumentError when the text is not a discovery document."""
    if not data or not data.strip():
        raise DocumentError('the discovery document is empty')
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError as error:
        raise DocumentError('the discovery document does not parse: %s' % error)
    if root.tag != DOCUMENT_ROOT:
        raise DocumentError('the discovery document has the root element <%s>, not <%s>'
                            % (root.tag, DOCUMENT_ROOT))
    devices = []
    container = root.find('devices')
    for device in ([] if container is None else container.findall('device')):
        images = []
        for item in device.findall('fw_item'):
            images.append({
                'type': _value(item, 'type'),
                'package_version': _value(item, 'version'),
                'installed_version': _value(item, 'active_version'),
                'action': _value(item, 'action'),
                'duration': _duration(_value(item, 'duration')),
            })
        devices.append({
            'device_id': _value(device, 'device_id'),
            'product_id': _value(device, 'product_id'),
            'images': images,
        })
    return {'document_type': _value(root, 'type'), 'devices': devices}


def count_upgrades(devices):
    return sum(1 for device in devices for image in device['images']
               if image['action'] == ACTION_UPGRADE)


def image_lines(devices, version_key):
    """One line per image, naming the device and the image type with one of its versions: the
    text a diff of before (installed_version) and after (package_version) compares."""
    lines = []
    for device in devices:
        for image in device['images']:
            lines.append('%s %s %s: %s\n' % (device['device_id'], device['product_id'],
                                             image['type'], image[version_key]))
    return ''.join(lines)


class ProgramRun:
    """The outcome of one run of a program: its exit code, its log section and how long it
    took."""

    def __init__(self, exit_code, log, seconds):
        self.exit_code = exit_code
        self.log = log
        self.seconds = seconds


def run_program(run_command, program, args, package_dir, log_path=None):
    """Runs program with args in package_dir through run_command (AnsibleModule.run_command:
    an argument list, never a shell) and returns a ProgramRun. log_path defaults to LOG_PATH."""
    offset = log_size(log_path)
    started = time.time()
    code, _, _ = run_command([program] + list(args), cwd=package_dir)
    seconds = time.time() - started
    return ProgramRun(code, run_section(read_log_from(offset, log_path)), seconds)


def failure_message(program, args, run):
    # The document's temporary path says nothing to a reader: its name does.
    shown = list(args)
    if DISCOVER in shown[:-1]:
        at = shown.index(DISCOVER) + 1
        shown[at] = os.path.basename(shown[at])
    words = ' '.join([os.path.basename(program)] + shown)
    text = '%s ended with exit code %s (%s).' % (words, run.exit_code, exit_meaning(run.exit_code))
    if run.log.strip():
        text += ' Its log says:\n' + run.log
    else:
        text += ' It left nothing in %s.' % LOG_PATH
    return text


def discover(run_command, program, package_dir, log_path=None):
    """Runs a discovery (/s /d) into a temporary folder that is removed afterwards, whatever
    happened. Returns (ProgramRun, parsed document, document text). Raises RunFailed when the
    run did not end with 3 and a readable document."""
    folder = tempfile.mkdtemp(prefix='fcfw-discovery.')
    try:
        path = os.path.join(folder, DOCUMENT_NAME)
        args = [SILENT, DISCOVER, path]
        run = run_program(run_command, program, args, package_dir, log_path)
        if run.exit_code != EXIT_NOTHING_DONE:
            raise RunFailed(failure_message(program, args, run), run.exit_code, run.log)
        try:
            with open(path, 'rb') as document:
                data = document.read()
        except (IOError, OSError):
            raise RunFailed('%s ended with 3 but wrote no discovery document.'
                            % os.path.basename(program), run.exit_code, run.log)
        try:
            parsed = parse_document(data)
        except DocumentError as error:
            raise RunFailed('%s: %s.' % (os.path.basename(program), error),
                            run.exit_code, run.log)
        return run, parsed, data.decode('utf-8', 'replace')
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def update(run_command, program, package_dir, force, log_path=None):
    """Runs an update (/s, with /f when force). Returns the ProgramRun when it ended with 1 or
    3; raises RunFailed for every other exit code."""
    args = [SILENT] + ([FORCE] if force else [])
    run = run_program(run_command, program, args, package_dir, log_path)
    if run.exit_code not in (EXIT_UPDATED, EXIT_NOTHING_DONE):
        raise RunFailed(failure_message(program, args, run), run.exit_code, run.log)
    return run
