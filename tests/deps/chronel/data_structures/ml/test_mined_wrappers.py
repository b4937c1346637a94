"""The Python views of item-set sequences, mined sub-sequences and statistics: what they copy
once and what they ask the engine at every read."""

import pytest

from tessan_ts_libs.deps.chronel.data_structures.ml._parts import UnreadStatistics, held
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.Tarnequil import Tarnequil
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Bexmora import Bexmora
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Catenwold import Catenwold
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Crebbolin import Crebbolin


class Recorder:
    """An engine object stand-in that answers from `answers` and logs every call."""

    def __init__(self, **answers):
        self.calls = []
        self._answers = answers

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)

        def call(*args):
            self.calls.append(name)
            answer = self._answers[name]
            return answer() if callable(answer) else answer

        return call


def test_an_item_set_sequence_is_copied_once_with_empty_and_repeated_items(ctx, engine_list):
    containers = ctx._jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.containers
    j_sequence = containers.ItemSetSequence(engine_list([["a", "a"], [], [1, 2.5]]))
    catenwold = Catenwold(j_sequence)
    assert catenwold.sequence == [["a", "a"], [], [1, 2.5]]
    assert catenwold.sequence is catenwold.sequence
    assert [s for s in catenwold] == catenwold.sequence
    assert all(a is b for a, b in zip(catenwold, catenwold.sequence))
    catenwold.sequence.append(["z"])
    assert len(list(catenwold)) == 4 and catenwold._j_itemset_sequence is j_sequence
    assert Catenwold(containers.ItemSetSequence(engine_list([]))).sequence == []


@pytest.mark.parametrize("cls", [Bexmora, Crebbolin])
def test_a_mined_sub_sequence_reads_its_items_and_statistics_once_and_asks_its_id_at_every_read(cls):
    ids = iter([7, 8])
    statistics = Recorder(durationStatistics=Recorder(), originalSize=3, binaryMatchNormFrequency=1, coverage=1 / 3)
    j_sequence = Recorder(itemsets=[["a"], ["b"]])
    j = Recorder(sequence=j_sequence, statistics=statistics, sequenceID=lambda: next(ids), toString="text")
    mined = cls(j)
    assert j.calls == ["sequence", "statistics"] and j_sequence.calls == ["itemsets"]
    assert mined.sequence is mined.sequence and mined.sequence.sequence == [["a"], ["b"]]
    assert mined.sequence._j_itemset_sequence is j_sequence
    assert mined.statistics is mined.statistics and mined.statistics._j_statistics is statistics
    assert (mined.sequence_id, mined.sequence_id) == (7, 8)
    assert str(mined) == "text"
    assert j.calls == ["sequence", "statistics", "sequenceID", "sequenceID", "toString"]
    assert j_sequence.calls == ["itemsets"]
    for name in ("statistics", "sequence"):
        with pytest.raises(AttributeError, match="has no setter"):
            setattr(mined, name, None)


@pytest.mark.parametrize("cls", [Bexmora, Crebbolin])
def test_a_sub_sequence_read_back_asks_its_pattern_for_the_engine_sequence_once_when_matching_needs_it(cls):
    j_sequence = Recorder()
    j = Recorder(sequence=j_sequence)
    mined = held(cls, j, [["a"], ["b"]], UnreadStatistics(None, "a stand-in answer"))
    assert j.calls == [] and mined.sequence.sequence == [["a"], ["b"]]
    assert mined.sequence._j_itemset_sequence is j_sequence and mined.sequence._j_itemset_sequence is j_sequence
    assert j.calls == ["sequence"] and j_sequence.calls == []


def test_item_set_statistics_fetch_durations_once_and_the_rest_at_every_read():
    j = Recorder(durationStatistics=Recorder(), lift=2.0, originalSizeLeft=4, toString="s")
    statistics = Tarnequil(j)
    assert statistics.duration_statistics is statistics.duration_statistics
    assert (statistics.lift, statistics.lift, statistics.original_size_left) == (2.0, 2.0, 4)
    assert str(statistics) == "s"
    assert j.calls == ["durationStatistics", "lift", "lift", "originalSizeLeft", "toString"]
    with pytest.raises(AttributeError):
        statistics.lift = 1.0
