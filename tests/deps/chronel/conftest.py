"""Helpers shared by the engine client's tests."""


def engine_probes():
    """The test-only entries into the gateway: a module built beside the engine's and never
    installed with it."""
    from tessan_ts_libs.deps.chronel import _engine_probes

    return _engine_probes
