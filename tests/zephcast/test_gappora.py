import importlib.util
import logging
import math
import pickle
import re
import sys

import numpy as np
import pandas as pd
import pytest
from sklearn.base import clone

from tessan_ts_libs.utils.messages.messages import Messages

NAN = np.nan


@pytest.fixture
def gappora():
    from tessan_ts_libs.zephcast import gappora

    return gappora


class RecordingInterpolators:
    """Records which interpolator factory was asked for, and with what."""

    def __init__(self):
        self.calls = []

    def __getattr__(self, name):
        return lambda **kwargs: self.calls.append((name, kwargs)) or (name, kwargs)


def test_the_module_loads_without_the_engine_and_building_then_fails(monkeypatch, caplog):
    # Imported before the engine is hidden, so the module the other tests use keeps the engine.
    import tessan_ts_libs.zephcast.gappora as installed

    monkeypatch.setitem(sys.modules, "tessan_ts_libs.deps.chronel", None)
    spec = importlib.util.spec_from_file_location(installed.__name__, installed.__file__)
    module = importlib.util.module_from_spec(spec)
    with caplog.at_level(logging.WARNING, logger=installed.__name__):
        spec.loader.exec_module(module)
    messages = [record.getMessage() for record in caplog.records if record.levelno == logging.WARNING]
    assert messages[0] == "Exception importing chronel" and "chronel" in messages[1]
    assert not hasattr(module, "chronel") and not hasattr(module, "chronel_interpolators")
    with pytest.raises(NameError):
        module.ZephcastInterpolator()


def test_defaults(gappora):
    imputer = gappora.ZephcastInterpolator()
    assert (
        imputer.interpolator_type,
        imputer.append_tranform,
        imputer.ts_icol_loc,
        imputer.ts_ocol_loc,
        imputer.debug,
        imputer.imputer_fill_type,
        imputer.imputer_fill_value,
        imputer.default_value,
    ) == ("nearest", False, -1, -1, False, "value", 0.0, 0.0)
    assert math.isnan(imputer.missing_val_identifier) and math.isnan(imputer.input_missing_val_identifier)
    assert imputer.all_args == {"interpolator_type": "nearest", "append_transform": False}
    assert imputer._timeseries is None and imputer._timestamps is None and not hasattr(imputer, "model")


@pytest.mark.parametrize(
    "kwargs, fill_type, fill_value",
    [
        pytest.param(
            {"interpolator_type": "fill", "imputer_fill_type": "median", "imputer_fill_value": 3.5},
            "median",
            3.5,
            id="fill",
        ),
        pytest.param(
            {"interpolator_type": "Fill", "imputer_fill_type": "mean", "imputer_fill_value": 1.0},
            "value",
            0.0,
            id="case-sensitive",
        ),
        pytest.param({"interpolator_type": "linear", "imputer_fill_type": "median"}, "value", 0.0, id="not-fill"),
    ],
)
def test_fill_settings(gappora, kwargs, fill_type, fill_value):
    imputer = gappora.ZephcastInterpolator(**kwargs)
    assert (imputer.imputer_fill_type, imputer.imputer_fill_value) == (fill_type, fill_value)
    assert list(imputer.all_args)[-2:] == ["interpolator_type", "append_transform"]


def test_bad_fill_settings(gappora):
    with pytest.raises(AssertionError, match=re.escape(Messages.get_message(message_id="TESSANTSLIBS0062E"))):
        gappora.ZephcastInterpolator("fill", imputer_fill_type="nearest", imputer_fill_value=1.0)
    with pytest.raises(KeyError):
        gappora.ZephcastInterpolator("fill", imputer_fill_type="mean")


@pytest.mark.parametrize("default_value, marker, expected", [(None, NAN, 0.0), (-1, -1, 0.0), (2.5, NAN, 2.5)])
def test_default_value_never_equals_the_marker(gappora, default_value, marker, expected):
    assert (
        gappora.ZephcastInterpolator(default_value=default_value, missing_val_identifier=marker).default_value
        == expected
    )


@pytest.mark.parametrize(
    "kind, call",
    [
        ("Linear", ("linear", {})),
        ("cubic", ("cubic", {"fill_value": 2.0})),
        ("nearest", ("nearest", {})),
        ("next", ("next", {"default_value": 2})),
        ("PREV", ("prev", {"default_value": 2})),
        ("fill", ("fill", {"value": 0.0})),
        ("spline", None),
    ],
)
def test_the_interpolator_is_chosen_by_its_lower_cased_type(gappora, kind, call):
    imputer = gappora.ZephcastInterpolator(default_value=2)
    imputer.chronel_interpolators = RecordingInterpolators()
    assert imputer._getTransform({"interpolator_type": kind}) == call
    assert type(imputer._getTransform({"interpolator_type": "cubic"})[1]["fill_value"]) is float


def test_set_params_changes_the_named_settings_and_keeps_the_rest(gappora):
    imputer = gappora.ZephcastInterpolator("fill", imputer_fill_type="value", imputer_fill_value=1.0)
    assert imputer.set_params(interpolator_type="linear") is imputer
    assert imputer.get_model_params() == {
        "imputer_fill_type": "value",
        "imputer_fill_value": 1.0,
        "interpolator_type": "linear",
        "append_transform": False,
    }
    assert imputer.interpolator_type == "linear"
    np.testing.assert_array_equal(imputer.transform(np.ones((2, 2))), np.ones((2, 2)))


def test_set_params_of_constructor_settings_reach_the_transform_and_get_params(gappora):
    imputer = gappora.ZephcastInterpolator("fill", imputer_fill_type="value", imputer_fill_value=5.0)
    imputer.set_params(ts_icol_loc=0, missing_val_identifier=-1.0, append_tranform=True)
    table = np.array([[10.0, 1.0], [11.0, -1.0], [12.0, 3.0]])
    expected = [[1.0, 1.0], [NAN, 5.0], [3.0, 3.0]]
    np.testing.assert_array_equal(imputer.transform(table), expected)
    params = imputer.get_params()
    assert (params["ts_icol_loc"], params["missing_val_identifier"], params["append_tranform"]) == (0, -1.0, True)
    assert math.isnan(imputer.missing_val_identifier)
    np.testing.assert_array_equal(clone(imputer).transform(table), expected)


def test_clone_and_pickle_keep_the_settings(gappora):
    imputer = gappora.ZephcastInterpolator(
        "fill",
        True,
        [0],
        [1],
        missing_val_identifier=-1.0,
        default_value=3.0,
        imputer_fill_type="mean",
        imputer_fill_value=0.5,
    )
    settings = {k: v for k, v in vars(imputer).items() if k != "missing_val_identifier"}
    for restored in (clone(imputer), pickle.loads(pickle.dumps(imputer))):
        restored_settings = {k: v for k, v in vars(restored).items() if k not in ("missing_val_identifier", "model")}
        assert restored_settings == settings
        assert math.isnan(restored.missing_val_identifier) and getattr(restored, "model", None) is None
    state = imputer.__getstate__()
    assert state["model"] is None and state["_timeseries"] is None and state["chronel_interpolators"] is None
    assert imputer.chronel_interpolators is gappora.chronel_interpolators


_TICKED = np.array([[10.9, 1.0, 4.0], [11.2, 2.0, 5.0], [12.0, 3.0, 6.0]])


@pytest.mark.parametrize(
    "settings, expected",
    [
        pytest.param({}, _TICKED, id="no-timestamps"),
        pytest.param({"ts_icol_loc": [0]}, _TICKED[:, 1:], id="timestamps-dropped"),
        pytest.param({"ts_icol_loc": 0}, _TICKED[:, 1:], id="integer-location"),
        pytest.param({"ts_icol_loc": [0], "ts_ocol_loc": [0]}, _TICKED, id="timestamps-first"),
        pytest.param({"ts_icol_loc": [0], "ts_ocol_loc": [2]}, _TICKED[:, [1, 2, 0]], id="timestamps-last"),
        pytest.param({"ts_ocol_loc": [0]}, np.column_stack([[0, 1, 2], _TICKED]), id="row-numbers"),
        pytest.param(
            {"ts_icol_loc": [0], "append_tranform": True},
            np.column_stack([_TICKED[:, 1:], _TICKED[:, 1:]]),
            id="appended",
        ),
    ],
)
def test_column_layout_of_a_complete_table(gappora, settings, expected):
    imputer = gappora.ZephcastInterpolator("linear", **settings)
    np.testing.assert_array_equal(imputer.transform(_TICKED), expected)


@pytest.mark.parametrize("position", [[3], [-1]])
def test_an_output_position_out_of_range_puts_the_timestamps_first(gappora, position, capsys):
    imputer = gappora.ZephcastInterpolator("linear", ts_icol_loc=[0], ts_ocol_loc=position)
    np.testing.assert_array_equal(imputer.transform(_TICKED), _TICKED)
    assert capsys.readouterr().out == f"Timestamp output location is outside range ts_ocol_loc={position[0]}\n"


@pytest.mark.parametrize("location", [[3], [-2]])
def test_an_input_timestamp_column_out_of_range_is_refused(gappora, location):
    message = Messages.get_message(str(location[0]), message_id="TESSANTS0029E")
    with pytest.raises(AssertionError, match=re.escape(message)):
        gappora.ZephcastInterpolator(ts_icol_loc=location).transform(_TICKED)


def test_none_and_a_lone_timestamp_column(gappora):
    assert gappora.ZephcastInterpolator().transform(None) is None
    with pytest.raises(ValueError, match="no value column"):
        gappora.ZephcastInterpolator(ts_icol_loc=[0]).transform(_TICKED[:, :1])


_GAPPY = pd.DataFrame({"a": [NAN, 2.0, NAN, NAN, 5.0, NAN], "b": [1.0, NAN, 3.0, 4.0, NAN, 6.0]})


@pytest.mark.parametrize(
    "settings, oracle",
    [
        pytest.param({"interpolator_type": "prev", "default_value": -7.0}, lambda f: f.ffill().fillna(-7.0), id="prev"),
        pytest.param({"interpolator_type": "next", "default_value": -7.0}, lambda f: f.bfill().fillna(-7.0), id="next"),
        pytest.param(
            {"interpolator_type": "fill", "imputer_fill_type": "mean", "imputer_fill_value": 0.0},
            lambda f: f.fillna(f.mean()),
            id="fill-mean",
        ),
        pytest.param(
            {"interpolator_type": "fill", "imputer_fill_type": "value", "imputer_fill_value": 9.0},
            lambda f: f.fillna(9.0),
            id="fill-value",
        ),
    ],
)
def test_engine_fills_match_pandas(gappora, settings, oracle):
    filled = gappora.ZephcastInterpolator(**settings).transform(_GAPPY.to_numpy())
    np.testing.assert_allclose(filled, oracle(_GAPPY).to_numpy())


def test_engine_linear_fills_interior_gaps_like_numpy(gappora):
    column = np.array([1.0, NAN, NAN, 4.0, 5.0, NAN, 9.0])
    filled = gappora.ZephcastInterpolator("linear").transform(column.reshape(-1, 1)).ravel()
    known = ~np.isnan(column)
    np.testing.assert_allclose(filled, np.interp(np.arange(7), np.flatnonzero(known), column[known]))


@pytest.mark.parametrize("kind, expected", [("linear", 2.0), ("nearest", 1.0), ("next", 3.0)])
def test_gaps_fill_by_row_position_whatever_the_timestamps(gappora, kind, expected):
    # the gap's row lies at time 9, next to the row at time 10: by time, linear would give 2.8
    # and nearest 3.0; by position it sits halfway, and a tie goes to the earlier row
    table = np.array([[0.0, 1.0], [9.0, NAN], [10.0, 3.0]])
    filled = gappora.ZephcastInterpolator(kind, ts_icol_loc=[0]).transform(table)
    assert filled[1, 0] == expected


@pytest.mark.parametrize(
    "table, expected",
    [
        pytest.param(
            [[1.0, NAN], [NAN, NAN], [3.0, NAN]], [[1.0, NAN], [2.0, NAN], [3.0, NAN]], id="column-without-values"
        ),
        pytest.param([[NAN, 1.0]], [[NAN, 1.0]], id="one-row"),
    ],
)
def test_cells_the_engine_cannot_fill_stay_nan_in_a_float_table(gappora, table, expected):
    filled = gappora.ZephcastInterpolator("linear").transform(np.array(table))
    assert filled.dtype == np.float64
    np.testing.assert_array_equal(filled, expected)


def test_engine_fill_keeps_the_layout_and_the_timestamps(gappora):
    holed = _TICKED.copy()
    holed[1, 2] = NAN
    imputer = gappora.ZephcastInterpolator("prev", True, [0], [0])
    filled, complete = imputer.transform(holed), imputer.transform(_TICKED)
    assert filled.shape == complete.shape == (3, 5)
    np.testing.assert_array_equal(filled[:, 0], _TICKED[:, 0])
    assert filled[1, 4] == 4.0 and np.isnan(filled[1, 2])
