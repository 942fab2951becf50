# A test fleet: each host is an sshd started inside its own simulated machine (sim/run-in-sim),
# on its own loopback port, reached by Ansible over real SSH with a key made for the fleet.
#
# Each host runs in a PID namespace of its own whose first process is run-in-sim, so stopping a
# host ends every process it had, the sessions of persisted SSH connections included. Each fleet
# has its own folder for Ansible's persisted connections: a host laid out again on a port an
# earlier fleet used is never reached through that fleet's connection.

import hashlib
import json
import os
import shutil
import signal
import socket
import subprocess
import time

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', '..'))
COLLECTION = os.path.join(SOURCE, 'ansible')
SIM = os.path.join(SOURCE, 'sim')
SIM_VAR = '/var/lib/fcfw-sim'
REBOOT_COMMAND = SIM_VAR + '/reboot'
BOOT_TIME_COMMAND = 'cat ' + SIM_VAR + '/boot_id'
SSHD = '/usr/sbin/sshd'
PYTHON = '/usr/bin/python3'
PACKAGE_VERSION = '1.0'
START_TIMEOUT = 20
# Hosts Ansible runs side by side.
FORKS = 16

# The vendor tools as scripts/package.sh takes them (the Emulex kit is built into BUILD).
KITS = {
    'emulex': 'sim/packages/emulex/elxflashStandalone-linux-12.8.614.23.zip',
    'qlogic': os.path.join(SIM, 'qlogic-tool', 'zkqlafwupdate'),
    'brocade': os.path.join(SIM, 'brocade-tool', 'bcu_bootupdate'),
}

# sshd inside the simulated machine: /run is a tmpfs of its own there, for sshd's privilege
# separation folder.
SSHD_START = ('mount -t tmpfs fcfw-run /run && mkdir -m 0755 /run/sshd && '
              'exec "$0" -D -e -f "$1"')


def free_ports(count):
    """count loopback ports that nothing listens on now."""
    sockets, ports = [], []
    for _ in range(count):
        sock = socket.socket()
        sock.bind(('127.0.0.1', 0))
        sockets.append(sock)
        ports.append(sock.getsockname()[1])
    for sock in sockets:
        sock.close()
    return ports


def make_packages(build, folder):
    """One package archive per vendor made by scripts/package.sh: {vendor: (path, sha256)}."""
    packages = {}
    os.makedirs(folder, exist_ok=True)
    for vendor, kit in KITS.items():
        kit = kit if os.path.isabs(kit) else os.path.join(build, kit)
        output = subprocess.run(
            [os.path.join(SOURCE, 'scripts', 'package.sh'), '--allow-host-build',
             '--bin', os.path.join(build, 'bin'),
             '--output', folder, '--version', PACKAGE_VERSION, vendor,
             os.path.join(SIM, 'packages', vendor, 'reference.xml'), kit],
            check=True, stdout=subprocess.PIPE, universal_newlines=True).stdout
        archive = output.strip().splitlines()[-1]
        with open(archive, 'rb') as data:
            packages[vendor] = (archive, hashlib.sha256(data.read()).hexdigest())
    return packages


class HostSpec:
    """A host of the fleet: the simulated machine it is laid out from, the vendor whose package
    it gets, and files written over its machine description (paths relative to the machine
    folder, /var/lib/fcfw-sim on the host; flashed/... is what a successful flash lays over it).
    An unreachable host has a port where nothing listens."""

    def __init__(self, name, vendor, machine=None, files=None, unreachable=False):
        self.name = name
        self.vendor = vendor
        self.machine = machine
        self.files = files or {}
        self.unreachable = unreachable


class Host:
    def __init__(self, spec, port, work):
        self.spec = spec
        self.name = spec.name
        self.port = port
        self.work = work
        self.process = None

    def machine_file(self, relative):
        return os.path.join(self.work, 'machine', relative)

    def read_machine_file(self, relative, default=''):
        path = self.machine_file(relative)
        if not os.path.exists(path):
            return default
        with open(path) as data:
            return data.read()

    def log(self):
        path = os.path.join(self.work, 'var', 'qrv', 'Component.log')
        if not os.path.exists(path):
            return ''
        with open(path, 'rb') as data:
            return data.read().decode('utf-8', 'replace')

    def temporary_files(self):
        """What is left in the host's temporary folder and Ansible's remote one."""
        left = []
        for folder in ('tmp', 'remote-tmp'):
            path = os.path.join(self.work, folder)
            if os.path.isdir(path):
                left += [os.path.join(folder, entry) for entry in os.listdir(path)]
        return left


class Fleet:
    def __init__(self, folder, build, specs, ports=None):
        self.folder = folder
        self.build = build
        self.specs = specs
        ports = ports or free_ports(len(specs))
        os.makedirs(folder, exist_ok=True)
        self.hosts = [Host(spec, port, os.path.join(folder, 'hosts', spec.name))
                      for spec, port in zip(specs, ports)]
        self.control_dir = os.path.join(folder, 'ssh-control')
        self.home = os.path.join(folder, 'home')
        self.key = os.path.join(folder, 'client_key')
        self.packages = {}

    def host(self, name):
        return next(host for host in self.hosts if host.name == name)

    def start(self, packages):
        self.packages = packages
        for folder in (self.control_dir, self.home):
            os.makedirs(folder, exist_ok=True)
        if not os.path.exists(self.key):
            subprocess.run(['ssh-keygen', '-q', '-t', 'ed25519', '-N', '', '-f', self.key],
                           check=True)
        for host in self.hosts:
            self._lay_out(host)
        for host in self.hosts:
            if not host.spec.unreachable:
                self._start(host)
        for host in self.hosts:
            if not host.spec.unreachable:
                self._wait_until_listening(host)
        self._write_inventory()

    def _lay_out(self, host):
        shutil.rmtree(host.work, ignore_errors=True)
        for folder in ('package', 'tmp', 'remote-tmp', 'ssh'):
            os.makedirs(os.path.join(host.work, folder))
        if host.spec.unreachable:
            return
        subprocess.run([os.path.join(SIM, 'lay-out-machine'), host.spec.machine, host.work,
                        self.build], check=True)
        for relative, text in host.spec.files.items():
            path = host.machine_file(relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as out:
                out.write(text)
        shutil.copy(os.path.join(SIM, 'reboot'), host.machine_file('reboot'))
        with open(host.machine_file('boot_id'), 'w') as out:
            out.write('first-boot\n')
        host_key = os.path.join(host.work, 'ssh', 'host_key')
        subprocess.run(['ssh-keygen', '-q', '-t', 'ed25519', '-N', '', '-f', host_key], check=True)
        with open(os.path.join(host.work, 'ssh', 'sshd_config'), 'w') as out:
            out.write('\n'.join([
                'Port %d' % host.port,
                'ListenAddress 127.0.0.1',
                'HostKey %s' % host_key,
                'AuthorizedKeysFile %s.pub' % self.key,
                'PermitRootLogin prohibit-password',
                'PasswordAuthentication no',
                'KbdInteractiveAuthentication no',
                'UsePAM no',
                'StrictModes no',
                'PidFile none',
                'MaxStartups 200',
                'MaxSessions 200',
                'LogLevel ERROR',
                'SetEnv TMPDIR=%s' % os.path.join(host.work, 'tmp'),
                'Subsystem sftp internal-sftp',
            ]) + '\n')

    def _start(self, host):
        config = os.path.join(host.work, 'ssh', 'sshd_config')
        host.process = subprocess.Popen(
            ['unshare', '--pid', '--fork', '--kill-child', '--',
             os.path.join(SIM, 'run-in-sim'), host.work, '--', '/bin/sh', '-c', SSHD_START,
             SSHD, config],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _wait_until_listening(self, host):
        deadline = time.time() + START_TIMEOUT
        while time.time() < deadline:
            if host.process.poll() is not None:
                break
            try:
                with socket.create_connection(('127.0.0.1', host.port), timeout=1) as sock:
                    if sock.recv(4).startswith(b'SSH-'):
                        return
            except OSError:
                time.sleep(0.1)
        stderr = os.path.join(host.work, 'stderr')
        said = open(stderr).read() if os.path.exists(stderr) else ''
        raise RuntimeError('sshd of %s did not start on port %d: %s' % (host.name, host.port, said))

    def stop(self):
        for host in self.hosts:
            if host.process and host.process.poll() is None:
                # unshare waits through SIGTERM; its death kills the namespace's first process,
                # and with it every process of the host.
                host.process.send_signal(signal.SIGKILL)
        for host in self.hosts:
            if host.process:
                try:
                    host.process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    host.process.kill()
                    host.process.wait()
                host.process = None

    def _write_inventory(self):
        hosts = {}
        for host in self.hosts:
            archive, sha256 = self.packages[host.spec.vendor]
            hosts[host.name] = {
                'ansible_host': '127.0.0.1',
                'ansible_port': host.port,
                'ansible_user': 'root',
                'ansible_ssh_private_key_file': self.key,
                'ansible_python_interpreter': PYTHON,
                'ansible_remote_tmp': os.path.join(host.work, 'remote-tmp'),
                'fcfw_package_archive': archive,
                'fcfw_package_sha256': sha256,
                'fcfw_reboot_command': REBOOT_COMMAND,
                'fcfw_boot_time_command': BOOT_TIME_COMMAND,
            }
        self.inventory = os.path.join(self.folder, 'inventory.yml')
        with open(self.inventory, 'w') as out:
            json.dump({'fleet': {'hosts': hosts}}, out, indent=1)

    def environment(self, collections_path=None):
        if collections_path is None:
            collections_path = os.path.join(self.folder, 'collections')
            link = os.path.join(collections_path, 'ansible_collections', 'fcfw', 'hba')
            if not os.path.islink(link):
                os.makedirs(os.path.dirname(link), exist_ok=True)
                os.symlink(COLLECTION, link)
        env = dict(os.environ)
        env.update({
            'HOME': self.home,
            'ANSIBLE_HOME': os.path.join(self.home, '.ansible'),
            'ANSIBLE_COLLECTIONS_PATH': collections_path,
            'ANSIBLE_SSH_CONTROL_PATH_DIR': self.control_dir,
            'ANSIBLE_SSH_ARGS': '-o ControlMaster=auto -o ControlPersist=60s '
                                '-o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null '
                                '-o LogLevel=ERROR',
            'ANSIBLE_HOST_KEY_CHECKING': 'False',
            'ANSIBLE_PIPELINING': 'True',
            'ANSIBLE_FORKS': str(FORKS),
            'ANSIBLE_TIMEOUT': '20',
            'ANSIBLE_STDOUT_CALLBACK': 'fleet_results',
            'ANSIBLE_CALLBACK_PLUGINS': os.path.join(os.path.dirname(__file__), 'callback_plugins'),
            'ANSIBLE_RETRY_FILES_ENABLED': 'False',
            'ANSIBLE_LOCAL_TEMP': os.path.join(self.home, 'local-tmp'),
            'ANSIBLE_NOCOLOR': 'True',
        })
        return env

    def playbook(self, playbook, *args, extra_vars=None, collections_path=None, cwd=None):
        """Runs ansible-playbook over the fleet; returns (exit code, json callback output)."""
        command = ['ansible-playbook', '-i', self.inventory, playbook] + list(args)
        if extra_vars:
            command += ['-e', json.dumps(extra_vars)]
        env = self.environment(collections_path)
        env['PWD'] = cwd or self.folder
        done = subprocess.run(command, env=env, cwd=cwd or self.folder, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, universal_newlines=True)
        try:
            output = json.loads(done.stdout)
        except ValueError:
            raise AssertionError('ansible-playbook printed no JSON (exit %d):\n%s\n%s'
                                 % (done.returncode, done.stdout[-3000:], done.stderr[-3000:]))
        return done.returncode, output


def task_results(output, task_name):
    """{host: result} of every task of that name in a json callback output."""
    results = {}
    for play in output['plays']:
        for task in play['tasks']:
            if task['name'] == task_name:
                results.update(task['hosts'])
    return results
