"""Runs Python code in a fresh interpreter of the source tree, bounded by a timeout: a crash or a
hang there fails the test that asked, never the test run."""

import os
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def run_python(code, timeout, args=(), flags=(), input=None, text=True, cwd=None, env=None):
    """The finished ``python [flags] -c code [args]``, its output captured, with ``env`` added to
    this environment; raises ``subprocess.TimeoutExpired`` (killing the process) once ``timeout``
    seconds pass."""
    env = dict(os.environ, **(env or {}))
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(ROOT), env.get("PYTHONPATH")]))
    return subprocess.run(
        [sys.executable, *flags, "-c", code, *map(str, args)],
        input=input,
        capture_output=True,
        text=text,
        timeout=timeout,
        env=env,
        cwd=cwd,
    )
