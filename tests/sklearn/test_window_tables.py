"""Window tables are handed out as new, writeable arrays that share nothing with their input or state."""

import numpy as np
import pytest
from sklearn.impute import SimpleImputer
from sklearn.linear_model import LinearRegression
from sklearn.pipeline import make_pipeline

from tessan_ts_libs.sklearn.fenestrin import SmallDataWindowTargetTransformer, SmallDataWindowTransformer
from tessan_ts_libs.sklearn.moskarel import WindowStandardRowMeanCenterUTS, WindowTransformerMTS

TABLE = np.column_stack([np.arange(12.0), np.arange(12.0) ** 2])


@pytest.mark.parametrize(
    "transformer, cut",
    [
        pytest.param(SmallDataWindowTransformer(3), lambda t, X: t.transform(X), id="windows"),
        pytest.param(SmallDataWindowTransformer(1), lambda t, X: t.transform(X), id="windows-of-one-row"),
        pytest.param(
            SmallDataWindowTransformer(3, cache_last_window_trainset=True),
            lambda t, X: t.transform(X[-2:]),
            id="windows-behind-the-cache",
        ),
        pytest.param(SmallDataWindowTargetTransformer(2), lambda t, X: t.transform(X), id="targets"),
        pytest.param(WindowTransformerMTS(1), lambda t, X: t.transform(X)[0], id="mts-one-lag"),
        pytest.param(WindowTransformerMTS(3), lambda t, X: t.transform(X)[0], id="mts-three-lags"),
        pytest.param(WindowTransformerMTS(3), lambda t, X: t.transform_feature_(X), id="mts-feature-helper"),
        pytest.param(WindowTransformerMTS(3, 2), lambda t, X: t.transform_target_(X), id="mts-target-helper"),
        pytest.param(WindowStandardRowMeanCenterUTS(3), lambda t, X: t.transform_(X[:, :1]), id="uts-helper"),
        pytest.param(
            WindowStandardRowMeanCenterUTS(3, 2), lambda t, X: t.transform_target_(X[:, :1]), id="uts-target-helper"
        ),
    ],
)
def test_window_tables_are_new_writeable_arrays(transformer, cut):
    table = TABLE.copy()
    transformer.fit(table)
    state = [value for value in vars(transformer).values() if isinstance(value, np.ndarray)]
    windows = cut(transformer, table)
    assert windows.flags.writeable
    assert not any(np.shares_memory(windows, array) for array in [table, *state])
    before = windows.copy()
    filled = SimpleImputer(copy=False).fit_transform(windows)  # fills in place
    assert not np.isnan(filled).any()
    np.testing.assert_array_equal(filled[~np.isnan(before)], before[~np.isnan(before)])
    np.testing.assert_array_equal(table, TABLE)


def test_a_pipeline_fills_the_windows_in_place_and_fits():
    pipeline = make_pipeline(SmallDataWindowTransformer(3), SimpleImputer(copy=False), LinearRegression())
    pipeline.fit(TABLE[:-1], TABLE[1:, 0])
    assert pipeline.predict(TABLE[-3:]).shape == (3,)
