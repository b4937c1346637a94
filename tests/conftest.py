"""Fixtures shared across test folders."""

from types import SimpleNamespace

import pytest


@pytest.fixture
def engine_interpolators_bound(monkeypatch):
    """The engine interpolator module as it loaded; when the engine's interpolators were not
    importable, a bare stand-in, enough to build engine-backed imputers that are never asked to fill.
    """
    from tessan_ts_libs.zephcast import gappora
    if not hasattr(gappora, "chronel_interpolators"):
        monkeypatch.setattr(gappora, "chronel_interpolators", SimpleNamespace(), raising=False)
    return gappora
