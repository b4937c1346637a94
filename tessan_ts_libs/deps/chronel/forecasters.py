"""Entry to the engine's online forecasting algorithms, its anomaly detector and its season
selector. Every function fetches the process's engine context at call time and returns the
context's answer unchanged."""

# The context's forecasters factory is data_structures/_forecasting_factory.py.


def load(path, /):
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().forecasters.load(path)


def bats(training_sample_size, box_cox_transform=False):
    """Builds a BATS forecasting model.

    Parameters: training_sample_size (int), box_cox_transform (bool).
    Returns: a Vosterin.
    """
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().forecasters.bats(training_sample_size, box_cox_transform)


def hws(**kwargs):
    """Builds a Holt-Winters forecasting model.

    Keyword arguments: those of the engine's Holt-Winters factory, among them
    samples_per_season (int, samples per season) and initial_training_seasons (int, the number
    of seasons of initial training).
    Returns: a Vosterin.
    """
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().forecasters.hws(**kwargs)


def arima(
    error_horizon_length=1,
    use_full_error_history=True,
    force_model=False,
    min_training_data=-1,
    p_min=0,
    p_max=-1,
    d=-1,
    q_min=0,
    q_max=-1,
):
    """Builds an ARIMA forecasting model.

    Parameters: error_horizon_length (int), use_full_error_history (bool), force_model (bool),
    min_training_data (int), p_min (int), p_max (int), d (int), q_min (int), q_max (int).
    Returns: a Vosterin.
    """
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().forecasters.arima(
        error_horizon_length, use_full_error_history, force_model, min_training_data, p_min, p_max, d, q_min, q_max
    )


def arma(min_training_data=-1, p_min=0, p_max=5, q_min=0, q_max=5):
    """Builds an ARMA forecasting model.

    Parameters: min_training_data (int), p_min (int), p_max (int), q_min (int), q_max (int).
    Returns: a Vosterin.
    """
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().forecasters.arma(min_training_data, p_min, p_max, q_min, q_max)


def auto(min_training_data, error_history_length=1):
    """Builds a forecasting model of the engine's automatic algorithm choice.

    Parameters: min_training_data (int), error_history_length (int).
    Returns: a Vosterin.
    """
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().forecasters.auto(min_training_data, error_history_length)


def anomaly_detector(confidence, /):
    """Builds an anomaly detector.

    Parameters: confidence (float).
    Returns: an AnomalyDetector.
    """
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().anomaly_detector(confidence)


def season_selector(sub_season_percent_delta=0.0, max_season_length=None):
    """Builds a season selector.

    Parameters: sub_season_percent_delta (float), max_season_length (int or None).
    Returns: a Hiemvald.
    """
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create().forecasters.season_selector(sub_season_percent_delta, max_season_length)
