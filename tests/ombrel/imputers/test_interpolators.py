import re

import numpy as np
import pandas as pd
import pytest
from scipy.interpolate import Akima1DInterpolator, interp1d
from sklearn.base import clone

from tessan_ts_libs.ombrel.imputers.interpolators import (
    AkimaImputer,
    BaryCentricImputer,
    CubicImputer,
    InterpolateImputer,
    LinearImputer,
    PolynomialImputer,
    QuadraticImputer,
    SplineImputer,
)

_T = np.arange(40, dtype=float)
_SMOOTH = np.column_stack([np.sin(_T / 6.0), 0.05 * _T**2 - _T])
_GAPS = (np.array([3, 4, 5, 17, 30]), np.array([8, 9, 25]))


@pytest.fixture
def holed():
    table = _SMOOTH.copy()
    for column, rows in enumerate(_GAPS):
        table[rows, column] = np.nan
    return table


def _scipy_fill(kind):
    """Column by column through scipy, from the known cells only: an oracle independent of pandas."""

    def fill(table):
        out = table.copy()
        for column in range(table.shape[1]):
            known = ~np.isnan(table[:, column])
            x, y = _T[known], table[known, column]
            curve = Akima1DInterpolator(x, y) if kind == "akima" else interp1d(x, y, kind=kind)
            out[~known, column] = curve(_T[~known])
        return out

    return fill


@pytest.mark.parametrize(
    "imputer, oracle",
    [
        pytest.param(LinearImputer(), _scipy_fill("linear"), id="linear"),
        pytest.param(CubicImputer(), _scipy_fill("cubic"), id="cubic"),
        pytest.param(QuadraticImputer(), _scipy_fill("quadratic"), id="quadratic"),
        pytest.param(AkimaImputer(), _scipy_fill("akima"), id="akima"),
        pytest.param(PolynomialImputer(order=3), _scipy_fill(3), id="polynomial"),
    ],
)
def test_interior_gaps_match_scipy_interpolation(imputer, oracle, holed):
    filled = imputer.transform(holed)
    np.testing.assert_allclose(filled, oracle(holed), rtol=1e-9, atol=1e-9)
    assert np.abs(filled - _SMOOTH).max() < 0.15  # and they are close to the smooth truth


@pytest.mark.parametrize(
    "imputer, method, kwargs",
    [
        pytest.param(SplineImputer(order=3), "spline", {"order": 3}, id="spline"),
        pytest.param(BaryCentricImputer(), "barycentric", {}, id="barycentric"),
        pytest.param(
            InterpolateImputer(method="polynomial", order=2, enable_fillna=True),
            "polynomial",
            {"order": 2},
            id="extra-keyword",
        ),
    ],
)
def test_other_methods_match_pandas_interpolate(imputer, method, kwargs, holed):
    expected = pd.DataFrame(holed).interpolate(method=method, **kwargs).ffill().bfill().to_numpy()
    np.testing.assert_allclose(imputer.transform(holed), expected, rtol=1e-6)


def test_leading_gap_is_filled_backward_only_when_fill_is_on():
    column = np.array([np.nan, np.nan, 2.0, np.nan, 4.0, np.nan])
    np.testing.assert_array_equal(LinearImputer().transform(column).ravel(), [2, 2, 2, 3, 4, 4])
    kept = InterpolateImputer().transform(column).ravel()  # the base class leaves the fill off
    np.testing.assert_array_equal(np.isnan(kept), [True, True, False, False, False, False])
    assert np.isnan(LinearImputer().transform(np.full((3, 1), np.nan))).all()


@pytest.mark.parametrize(
    "make_input",
    [
        pytest.param(lambda: np.array([[1.0, -1.0, 3.0]]).T, id="array"),
        pytest.param(lambda: pd.DataFrame({"a": [1.0, -1.0, 3.0]}), id="frame"),
    ],
)
def test_marker_cells_are_filled_without_touching_the_callers_input(make_input):
    given = make_input()
    before = np.array(given, copy=True)
    np.testing.assert_array_equal(LinearImputer(missing_values=-1).transform(given).ravel(), [1, 2, 3])
    np.testing.assert_array_equal(np.asarray(given), before)


def test_marker_and_nan_both_count_as_missing_and_series_stay_one_dimensional():
    series = pd.Series([1.0, -1.0, 3.0, np.nan, 5.0])
    np.testing.assert_array_equal(LinearImputer(missing_values=-1).transform(series), [1, 2, 3, 4, 5])


def test_complete_tables_and_none_skip_interpolation():
    table = np.array([[1.0, 2.0], [3.0, 4.0]])
    np.testing.assert_array_equal(InterpolateImputer(method="no-such-method").transform(table), table)
    assert LinearImputer().transform(None) is None


@pytest.mark.parametrize(
    "imputer, message",
    [
        pytest.param(
            SplineImputer(order=3),
            "column 1 holds 3 known values; method='spline' with order=3 needs at " "least 4",
            id="spline",
        ),
        pytest.param(CubicImputer(), "column 1 holds 3 known values; method='cubic' needs at least 4", id="cubic"),
        pytest.param(
            QuadraticImputer(), "column 1 holds 2 known values; method='quadratic' needs at least 3", id="quadratic"
        ),
        pytest.param(
            PolynomialImputer(order=5),
            "column 1 holds 3 known values; method='polynomial' with order=5 " "needs at least 6",
            id="polynomial",
        ),
    ],
)
def test_columns_too_short_for_the_method_are_named(imputer, message):
    table = np.column_stack([np.arange(8.0), [1.0, np.nan, 4.0, np.nan, 9.0, np.nan, np.nan, np.nan]])
    if "quadratic" in message:
        table[4, 1] = np.nan
    with pytest.raises(ValueError, match=re.escape(message)):
        imputer.transform(table)
    enough = np.column_stack([np.arange(8.0), 0.5 * np.arange(8.0) ** 2])
    enough[[2, 5], 1] = np.nan
    np.testing.assert_allclose(imputer.transform(enough)[[2, 5], 1], [2.0, 12.5], rtol=1e-6)


def test_order_is_read_when_transforming(holed):
    imputer = SplineImputer(order=3).set_params(order=2)
    expected = pd.DataFrame(holed).interpolate(method="spline", order=2).ffill().bfill().to_numpy()
    np.testing.assert_allclose(imputer.transform(holed), expected, rtol=1e-6)


def test_clone_keeps_extra_keywords_and_set_params_reaches_them(holed):
    imputer = InterpolateImputer(method="polynomial", enable_fillna=True, order=2)
    copy = clone(imputer)
    assert copy.kwargs == {"order": 2}
    np.testing.assert_array_equal(copy.transform(holed), imputer.transform(holed))
    imputer.set_params(order=3)
    assert imputer.kwargs == {"order": 3} and imputer.get_params()["order"] == 3


@pytest.mark.parametrize(
    "cls",
    [CubicImputer, QuadraticImputer, AkimaImputer, LinearImputer, BaryCentricImputer, PolynomialImputer, SplineImputer],
)
def test_fixed_method_classes_take_only_their_own_parameters(cls):
    imputer = cls()
    assert (imputer.enable_fillna, imputer.time_column) == (True, -1)
    with pytest.raises(TypeError):
        cls(method="linear")
