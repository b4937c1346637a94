"""The multi-series writer through the real engine: settings, object files and user formats."""

import math

import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.io.MultiScrivelle import MultiScrivelle
from tessan_ts_libs.deps.chronel.data_structures.io.Scribona import Scribona
from tessan_ts_libs.deps.chronel.data_structures.io.Scrivelle import Scrivelle
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EngineError


@pytest.fixture
def multi():
    tsc = get_or_create()
    series = Kronvale.Factory(tsc)
    return tsc.multi_time_series.dict(
        {
            "b": series.list([1.5, math.nan, -math.inf]),
            2: series.list([None, True, 7, "x", [1, "y"], {"k": 0.1}], ts_func=lambda v: 3),
            "a": series.list([]),
        }
    )


def _observations(multi_series, key):
    return [(o.time_tick, o.value) for o in multi_series.get(key).collect()]


class Capture(MultiScrivelle):
    def __init__(self):
        self.calls = []

    def write(self, observations, encode_key_func, encode_value_func, options):
        self.calls.append(
            {encode_key_func(k): [encode_value_func(o.value) for o in c] for k, c in observations.items()}
        )
        self.options = options


def test_an_object_file_reads_back_every_value_kind(tmp_path, multi):
    path = str(tmp_path / "multi.jsonl")
    assert multi.writer().object_file(path) is None
    back = get_or_create().multi_time_series.object_file(path)
    assert back.keys() == multi.keys() == [2, "a", "b"]
    assert _observations(back, "a") == []
    b = _observations(back, "b")
    assert b[0] == (0, 1.5) and math.isnan(b[1][1]) and b[2] == (2, -math.inf)
    values = [v for _, v in _observations(back, 2)]
    assert values[:4] == [None, True, 7, "x"] and type(values[2]) is int
    assert list(values[4]) == [1, "y"] and dict(values[5].items()) == {"k": 0.1}
    with open(path) as f:
        assert f.readline().strip() == '{"format":"tse.multiseries-objects","version":1}'


def test_object_files_refuse_what_they_cannot_hold(tmp_path):
    tsc = get_or_create()
    opaque = tsc.multi_time_series.dict({"k": Kronvale.Factory(tsc).list([object()])})
    with pytest.raises(EngineError, match='key "k", tick 0'):
        opaque.writer().object_file(str(tmp_path / "x"))
    bad = tmp_path / "bad.jsonl"
    bad.write_text('{"format":"tse.multiseries-objects","version":1}\n{"k":1,"t":"x","v":1}\n')
    with pytest.raises(EngineError, match="line 2"):
        tsc.multi_time_series.object_file(str(bad))
    with pytest.raises(EngineError, match="IO"):
        tsc.multi_time_series.object_file(str(tmp_path / "missing"))


def test_settings_persist_until_the_save_and_calls_chain(multi):
    fmt = Capture()
    writer = multi.writer()
    assert writer.encode_key(lambda k: f"<{k}>").encode_value(lambda v: repr(v)) is writer
    assert writer.option("sep", ",").options(b=2, a=1).options() is writer
    writer.option("sep", ";")
    assert writer.save(fmt) is None
    assert list(fmt.options.items()) == [("sep", ";"), ("b", 2), ("a", 1)]
    assert fmt.calls[0]["<b>"] == ["1.5", "nan", "-inf"]
    assert fmt.calls[0]["<2>"][:4] == ["None", "True", "7", "'x'"]
    plain = Capture()
    multi.writer().save(plain)
    assert plain.calls[0]["b"] == ["1.5", "nan", "-inf"] and plain.calls[0]["2"][3] == "x"


def test_encoders_kept_by_a_format_outlive_the_writer(multi):
    class Keeper(MultiScrivelle):
        def write(self, observations, encode_key_func, encode_value_func, options):
            self.encode = encode_value_func

    keeper = Keeper()
    writer = multi.writer().encode_value(lambda v: f"[{v}]")
    writer.save(keeper)
    del writer
    import gc

    gc.collect()
    assert keeper.encode(2.5) == "[2.5]"


def test_errors_inside_encoders_and_formats_reach_the_caller(multi):
    with pytest.raises(ZeroDivisionError):
        multi.writer().encode_value(lambda v: 1 / 0).save(Capture())
    with pytest.raises(EngineError, match="multi_write_format"):
        multi.writer()._j_time_series_writer.save(Capture())
    with pytest.raises(EngineError, match="unary_map"):
        multi.writer()._j_time_series_writer.encodeKey(len)


def test_the_write_format_bases_are_abstract():
    with pytest.raises(TypeError):
        Scrivelle()

    class Lines(Scrivelle):
        def write(self, observations, encode_value_func, options):
            return super().write(observations, encode_value_func, options)

    assert Lines().write(None, str, {}) is None
    assert Scribona(None, None)._j_time_series_writer is None
