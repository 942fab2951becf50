# Makes the collection importable as ansible_collections.fcfw.hba (the way Ansible loads it) and
# runs its modules in-process with given arguments.
import atexit
import io
import json
import os
import shutil
import sys
import tempfile

import pytest

COLLECTION = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
_ROOT = tempfile.mkdtemp(prefix='fcfw-collection-path.')
COLLECTIONS_PATH = _ROOT
atexit.register(shutil.rmtree, _ROOT, True)
os.makedirs(os.path.join(_ROOT, 'ansible_collections', 'fcfw'))
os.symlink(COLLECTION, os.path.join(_ROOT, 'ansible_collections', 'fcfw', 'hba'))
sys.path.insert(0, _ROOT)
sys.path.insert(0, os.path.join(COLLECTION, 'tools'))


class ModuleExit(Exception):
    pass


@pytest.fixture
def run_module(monkeypatch):
    """run_module(main, args, check_mode=False, diff=False) runs a module's main() with args and
    returns its result (a dict, 'failed' set when it failed)."""
    from ansible.module_utils import basic
    from ansible.module_utils.common.text.converters import to_bytes

    def run(main, args, check_mode=False, diff=False):
        full = dict(args, _ansible_check_mode=check_mode, _ansible_diff=diff,
                    _ansible_remote_tmp=tempfile.gettempdir(), _ansible_keep_remote_files=False)
        monkeypatch.setattr(basic, '_ANSIBLE_ARGS', to_bytes(json.dumps({'ANSIBLE_MODULE_ARGS': full})))
        out, kept = io.StringIO(), sys.stdout
        sys.stdout = out
        try:
            with pytest.raises(SystemExit):
                main()
        finally:
            sys.stdout = kept
        return json.loads(out.getvalue())
    return run
