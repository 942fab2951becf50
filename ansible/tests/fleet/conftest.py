# The test fleet's hosts and the fixtures that start them. The build folder with the programs
# and the stand-in HBA library comes from FCFW_BUILD_DIR (default: build/ of this tree).
import os
import re
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tools'))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'plugins', 'module_utils'))
import fleet as fleet_module  # noqa: E402
from fleet import Fleet, HostSpec, SIM  # noqa: E402


def _machine_text(machine, relative):
    with open(os.path.join(SIM, 'machines', machine, relative)) as data:
        return data.read()


def _qlogic_library(current):
    """The QLogic server's library without the adapter whose port cannot be read (it would pair
    with no installed version, and so be an upgrade whatever was flashed)."""
    text = _machine_text('qlogic-server', 'hba/libqlsdm-x86_64.so.conf')
    return re.sub(r'# The second QLE2562.*?(?=adapter qlogic-qle2692-0)', '', text, flags=re.S)


QLOGIC_LIBRARY = 'hba/libqlsdm-x86_64.so.conf'
QLOGIC_QUERY = 'qlogic/query'
QLOGIC_QUERY_UPGRADE = _machine_text('qlogic-server', QLOGIC_QUERY)
QLOGIC_QUERY_CURRENT = QLOGIC_QUERY_UPGRADE.replace('Flash Image Version : 3.40\n',
                                                    'Flash Image Version : 3.43\n')
EMULEX_PORTS = 'emulex/ports'
EMULEX_PORTS_UPGRADE = _machine_text('emulex-server', EMULEX_PORTS)
# What the tool reports once the sample kit has flashed every adapter it has images for: each
# adapter is still there, with the package's versions (the tool's own prefixes kept). By the
# program's comparison nothing is then an upgrade; the rewrites stay, and so does the boot image
# of the LPe11002-E, which the catalogue leaves empty (a downgrade, never flashed without /f).
EMULEX_FLASHED = {
    'LPe12002-M8': ('US2.02A0', 'UU5.12A1'),
    'LPe16002B-M6': ('11.2.254.12', None),
    'LPe11002-E': ('ZS2.82A4', None),
    'LPe32002-M2': ('11.2.254.12', None),
    'LPe31002-M6': ('11.2.254.12', None),
}


def _emulex_flashed(text):
    lines = []
    for line in text.splitlines(True):
        model = re.match(r'HBA=([^,]*),', line)
        if model and model.group(1) in EMULEX_FLASHED:
            firmware, boot = EMULEX_FLASHED[model.group(1)]
            line = re.sub(r'Firmware=[^,]*', 'Firmware=' + firmware, line)
            if boot:
                line = re.sub(r'Boot Code=[^,]*', 'Boot Code=' + boot, line)
        lines.append(line)
    return ''.join(lines)


EMULEX_PORTS_CURRENT = _emulex_flashed(EMULEX_PORTS_UPGRADE)
BROCADE_LIBRARY = 'hba/libbfahba.so.conf'
BROCADE_LIBRARY_UPGRADE = _machine_text('brocade-server', BROCADE_LIBRARY)
BROCADE_LIBRARY_CURRENT = re.sub(r'option_rom_version .*', 'option_rom_version 3.2.6.0',
                                 BROCADE_LIBRARY_UPGRADE)


def emulex(name, current=False):
    if current:
        return HostSpec(name, 'emulex', 'emulex-server', {EMULEX_PORTS: EMULEX_PORTS_CURRENT})
    return HostSpec(name, 'emulex', 'emulex-server',
                    {'flashed/' + EMULEX_PORTS: EMULEX_PORTS_CURRENT})


def qlogic(name, current=False, files=None):
    laid = {QLOGIC_LIBRARY: _qlogic_library(current)}
    if current:
        laid[QLOGIC_QUERY] = QLOGIC_QUERY_CURRENT
    else:
        laid['flashed/' + QLOGIC_QUERY] = QLOGIC_QUERY_CURRENT
    laid.update(files or {})
    return HostSpec(name, 'qlogic', 'qlogic-server', laid)


def brocade(name, current=False):
    if current:
        return HostSpec(name, 'brocade', 'brocade-server',
                        {BROCADE_LIBRARY: BROCADE_LIBRARY_CURRENT})
    return HostSpec(name, 'brocade', 'brocade-server',
                    {'flashed/' + BROCADE_LIBRARY: BROCADE_LIBRARY_CURRENT})


def no_adapter(name):
    return HostSpec(name, 'qlogic', 'qlogic-server', {QLOGIC_LIBRARY: '# no adapter\n'})


def flash_fails(name):
    return qlogic(name, files={'qlogic/flash-exit-code': '5\n'})


def unreachable(name):
    return HostSpec(name, 'qlogic', unreachable=True)


@pytest.fixture(scope='session')
def build_dir():
    build = os.environ.get('FCFW_BUILD_DIR',
                           os.path.join(fleet_module.SOURCE, 'build'))
    if not os.path.exists(os.path.join(build, 'bin', 'fcfw-qlogic')):
        pytest.fail('no programs built in %s (set FCFW_BUILD_DIR)' % build)
    return os.path.abspath(build)


@pytest.fixture(scope='session')
def fleet_root(tmp_path_factory):
    return str(tmp_path_factory.mktemp('fleet'))


@pytest.fixture(scope='session')
def packages(build_dir, fleet_root):
    return fleet_module.make_packages(build_dir, os.path.join(fleet_root, 'packages'))


@pytest.fixture(scope='session')
def ports():
    """The fleets' ports: the fleets of later tests use the same ones again."""
    return fleet_module.free_ports(16)
