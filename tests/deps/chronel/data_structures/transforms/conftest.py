import numpy as np
import pytest

from tessan_ts_libs.deps.chronel import others
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations import Tollabrin
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale


@pytest.fixture
def ctx():
    return get_or_create()


@pytest.fixture
def series(ctx):
    """series(values) at ticks 0..n-1, or series(values, ticks)."""

    def make(values, ticks=None):
        values = [v.item() if isinstance(v, np.generic) else v for v in values]
        if ticks is None:
            return Kronvale.Factory(ctx).list(values)
        observations = [others.observation(int(t), v) for t, v in zip(ticks, values)]
        return Kronvale.Factory(ctx).from_observations(Tollabrin.Factory(ctx).of(*observations))

    return make


@pytest.fixture
def rng():
    return np.random.default_rng(20261217)
