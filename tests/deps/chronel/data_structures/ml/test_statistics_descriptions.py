"""The engine describes each getter of the mining statistics as what it answers: a count as a
number of series, a share as a share, checked on the statistics of real mined patterns."""

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining import ParvolinFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining import SSMFactory

LEFT = [[(0, "a"), (1, "b")], [(0, "a")], [(2, "b"), (3, "a")]]
RIGHT = [[(0, "b")], [(1, "a"), (2, "b")]]


def _engine_statistics(ctx, multi_series):
    left, right = multi_series(LEFT), multi_series(RIGHT)
    item_sets, sequences = ParvolinFactory.Factory(ctx), SSMFactory.Factory(ctx)
    found = [p.statistics for p in item_sets.frequent(left, 0.3, 1).item_sets]
    found += [p.statistics for p in item_sets.discriminatory(left, right, 0.3, 1, 0.0).item_sets]
    found += [p.statistics for p in sequences.frequent(left, 0.3, 2).sequences]
    found += [p.statistics for p in sequences.discriminatory(left, right, 0.3, 2, 0.0).sequences]
    return [statistics._j_statistics for statistics in found]


def _described(engine_statistics, prefixes):
    kind = type(engine_statistics)
    return [name for name in vars(kind) if any(p in (getattr(kind, name).__doc__ or "") for p in prefixes)]


def test_counts_and_shares_are_described_as_what_they_answer(ctx, multi_series):
    every = _engine_statistics(ctx, multi_series)
    assert {type(s).__name__ for s in every} == {"FrequentStatistics", "DiscriminatoryStatistics"}
    for statistics in every:
        shares = _described(statistics, ["The share of"])
        counts = _described(statistics, ["How many", "The number of"])
        assert shares and counts
        for name in shares:
            answer = getattr(statistics, name)()
            assert type(answer) is float and 0.0 <= answer <= 1.0, (type(statistics).__name__, name, answer)
        for name in counts:
            answer = getattr(statistics, name)()
            assert type(answer) is int and answer >= 0, (type(statistics).__name__, name, answer)
