import numpy as np
import pytest
from sklearn.base import clone
from sklearn.decomposition import PCA, TruncatedSVD
from sklearn.impute import SimpleImputer
from sklearn.preprocessing import StandardScaler

from tessan_ts_libs.ombrel.imputers.base import DecompositionImputer
from tessan_ts_libs.ombrel.imputers.spectrafil import (
    IncrementalPCAImputer,
    KernelPCAImputer,
    NMFImputer,
    PCAImputer,
    TruncatedSVDImputer,
)

_T = np.arange(200.0)
_WAVE = np.sin(_T / 7)
# Rank one around the column means: every column is an affine image of the same wave.
_TRUTH = np.column_stack([_WAVE, 3 * _WAVE + 2, -_WAVE + 5, 0.5 * _WAVE])


@pytest.fixture
def holed():
    table = _TRUTH.copy()
    table[np.random.default_rng(2).random(table.shape) < 0.05] = np.nan
    return table


def _hidden_error(filled, holed):
    missing = np.isnan(holed)
    return np.abs(filled[missing] - _TRUTH[missing]).max()


@pytest.mark.parametrize(
    "imputer",
    [
        pytest.param(PCAImputer(n_components=1, max_iter=200, tol=1e-9), id="pca"),
        pytest.param(IncrementalPCAImputer(n_components=1, max_iter=200, tol=1e-9), id="incremental-pca"),
        pytest.param(PCAImputer(n_components=2, order=3, max_iter=200, tol=1e-9), id="pca-lags"),
    ],
)
def test_low_rank_tables_are_recovered(imputer, holed):
    filled = imputer.fit_transform(holed)
    known = ~np.isnan(holed)
    np.testing.assert_array_equal(filled[known], holed[known])
    assert _hidden_error(filled, holed) < 0.02
    assert _hidden_error(SimpleImputer().fit_transform(holed), holed) > 1.0  # what the start values miss


def test_truncated_svd_recovers_a_rank_one_table_through_the_origin():
    truth = np.outer(_WAVE, [1.0, 3.0, -1.0, 0.5])
    holed = truth.copy()
    holed[np.random.default_rng(4).random(holed.shape) < 0.05] = np.nan
    filled = TruncatedSVDImputer(n_components=1, max_iter=200, tol=1e-9).fit_transform(holed)
    assert np.abs(filled - truth).max() < 0.02


def test_a_full_rank_decomposition_keeps_the_base_imputers_values(holed):
    # Reconstructing with every component changes nothing, so the start values stay.
    filled = PCAImputer(n_components=4).fit_transform(holed)
    np.testing.assert_allclose(filled, SimpleImputer().fit_transform(holed), atol=1e-9)


def test_scaler_and_kernel_pca_fill_every_cell(holed):
    for imputer in (PCAImputer(n_components=1, scaler=StandardScaler()), KernelPCAImputer(n_components=2, order=2)):
        filled = imputer.fit_transform(holed)
        assert not np.isnan(filled).any()
    filled = PCAImputer(n_components=1, scaler=StandardScaler()).fit_transform(holed)
    assert _hidden_error(filled, holed) < 0.02


def test_kernel_pca_fills_series_far_from_zero_at_their_level():
    """Its inverse map has no offset, so it must see centred data; PCA centres by itself and is the yardstick."""
    t = np.arange(200.0)
    truth = np.column_stack([100 + np.sin(t / 7) + 0.01 * t, 50 + np.cos(t / 11)])
    holed = truth.copy()
    holed[np.random.default_rng(3).random(holed.shape) < 0.05] = np.nan
    missing = np.isnan(holed)

    def gap_error(imputer):
        return np.abs(imputer.fit_transform(holed)[missing] - truth[missing]).mean()

    kernel, pca = gap_error(KernelPCAImputer(n_components=3, order=5)), gap_error(PCAImputer(n_components=3, order=5))
    assert kernel < 2 * pca + 0.05
    assert kernel < gap_error(PCAImputer(n_components=10, order=5)) + 0.5  # no worse than keeping the start values


def test_the_decomposer_is_built_at_fit_from_the_current_parameters(holed):
    imputer = PCAImputer()
    assert imputer.decomposer.n_components is None
    imputer.set_params(n_components=1).fit(holed)
    assert imputer.decomposer_.n_components == 1
    assert clone(imputer).decomposer.n_components == 1


def test_defaults_and_shared_start_imputers():
    first, second = PCAImputer(), PCAImputer()
    assert first.base_imputer is second.base_imputer and first.decomposer is not second.decomposer
    assert PCAImputer().base_imputer is not KernelPCAImputer().base_imputer
    assert isinstance(TruncatedSVDImputer().decomposer, TruncatedSVD)
    assert TruncatedSVDImputer().n_components == 2
    assert KernelPCAImputer(kernel="rbf").decomposer.get_params()["fit_inverse_transform"]
    nmf = NMFImputer().decomposer
    assert (nmf.n_components, nmf.l1_ratio) == (None, 0.2)
    imputer = PCAImputer(0, -999.0, False, 3, None, None, 5, 0.01, 2)
    assert (
        imputer.time_column,
        imputer.missing_values,
        imputer.enable_fillna,
        imputer.order,
        imputer.max_iter,
        imputer.tol,
        imputer.n_components,
    ) == (0, -999.0, False, 3, 5, 0.01, 2)
    with pytest.raises(TypeError):
        PCAImputer(decomposer=PCA())


def test_fitting_one_imputer_leaves_another_with_the_same_default_alone(holed):
    first, second = PCAImputer(n_components=1), PCAImputer(n_components=1)
    first.fit(holed)
    before = first.transform(holed)
    second.fit(holed * 10)
    np.testing.assert_array_equal(first.transform(holed), before)


def test_marker_cells_are_filled_on_a_copy(holed):
    marked = np.where(np.isnan(holed), -1.0, holed)
    before = marked.copy()
    filled = PCAImputer(missing_values=-1.0, n_components=1, max_iter=200, tol=1e-9).fit_transform(marked)
    np.testing.assert_array_equal(marked, before)
    assert _hidden_error(filled, holed) < 0.02


@pytest.mark.parametrize(
    "make, error, message",
    [
        pytest.param(lambda: PCAImputer(max_iter=0), ValueError, "max_iter=0 must be >= 1", id="max-iter"),
        pytest.param(lambda: DecompositionImputer(), ValueError, "decomposer is None", id="no-decomposer"),
        pytest.param(lambda: PCAImputer(order=300), ValueError, "fewer than order=300", id="too-short"),
    ],
)
def test_fit_refuses_settings_it_cannot_work_with(make, error, message, holed):
    with pytest.raises(error, match=message):
        make().fit(holed)


def test_a_column_without_any_known_value_is_refused(holed):
    holed[:, 1] = np.nan
    with pytest.raises(ValueError, match="column 1 holds no known value"):
        PCAImputer().fit(holed)
