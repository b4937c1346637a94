from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.exceptions import EndOfStream, EngineError
from tests.deps.chronel.conftest import engine_probes


def test_gateway_module_loads_and_exports_a_registry_dict():
    assert isinstance(_engine.registry(), dict)
    assert _engine.registry() is not _engine.registry()


def test_the_test_only_entries_live_outside_the_engine_module_and_share_its_types():
    assert not hasattr(_engine, "_probes")
    back = engine_probes().round_trip(_engine.java_list([1, 2.5, "a"]))
    assert isinstance(back, _engine.JavaList) and list(back) == [1, 2.5, "a"]


def test_end_of_stream_ends_a_for_loop_and_is_an_engine_error():
    assert issubclass(EndOfStream, EngineError) and issubclass(EndOfStream, StopIteration)
