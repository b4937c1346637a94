"""The native kernel module is a required part of the package: a broken build fails the tests
that use it instead of skipping them."""

from tests._isolated import ROOT, run_python

# Collects the given test files with the kernel module unimportable, as a broken build leaves it.
_COLLECT_WITHOUT_KERNELS = """
import sys
import pytest
sys.modules["tessan_ts_libs._kernels"] = None
sys.exit(pytest.main(["--collect-only", "-q", "-rs", "-p", "no:cacheprovider", *sys.argv[1:]]))
"""


def test_a_broken_kernel_module_fails_every_test_file_that_uses_it():
    users = sorted(
        str(path.relative_to(ROOT))
        for path in (ROOT / "tests").rglob("test_*.py")
        if "_kernels" in path.read_text() and path.name != "test_kernels_required.py"
    )
    assert users, "no test file uses the kernel module"
    done = run_python(_COLLECT_WITHOUT_KERNELS, 300, args=users, cwd=ROOT)
    report = done.stdout + done.stderr
    assert done.returncode != 0, report
    assert "skipped" not in report.lower(), report
