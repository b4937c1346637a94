from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.exceptions import EndOfStream, EngineError


def test_gateway_module_loads_and_exports_a_registry_dict():
    assert isinstance(_engine.registry(), dict)
    assert _engine.registry() is not _engine.registry()


def test_end_of_stream_ends_a_for_loop_and_is_an_engine_error():
    assert issubclass(EndOfStream, EngineError) and issubclass(EndOfStream, StopIteration)
