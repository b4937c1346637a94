"""The settings each engine algorithm receives, derived from a forecaster's keyword arguments.

Most counts may be given as a fraction (below 1) of the training-sample count n;
``plan_model`` turns them into counts and fills in what is not given.
"""

import numbers
from dataclasses import dataclass, field

_ALMOST_ALL = 0.999999  # the default fraction: every sample but a sliver
_SEASON_CAP = 0.5  # a season never spans more than half of the history
_SEASON_FALLBACK = 2
_MAX_SAMPLES = 1000000
_AUTO_MINIMUM = 8
_BATS_FALLBACK = 8
_COUNT_FALLBACK = 2
_ENGINE_DECIDES = -1

_HW_VISITED = (
    "samples_per_season",
    "initial_training_seasons",
    "algorithm_type",
    "compute_seasonality",
    "error_history_length",
    "use_full_error_history",
)
_ARIMA_VISITED = (
    "error_horizon_length",
    "use_full_error_history",
    "force_model",
    "min_training_data",
    "p_min",
    "p_max",
    "d",
    "q_min",
    "q_max",
)
_ARMA_VISITED = ("min_training_data", "p_min", "p_max", "q_min", "q_max")


@dataclass
class ModelPlan:
    """What one engine model is built from.

    ``settings`` identifies and describes the model, ``call`` is what the algorithm
    function ``function`` receives, ``write_back`` the derived entries the forecaster
    keeps for later fits, and ``hw_type`` the Holt-Winters variant (none otherwise).
    """

    function: str
    settings: dict
    call: dict
    write_back: dict = field(default_factory=dict)
    hw_type: str = None


def resolve(value, n):
    """A fraction below 1 of the n training samples as a count; anything else stays as given."""
    if value < 1 and n is not None:
        return int(round(value * n, 14))
    return value


def _is_set(kw, key):
    return kw.get(key) is not None


def _positive_or(value, fallback):
    return fallback if value <= 0 else value


def _season_count(value, n):
    # A fractional season is capped at half the history; nothing left means the fallback.
    if value < 1 and n is not None:
        return _positive_or(resolve(min(value, _SEASON_CAP), n), _SEASON_FALLBACK)
    return value


def _raised_to_fallback(value):
    # Short histories would otherwise give a season of 0 and divide by it.
    return _SEASON_FALLBACK if value < 1 else value


def _hw_sample_count_plan(kw, n):
    m = kw["min_training_data"]
    if m is None or isinstance(m, bool) or not isinstance(m, numbers.Real):
        raise TypeError(f"min_training_data={m!r}: the Holt-Winters sample count needs a number")
    if not m > 0:
        raise ValueError(
            f"min_training_data={m!r} must be positive: a count of training samples, " "or a fraction of them below 1"
        )
    if m < 1 and n is None:
        raise TypeError(
            f"min_training_data={m} is a fraction of the training samples, " "which are not known before fit"
        )
    if m >= 1:
        count = m
    elif m >= 0.99:
        count = n
    else:
        count = int(n * m)
    count = min(count, _MAX_SAMPLES)
    hw_type = kw["algorithm_type"] if _is_set(kw, "algorithm_type") else "additive"
    settings = {
        "algorithm_type": hw_type,
        "number_of_samples": count,
        "min_training_data": m,
        "is_season_length": False,
    }
    call = {"is_season_length": False, "number_of_samples": int(count), "algorithm_type": hw_type}
    return ModelPlan("hws", settings, call, hw_type=hw_type)


def _hw_season_plan(kw, n):
    settings, write_back = {}, {}
    for key in _HW_VISITED:
        if _is_set(kw, key):
            value = kw[key]
            if key in ("samples_per_season", "error_history_length"):
                value = _season_count(value, n)
            settings[key] = value
    if "samples_per_season" not in settings:
        season = _raised_to_fallback(int(n * 0.25)) if n is not None else _SEASON_FALLBACK
        settings["samples_per_season"] = write_back["samples_per_season"] = season
    if "initial_training_seasons" not in settings:
        seasons = (
            _raised_to_fallback(int(n / int(settings["samples_per_season"]))) if n is not None else _SEASON_FALLBACK
        )
        settings["initial_training_seasons"] = write_back["initial_training_seasons"] = seasons
    settings.setdefault("algorithm_type", "additive")
    return ModelPlan("hws", settings, dict(settings), write_back, hw_type=settings["algorithm_type"])


def _arima_like_plan(kw, n, function, visited):
    kw = dict(kw)
    kw.setdefault("min_training_data", _ALMOST_ALL)
    settings = {}
    for key in visited:
        if _is_set(kw, key):
            value = kw[key]
            if key == "min_training_data":
                value = _positive_or(resolve(value, n), _ENGINE_DECIDES)
            elif key == "error_horizon_length":
                value = _positive_or(resolve(value, n), _COUNT_FALLBACK)
            settings[key] = value
    return ModelPlan(function, settings, dict(settings))


def _bats_plan(kw, n):
    kw = dict(kw)
    kw.setdefault("training_sample_size", _ALMOST_ALL)
    settings = {}
    if _is_set(kw, "training_sample_size"):
        settings["training_sample_size"] = resolve(kw["training_sample_size"], n)
    if _is_set(kw, "box_cox_transform"):
        settings["box_cox_transform"] = kw["box_cox_transform"]
    if "training_sample_size" not in settings:
        settings["training_sample_size"] = n if n is not None else _BATS_FALLBACK
    return ModelPlan("bats", settings, dict(settings))


def _auto_plan(kw, n):
    kw = dict(kw)
    kw.setdefault("min_training_data", _ALMOST_ALL)
    settings, write_back = {}, {}
    for key in ("min_training_data", "error_history_length"):
        if _is_set(kw, key):
            settings[key] = _positive_or(resolve(kw[key], n), _COUNT_FALLBACK)
    if "min_training_data" not in settings:
        settings["min_training_data"] = write_back["min_training_data"] = _AUTO_MINIMUM
    elif settings["min_training_data"] < _AUTO_MINIMUM:
        settings["min_training_data"] = _AUTO_MINIMUM
    return ModelPlan("auto", settings, dict(settings), write_back)


def plan_model(kw, n):
    """The plan of the model that the keyword arguments ``kw`` select, for n training samples.

    A missing "algorithm" entry raises ``KeyError``; an unknown name gives none.
    """
    name = kw["algorithm"].lower()
    if name == "hw":
        return _hw_sample_count_plan(kw, n) if "min_training_data" in kw else _hw_season_plan(kw, n)
    if name == "arima":
        return _arima_like_plan(kw, n, "arima", _ARIMA_VISITED)
    if name == "arma":
        return _arima_like_plan(kw, n, "arma", _ARMA_VISITED)
    if name == "bats":
        return _bats_plan(kw, n)
    if name == "autoforecaster":
        return _auto_plan(kw, n)
    return None


def _loosely_equal(value, flag):
    # Value equality on purpose: 0 counts as false and 1 as true.
    return value == flag


def model_id(algorithm_name, params):
    """The short identifier of a model: "st_" and one digit per rule that holds."""
    name = algorithm_name.lower()
    hw_type = params.get("algorithm_type")
    hw_type = hw_type.lower() if isinstance(hw_type, str) else hw_type
    additive = name == "hw" and hw_type == "additive"
    multiplicative = name == "hw" and hw_type == "multiplicative"
    no_seasonality = _loosely_equal(params.get("compute_seasonality"), False)
    full_history = params.get("use_full_error_history")
    counted = _loosely_equal(params.get("is_season_length"), False) and params.get("number_of_samples") is not None
    rules = (
        ("1", additive and no_seasonality and _loosely_equal(full_history, False)),
        ("2", multiplicative and no_seasonality and full_history is None),
        ("6", additive and counted),
        ("7", multiplicative and counted),
        ("3", name == "bats" and _loosely_equal(params.get("box_cox_transform"), False)),
        (
            "4",
            name == "arima"
            and _loosely_equal(full_history, True)
            and _loosely_equal(params.get("force_model"), True)
            and _loosely_equal(params.get("min_training_data"), -1),
        ),
        ("5", name == "autoforecaster"),
    )
    return "st_" + "".join(digit for digit, holds in rules if holds)
