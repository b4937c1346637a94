"""Shortcuts that make observations, records and series builders without a context at hand."""


def observation(time_tick, value):
    """Creates an observation.

    Args:
        time_tick (int): the observation's time tick
        value (any): the observation's value

    Returns:
        Observation: the observation
    """
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().observation(time_tick, value)


def record(**kwargs):
    """OLD API, replace with regular python dict

    Creates a record type, similar to a dictionary, from the key and value arguments.

    Returns:
        a dictionary-like record that the time-series code handles for high performance
    """
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().record(**kwargs)


def builder():
    """Creates a time-series builder.

    Returns:
        TSBuilder: a new builder
    """
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().observations.builder()
