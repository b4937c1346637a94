import pytest

from tessan_ts_libs.deps.chronel import others
from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations import Tollabrin
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale


@pytest.fixture
def ctx():
    return get_or_create()


@pytest.fixture
def collection(ctx):
    """A ``Maravell`` of (tick, value) pairs."""

    def make(pairs):
        return Tollabrin.Factory(ctx).of(*(others.observation(t, v) for t, v in pairs))

    return make


@pytest.fixture
def multi_series(ctx, collection):
    """A multi-series with one series per list of (tick, value) pairs."""

    def make(sequences):
        series = {k: Kronvale.Factory(ctx).from_observations(collection(pairs)) for k, pairs in enumerate(sequences)}
        return ctx.multi_time_series.dict(series)

    return make


@pytest.fixture
def engine_list(ctx):
    return lambda values: utils.cast_to_j_if_necessary(values, ctx)
