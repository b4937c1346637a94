import numpy as np
import pytest
from sklearn.experimental import enable_iterative_imputer  # noqa: F401
from sklearn.impute import IterativeImputer, KNNImputer

from tessan_ts_libs.ombrel.imputers.interpolators import LinearImputer, PreMLImputer
from tessan_ts_libs.ombrel.imputers.planifil import FlattenIterativeImputer, FlattenKNNImputer

_T = np.arange(150.0)
_TRUTH = np.column_stack([np.sin(_T / 6), np.cos(_T / 11) + 0.02 * _T])


@pytest.fixture
def holed():
    table = _TRUTH.copy()
    table[np.random.default_rng(8).random(table.shape) < 0.06] = np.nan
    table[40:44, 0] = np.nan
    return table


@pytest.mark.parametrize(
    "imputer, oracle",
    [
        pytest.param(FlattenKNNImputer(), KNNImputer(), id="knn"),
        pytest.param(FlattenIterativeImputer(), IterativeImputer(), id="iterative"),
    ],
)
def test_single_rows_fill_like_the_scikit_learn_imputer(imputer, oracle, holed):
    np.testing.assert_allclose(imputer.fit_transform(holed), oracle.fit_transform(holed), rtol=1e-12)


@pytest.mark.parametrize("cls", [FlattenKNNImputer, FlattenIterativeImputer])
def test_windows_of_rows_fill_a_smooth_series_better_than_single_rows(cls, holed):
    missing = np.isnan(holed)

    def error(imputer):
        return np.abs(imputer.fit_transform(holed)[missing] - _TRUTH[missing]).mean()

    assert error(cls(order=5)) < 0.5 * error(cls())


def test_lag_columns_without_known_values_take_the_base_imputers_fill():
    table = _TRUTH[:6].copy()
    table[:2, 0] = np.nan  # order 5 leaves two windows, both missing step 0 and step 1 of column 0
    base = LinearImputer()
    filled = FlattenKNNImputer(order=5, base_imputer=base).fit_transform(table)
    np.testing.assert_allclose(filled[:2, 0], base.transform(table)[:2, 0])
    np.testing.assert_array_equal(filled[2:], table[2:])


def test_defaults_are_shared_within_a_class_only():
    first, second = FlattenKNNImputer(), FlattenKNNImputer()
    assert first.base_imputer is second.base_imputer and first.model_imputer is second.model_imputer
    other = FlattenIterativeImputer()
    assert other.base_imputer is not first.base_imputer and isinstance(other.base_imputer, PreMLImputer)
    assert isinstance(other.model_imputer, IterativeImputer)
    positional = FlattenKNNImputer(0, -999.0, False, 5)
    assert (positional.time_column, positional.missing_values, positional.enable_fillna, positional.order) == (
        0,
        -999.0,
        False,
        5,
    )


def test_fitting_leaves_the_shared_model_imputer_unfitted(holed):
    imputer = FlattenKNNImputer(order=3).fit(holed)
    assert not hasattr(imputer.model_imputer, "n_features_in_")
    assert imputer.model_imputer_.n_features_in_ == 6


def test_transform_checks_the_fitted_width_and_short_tables(holed):
    imputer = FlattenKNNImputer(order=3).fit(holed)
    with pytest.raises(ValueError, match="fitted on 2"):
        imputer.transform(np.column_stack([holed, holed]))
    short = holed[:2].copy()
    short[0, 0] = np.nan
    with pytest.raises(Exception, match="fewer rows than order"):
        imputer.transform(short)
