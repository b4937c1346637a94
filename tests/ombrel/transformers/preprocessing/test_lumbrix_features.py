import inspect
import json
import multiprocessing
import pathlib
import re

import numpy as np
import pandas as pd
import pytest
from numpy.lib.stride_tricks import sliding_window_view

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions, tabrino
from tessan_ts_libs.ombrel.transformers.preprocessing import _feature_batch, lumbrix
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import (
    AdvancedSummaryStatistics,
    FFTFeatures,
    HigherOrderStatistics,
    SummaryStatistics,
    TimeSeriesFeatureUnion,
    TimeTensorTransformer,
    WaveletFeatures,
    customTimeSeriesFeatures,
)
from tessan_ts_libs.utils.messages.messages import Messages
from tests._isolated import run_python
from tests.ombrel.transformers.preprocessing._feature_families import FEATURE_FAMILIES


def _message(message_id, *values):
    return re.escape(Messages.get_message(*values, message_id=message_id))


@pytest.fixture
def per_window_only(monkeypatch):
    """Leaves all the work to the per-window path."""
    monkeypatch.setattr(_feature_batch, "_kernels", None)


@pytest.fixture
def series():
    rng = np.random.default_rng(7)
    return np.column_stack(
        [rng.normal(size=40).cumsum(), rng.normal(size=40) * 50 + 3, np.round(rng.normal(size=40), 1)]
    )


def _extract(df, func_list=None, pd_func_list=None):
    return TimeTensorTransformer([0], [0])._apply_transformer_func(df, func_list, pd_func_list)


class TestPerWindowExtraction:
    def test_columns_run_column_by_column_features_then_aggregations(self):
        df = pd.DataFrame({0: [1.0, 2, 4, 3], 1: [5.0, 5, 6, 9]})
        row = _extract(df, ["trend_slop"], ["mean", "max"])
        assert list(row.columns) == ["c0_trend_slop", "c0_mean", "c0_max", "c1_trend_slop", "c1_mean", "c1_max"]
        assert list(row.index) == [0]
        np.testing.assert_allclose(
            row.to_numpy()[0],
            [functions.trend_slop(df[0].to_numpy()), 2.5, 4, functions.trend_slop(df[1].to_numpy()), 6.25, 9],
        )

    def test_array_results_expand_by_position_with_the_label_prefix(self):
        df = pd.DataFrame(np.arange(15.0).reshape(5, 3) ** 2)
        row = _extract(df[[2]], ["fft_coefficient_real"])
        assert list(row.columns) == [f"c2_fft_coefficient_real_{i}" for i in range(3)]
        np.testing.assert_allclose(row.to_numpy()[0], np.fft.rfft(df[2].to_numpy()).real)
        labelled = pd.DataFrame({"temp": [1.0, 2, 3, 4]})
        assert list(_extract(labelled, None, ["sum"])) == ["ctemp_sum"]

    def test_tuple_results_expand_like_lists(self):
        df = pd.DataFrame({0: [1.0, 2, 4, 3, 7]})
        row = _extract(df, ["mle_gaussian", "mle_uniform"])
        assert list(row.columns) == ["c0_mle_gaussian_0", "c0_mle_gaussian_1", "c0_mle_uniform_0", "c0_mle_uniform_1"]
        x = df[0].to_numpy()
        np.testing.assert_allclose(row.to_numpy()[0], [x.mean(), x.std(), 1, 6])

    @pytest.mark.parametrize(
        "func_list, pd_func_list, columns",
        [
            (None, None, None),
            ([], ["mean"], ["c0_mean"]),
            (None, ["sum", "var", "sum"], ["c0_sum", "c0_var", "c0_sum"]),
        ],
    )
    def test_list_edge_cases(self, func_list, pd_func_list, columns):
        row = _extract(pd.DataFrame({0: [1.0, 2, 4, 3]}), func_list, pd_func_list)
        assert (row is None) if columns is None else list(row.columns) == columns

    @pytest.mark.parametrize(
        "func_list, pd_func_list, error",
        [
            (["var"], None, KeyError),
            (["mean"], None, TypeError),
            (None, [np.mean], TypeError),
            (None, ["mean", "no_such_aggregation"], AttributeError),
            (None, [], ValueError),
            (["no_such_feature"], [], KeyError),  # the column's features come before its aggregations
        ],
    )
    def test_bad_names_raise(self, func_list, pd_func_list, error):
        with pytest.raises(error):
            _extract(pd.DataFrame({0: [1.0, 2, 4, 3]}), func_list, pd_func_list)

    @pytest.mark.parametrize("func_list, pd_func_list", [(["trend_slop"], ["mean"]), (None, [])])
    def test_frame_without_columns_gives_none(self, func_list, pd_func_list):
        assert _extract(pd.DataFrame(index=range(4)), func_list, pd_func_list) is None


def test_summary_statistics_documented_example():
    X = np.arange(1.0, 7.0).reshape(-1, 1)
    table, targets = SummaryStatistics([0], [0], 4, 1, n_jobs=1).fit(X).transform(X)
    s = np.sqrt(5 / 3)
    np.testing.assert_allclose(table, [[2.5, 4, 1, 2.5, 10, s, 5 / 3], [3.5, 5, 2, 3.5, 14, s, 5 / 3]], rtol=1e-14)
    np.testing.assert_array_equal(targets, [[5], [6]])


def test_summary_statistics_match_pandas_rolling(series):
    lookback = 6
    t = SummaryStatistics([2, 0], [1], lookback, 1, n_jobs=1).fit(series)
    table, _ = t.transform(series)
    n = table.shape[0]
    expected = []
    for column in (2, 0):
        rolled = pd.Series(series[:, column]).rolling(lookback).agg(lumbrix.PD_FUNC_LIST_SS)
        expected.append(rolled.to_numpy()[lookback - 1 : lookback - 1 + n])
    np.testing.assert_allclose(table, np.hstack(expected), rtol=1e-9, atol=1e-12)
    assert t._output_data_dim == (None, 14)


def test_registry_features_match_direct_calls(series):
    lookback = 8
    t = TimeSeriesFeatureUnion([1, 0], [0], lookback, 2, n_jobs=1).fit(series)
    table, _ = t.transform(series)
    windows = sliding_window_view(series[:, [1, 0]], lookback, axis=0)[: table.shape[0]].copy()
    for k in (0, 7, table.shape[0] - 1):
        row = []
        for column in windows[k]:
            for name in lumbrix.FUNC_LIST_UNION:
                row.extend(np.atleast_1d(lumbrix.mapper(name)(column)))
            s = pd.Series(column)
            row.extend(getattr(s, name)() for name in lumbrix.PD_FUNC_LIST_UNION)
        scale = np.maximum(np.abs(row), 1.0)
        np.testing.assert_allclose(table[k], row, rtol=1e-12, atol=1e-12 * scale.max())
    block = 13 + 48 + 5 + 3
    pandas_block = table[0, block : block + 10]
    assert pandas_block[4] == pandas_block[7]


@pytest.mark.parametrize(
    "cls, lookback, width",
    [
        (FFTFeatures, 6, 4),
        (WaveletFeatures, 4, 36),
        (WaveletFeatures, 9, 48),
        (SummaryStatistics, 5, 7),
        (AdvancedSummaryStatistics, 5, 13),
        (HigherOrderStatistics, 5, 6),
        (TimeSeriesFeatureUnion, 8, 13 + 48 + 5 + 3 + 10),
    ],
)
def test_row_widths(series, cls, lookback, width):
    t = cls([0, 2], [0], lookback, 1, n_jobs=1).fit(series)
    table, targets = t.transform(series)
    assert table.shape == (40 - lookback, 2 * width)
    assert t._output_data_dim == (None, 2 * width)


@pytest.mark.parametrize(
    "targets, horizon, expected_width",
    [
        ([0, 2], 1, 2),
        ([1], 3, 3),
        ([0, 2], 2, 4),
        ([1], 1, 1),
    ],
)
def test_targets_are_laid_out_one_row_per_window(series, targets, horizon, expected_width):
    t = HigherOrderStatistics([0], targets, 5, horizon, n_jobs=1).fit(series)
    _, got = t.transform(series, y=np.zeros(3))
    n = 40 - 5 - horizon + 1
    expected = np.array([series[k + 5 : k + 5 + horizon][:, targets].ravel() for k in range(n)])
    np.testing.assert_array_equal(got, expected)
    assert got.shape == (n, expected_width)


@pytest.mark.parametrize(
    "lookback, horizon, message",
    [
        (1, 1, _message("TESSANTSLIBS0030E", "3")),
        (3, 1, _message("TESSANTSLIBS0030E", "3")),
        (4, 0, _message("TESSANTSLIBS0031E", "0")),
        (4, -2, _message("TESSANTSLIBS0031E", "0")),
        (3, 0, _message("TESSANTSLIBS0030E", "3")),
    ],
)
@pytest.mark.parametrize("cls", [SummaryStatistics, TimeSeriesFeatureUnion])
def test_window_settings_are_checked_first(series, cls, lookback, horizon, message):
    t = cls([0], [0], lookback, horizon, n_jobs=1)
    with pytest.raises(Exception, match=message):
        t.transform(series)  # before the fitted check


@pytest.mark.parametrize(
    "func_list, pd_func_list, message",
    [
        pytest.param(
            "mean_change", None, "func_list='mean_change' must be a list of names, not one text", id="function-name"
        ),
        pytest.param(None, "mean", "pd_func_list='mean' must be a list of names, not one text", id="aggregation"),
    ],
)
def test_a_single_feature_name_is_refused_as_a_list(series, func_list, pd_func_list, message):
    t = customTimeSeriesFeatures([0], [0], func_list, pd_func_list, lookback_win=4, n_jobs=1).fit(series)
    with pytest.raises(TypeError, match=re.escape(message)):
        t.transform(series)


@pytest.mark.parametrize("cls", FEATURE_FAMILIES + [customTimeSeriesFeatures])
def test_worker_count(cls):
    extra = [None, ["mean"]] if cls is customTimeSeriesFeatures else []
    default = inspect.signature(cls).parameters["n_jobs"].default
    assert default == multiprocessing.cpu_count() - 1
    assert cls([0], [0], *extra).n_jobs == max(1, default)
    for given, stored in [(0, 1), (-1, 1), (-8, 1), (3, 3)]:
        assert cls([0], [0], *extra, n_jobs=given).n_jobs == stored


_LOAD_ON_A_MACHINE = """
import json, multiprocessing, sys
import joblib, pandas, sklearn.utils
import tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.tabrino
import tessan_ts_libs.utils.messages.messages
asked = []
multiprocessing.cpu_count = lambda: asked.append(1) or int(sys.argv[1])
from tessan_ts_libs.ombrel.transformers.preprocessing import lumbrix as m
made = [cls([0], [0]) for cls in (m.WaveletFeatures, m.FFTFeatures, m.SummaryStatistics,
        m.AdvancedSummaryStatistics, m.HigherOrderStatistics, m.TimeSeriesFeatureUnion)]
made += [m.customTimeSeriesFeatures([0], [0], None, None), m.RandomTimeSeriesFeatures([0], [0])]
print(json.dumps([len(asked), sorted({t.n_jobs for t in made})]))
"""


@pytest.mark.parametrize("processors, n_jobs", [(8, 7), (1, 1)])
def test_worker_count_default_is_asked_once_per_constructor_at_load(processors, n_jobs):
    root = pathlib.Path(lumbrix.__file__).parents[4]
    done = run_python(_LOAD_ON_A_MACHINE, 120, args=(processors,), cwd=root)
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout) == [8, [n_jobs]]


def test_module_lists_are_read_at_every_transform(series, monkeypatch):
    t = FFTFeatures([0], [0], 6, 1, n_jobs=1).fit(series)
    monkeypatch.setattr(lumbrix, "FUNC_LIST_FFT", ["fft_coefficient_real", "abs_energy"])
    assert t.transform(series)[0].shape[1] == 5


def test_module_loads_the_names_its_transformers_use():
    import joblib
    import sklearn.utils
    import sklearn.utils.validation

    from tessan_ts_libs.ombrel.transformers.feature_engineering import base

    expected = dict(
        DataTransformer=base.DataTransformer,
        TargetTransformer=base.TargetTransformer,
        mapper=tabrino.mapper,
        check_array=sklearn.utils.validation.check_array,
        check_is_fitted=sklearn.utils.validation.check_is_fitted,
        np=np,
        pd=pd,
        cpu_count=multiprocessing.cpu_count,
        Parallel=joblib.Parallel,
        delayed=joblib.delayed,
        check_random_state=sklearn.utils.check_random_state,
        Messages=Messages,
    )
    for name, value in expected.items():
        assert getattr(lumbrix, name) == value, name
    assert not hasattr(lumbrix, "get_random_featureset")  # imported by the first draw only


_OWN = ("__init__", "transform")


@pytest.mark.parametrize(
    "name, bases, operations",
    [
        (
            "TimeTensorTransformer",
            ("DataTransformer",),
            (
                "__init__",
                "_check_meta_data",
                "_check_window_params",
                "_apply_custom_transformer_func",
                "_apply_transformer_func",
                "fit",
                "transform",
            ),
        ),
        ("Flatten", ("TimeTensorTransformer",), _OWN),
        ("WaveletFeatures", ("TimeTensorTransformer",), _OWN),
        ("FFTFeatures", ("TimeTensorTransformer",), _OWN),
        ("SummaryStatistics", ("TimeTensorTransformer",), _OWN),
        ("AdvancedSummaryStatistics", ("TimeTensorTransformer",), _OWN),
        ("HigherOrderStatistics", ("TimeTensorTransformer",), _OWN),
        ("TimeSeriesFeatureUnion", ("TimeTensorTransformer",), _OWN),
        ("customTimeSeriesFeatures", ("TimeTensorTransformer",), _OWN),
        ("RandomTimeTensorTransformer", ("TimeTensorTransformer",), ("__init__", "predict_transform", "transform")),
        (
            "RandomTimeSeriesFeatures",
            ("RandomTimeTensorTransformer",),
            ("__init__", "_init_features_bundle", "fit", "_transform", "transform", "predict_transform"),
        ),
        ("NormalizedFlatten", ("TimeTensorTransformer", "TargetTransformer"), _OWN + ("inverse_transform",)),
        ("DifferenceFlatten", ("TimeTensorTransformer", "TargetTransformer"), _OWN + ("inverse_transform",)),
        ("DifferenceNormalizedFlatten", ("DifferenceFlatten",), _OWN + ("inverse_transform",)),
        ("LocalizedFlatten", ("TimeTensorTransformer", "TargetTransformer"), _OWN + ("inverse_transform",)),
    ],
)
def test_class_catalogue(name, bases, operations):
    cls = getattr(lumbrix, name)
    assert tuple(base.__name__ for base in cls.__bases__) == bases
    assert [op for op in operations if op in vars(cls)] == list(operations)


_ASS = [
    "rate_of_change",
    "sum_of_change",
    "absoluate_sum_of_change",
    "trend_slop",
    "abs_energy",
    "mean_abs_change",
    "mean_change",
    "mean_second_derivate_central",
    "count_above_mean",
    "count_below_mean",
    "last_location_of_maximum",
    "first_location_of_maximum",
    "corr_coefficient",
]
_HOF = ["quantile_25", "quantile_75", "quantile_range"]


@pytest.mark.parametrize(
    "name, entries",
    [
        ("PD_FUNC_LIST_SS", ["mean", "max", "min", "median", "sum", "std", "var"]),
        ("FUNC_LIST_ASS", _ASS),
        ("FUNC_LIST_WT", ["wavelet_feature_haar"]),
        ("FUNC_LIST_FFT", ["fft_coefficient_real"]),
        ("FUNC_LIST_HOF", _HOF),
        ("PD_FUNC_LIST_HOF", ["sum", "skew", "kurt"]),
        ("FUNC_LIST_UNION", _ASS + ["wavelet_feature_haar", "fft_coefficient_real"] + _HOF),
        ("PD_FUNC_LIST_UNION", ["mean", "max", "min", "median", "sum", "std", "var", "sum", "skew", "kurt"]),
    ],
)
def test_feature_lists_of_the_catalogue(name, entries):
    assert getattr(lumbrix, name) == entries
    if name.startswith("FUNC"):
        assert all(callable(lumbrix.mapper(entry)) for entry in entries)


class TestCustomFeatures:
    def test_documented_rows(self, series):
        t = customTimeSeriesFeatures([0], [0], ["quantile_25", "fft_coefficient_real"], ["mean"], 4, 1, n_jobs=1).fit(
            series
        )
        table, _ = t.transform(series)
        w = series[:4, 0]
        np.testing.assert_allclose(
            table[0], [np.quantile(w, 0.25), *np.fft.rfft(w).real, w.mean()], rtol=1e-12, atol=1e-12
        )
        t = customTimeSeriesFeatures([0, 2], [0], ["abs_energy"], ["max", "min"], 4, n_jobs=1)
        table, _ = t.fit(series).transform(series)
        w2 = series[:4, 2]
        np.testing.assert_allclose(table[0], [w @ w, w.max(), w.min(), w2 @ w2, w2.max(), w2.min()], rtol=1e-12)

    def test_positional_arguments_bind_in_signature_order(self):
        t = customTimeSeriesFeatures([0], [0], ["abs_energy"], None, 5)
        assert (t.lookback_win, t.func_list, t.pd_func_list) == (5, ["abs_energy"], None)
        t = customTimeSeriesFeatures([0], [0], 5, 1)
        assert (t.func_list, t.pd_func_list, t.lookback_win) == (5, 1, 1)
        with pytest.raises(TypeError):
            customTimeSeriesFeatures([0], [0])

    def test_lists_are_read_at_every_transform(self, series):
        names = ["abs_energy"]
        t = customTimeSeriesFeatures([0], [0], names, None, 4, n_jobs=1).fit(series)
        names.append("delta_diff")
        assert t.transform(series)[0].shape[1] == 2
        t.set_params(pd_func_list=["sum", "var"], func_list=[])
        assert t.transform(series)[0].shape[1] == 2

    @pytest.mark.parametrize(
        "func_list, pd_func_list, error, match",
        [
            (["mean"], None, TypeError, None),
            (["quantile"], None, KeyError, "quantile"),
            (["absoluate_sum_of_changes"], None, KeyError, "absoluate_sum_of_changes"),
            (None, None, ValueError, "func_list and pd_func_list are both None"),
            (None, [], ValueError, "pd_func_list is empty"),
            (0, ["mean"], TypeError, None),  # not iterable, and not None either
        ],
    )
    def test_bad_lists_fail_at_transform(self, series, func_list, pd_func_list, error, match):
        t = customTimeSeriesFeatures([0], [0], func_list, pd_func_list, 4, n_jobs=1).fit(series)
        with pytest.raises(error, match=match):
            t.transform(series)


def test_parallel_workers_give_the_rows_in_window_order(series, per_window_only):
    names = ["trend_slop", "fft_coefficient_abs"]
    one = customTimeSeriesFeatures([0, 1], [0], names, ["median"], 5, n_jobs=1).fit(series)
    two = customTimeSeriesFeatures([0, 1], [0], names, ["median"], 5, n_jobs=2).fit(series)
    np.testing.assert_array_equal(one.transform(series)[0], two.transform(series)[0])
