import importlib

import pytest

from tests._isolated import run_python

BASE = "tessan_ts_libs.deps.chronel.data_structures"


@pytest.mark.parametrize(
    "alias, canonical",
    [
        ("time_series", "tidelane"),
        ("stream_time_series", "stream_tidelane"),
        ("stream_multi_time_series", "stream_multi_tidelane"),
        ("multi_time_series", "multi_tidelane"),
    ],
)
def test_alias_spellings_are_the_same_module_object(alias, canonical):
    aliased = importlib.import_module(f"{BASE}.{alias}")
    real = importlib.import_module(f"{BASE}.{canonical}")
    assert aliased is real
    assert real.__name__ == real.__spec__.name == f"{BASE}.{canonical}"
    data_structures = importlib.import_module(BASE)
    assert getattr(data_structures, alias) is real


def test_importing_the_package_starts_no_engine_work():
    code = (
        "import sys, tessan_ts_libs.deps.chronel as c; "
        "assert c.forecasters.__name__ == 'tessan_ts_libs.deps.chronel.forecasters'; "
        f"assert '{BASE}.context' not in sys.modules; "
        "assert 'tessan_ts_libs.deps.chronel._engine' not in sys.modules"
    )
    done = run_python(code, 120)
    assert done.returncode == 0, done.stderr
