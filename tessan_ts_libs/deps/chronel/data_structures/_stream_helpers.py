"""What the stream classes share: iteration to the end of the source, the callable rule, the
default join function and the interpolator argument."""

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.java_collections import ListConverter


def until_end(next_item):
    """The items ``next_item()`` returns, one by one, until the source has ended (``EndOfStream``,
    a ``StopIteration``)."""
    while True:
        try:
            item = next_item()
        except StopIteration:
            return
        yield item


def is_callable(obj):
    """Whether ``obj`` has a ``__call__``; a look-up that fails in any way counts as no."""
    try:
        _ = obj.__call__
    except Exception:
        return False
    return True


def default_join(stream):
    """A new join function giving the engine list [left, right]."""

    def join(l, r):  # noqa: E741 - the join's (left, right)
        convert = ListConverter().convert
        return convert([l, r], stream._tsc._gateway._gateway_client)

    return join


def adapt_interpolator(tsc, interpolator):
    """A callable in an ``Interpolator`` adapter; anything else (an engine interpolator, None)
    as it is."""
    return utils.Interpolator(tsc, interpolator) if is_callable(interpolator) else interpolator


def to_filter(tsc, func):
    """A callable in a ``FilterFunction`` adapter; anything else through the engine's
    ``Expressions.toFilterFunction``."""
    if is_callable(func):
        return utils.FilterFunction(tsc, func)
    return tsc._jvm.com.qelmar.dovrane.time_series.transforms.utils.python.Expressions.toFilterFunction(func)
