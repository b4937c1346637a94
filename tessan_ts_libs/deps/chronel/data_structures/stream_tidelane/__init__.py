"""Streams of one series."""


def queue(py_queue, granularity=None, start_time=None):
    """A ``Rivolet`` fed from ``py_queue``, a Python queue of ``Observation``s that producer
    threads fill; with a granularity or a start time, under that time reference system."""
    import datetime

    from tessan_ts_libs.deps.chronel.data_structures import utils
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
    from tessan_ts_libs.deps.chronel.data_structures.io.Brindora import Brindora
    from tessan_ts_libs.deps.chronel.data_structures.observations.TRS import TRS
    from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.Rivolet import Rivolet

    tsc = get_or_create()
    factory = tsc._jvm.com.qelmar.dovrane.time_series.streaming.timeseries.Rivolet
    adapter = utils.JavaPullRivoletReader(Brindora(py_queue))
    if granularity is None and start_time is None:
        return Rivolet(tsc, factory.reader(adapter))
    trs = TRS(
        tsc,
        datetime.timedelta(milliseconds=1) if granularity is None else granularity,
        datetime.datetime(1970, 1, 1) if start_time is None else start_time,
    )
    return Rivolet(tsc, factory.reader(adapter, trs._j_trs), trs)
