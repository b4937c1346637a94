import math

import numpy as np
import pytest
from sklearn.base import clone
from sklearn.ensemble import RandomForestRegressor
from sklearn.experimental import enable_iterative_imputer  # noqa: F401
from sklearn.impute import IterativeImputer, KNNImputer

from tessan_ts_libs.ombrel.imputers.interpolators import PreMLImputer
from tessan_ts_libs.ombrel.imputers.spectrafil import PCAImputer
from tessan_ts_libs.transforms import imputers as catalogue
from tessan_ts_libs.transforms.imputers import IMPUTER_DISPLAY_NAMES, TessanTSImputer

DEFAULT_ORDER = [
    "previous",
    "fill",
    "next",
    "pca",
    "kernel_pca",
    "truncated_svd",
    "incremental_pca",
    "flatten_iterative",
    "flatten_knn",
    "predictive",
    "polynomial",
    "spline",
    "cubic",
    "akima",
    "linear",
    "barycentric",
    "quadratic",
]
ENGINE_BACKED = ["previous", "fill", "next"]


def _names(imputers):
    return [type(imputer).__name__ for imputer in imputers]


def test_the_default_list_builds_all_seventeen_in_catalogue_order():
    imputers = TessanTSImputer.get_default_imputer_list()
    assert _names(imputers) == DEFAULT_ORDER
    assert sorted(IMPUTER_DISPLAY_NAMES) == sorted(DEFAULT_ORDER)
    again = TessanTSImputer.get_default_imputer_list()
    assert not {id(i) for i in imputers} & {id(i) for i in again}


def test_keywords_reach_the_classes_that_take_them():
    settings = {
        "ts_icol_loc": 0,
        "missing_val_identifier": -999,
        "ts_ocol_loc": 0,
        "default_value": -1.0,
        "imputer_fill_type": "mean",
        "imputer_fill_value": 1.5,
    }
    imputers = dict(zip(DEFAULT_ORDER, TessanTSImputer.get_default_imputer_list(**settings)))
    assert len(settings) == 6  # the caller's mapping keeps every key
    assert (imputers["fill"].imputer_fill_type, imputers["fill"].imputer_fill_value) == ("mean", 1.5)
    assert imputers["previous"].imputer_fill_type == "value"
    for name in ENGINE_BACKED:
        engine = imputers[name]
        assert (engine.ts_icol_loc, engine.ts_ocol_loc, engine.default_value) == (0, 0, -1.0)
        assert engine.input_missing_val_identifier == -999 and math.isnan(engine.missing_val_identifier)
    for name in DEFAULT_ORDER[3:]:
        toolkit = imputers[name]
        assert (toolkit.ts_icol_loc, toolkit.time_column) == (0, 0)
        assert (toolkit.missing_val_identifier, toolkit.missing_values) == (-999, -999)


@pytest.mark.parametrize("keyword, value", [("enable_fillna", False), ("order", 3), ("append_tranform", True)])
def test_keywords_outside_the_shared_six_are_refused(keyword, value):
    with pytest.raises(TypeError):
        TessanTSImputer.get_default_imputer_list(**{keyword: value})


def test_filter_keeps_the_available_order_and_matches_class_names_only():
    imputers = TessanTSImputer.get_default_imputer_list()
    filtered = TessanTSImputer.filtered_imputer_list(imputers, ["linear", "pca", "no_such_imputer"])
    assert filtered == [imputers[3], imputers[14]]
    assert TessanTSImputer.filtered_imputer_list(imputers, ["PCA", "pca_imputer"]) == []
    twins = [catalogue.cubic(), catalogue.cubic()]
    assert TessanTSImputer.filtered_imputer_list(twins, ["cubic"]) == twins


def test_display_and_step_names():
    assert TessanTSImputer.get_display_name(catalogue.kernel_pca()) == "KernelPCA"
    assert TessanTSImputer.get_display_name(catalogue.flatten_knn()) == "FlattenKNN"
    with pytest.raises(KeyError):
        TessanTSImputer.get_display_name(PCAImputer())
    assert TessanTSImputer.get_imputer_name(catalogue.cubic()) == "cubic_imputer"
    assert TessanTSImputer.get_imputer_name(3) == "int_imputer"


@pytest.mark.parametrize("name", DEFAULT_ORDER)
def test_clone_round_trips_every_class(name):
    imputer = getattr(catalogue, name)(ts_icol_loc=[0] if name in ENGINE_BACKED else 0)
    copy = clone(imputer)
    assert type(copy) is type(imputer)
    params = imputer.get_params(deep=False)
    assert copy.get_params(deep=False).keys() == params.keys()
    assert copy.ts_icol_loc == imputer.ts_icol_loc


@pytest.mark.parametrize("name", DEFAULT_ORDER)
def test_every_class_has_its_own_one_line_docstring_naming_its_base(name):
    cls = getattr(catalogue, name)
    # the class's own text: __doc__ is not inherited, so a class without one has None here
    doc = cls.__dict__.get("__doc__")
    assert doc and "\n" not in doc.strip()
    assert f"``{cls.__bases__[0].__name__}``" in doc


def test_toolkit_classes_report_the_catalogue_names_and_defaults():
    spline = catalogue.spline()
    assert set(spline.get_params(deep=False)) == {"ts_icol_loc", "missing_val_identifier", "enable_fillna", "order"}
    assert spline.order == 3 and catalogue.polynomial().kwargs == {"order": 5}
    pca = catalogue.pca()
    assert (pca.order, pca.n_components, len(pca.get_params(deep=False))) == (5, 3, 12)
    linear = catalogue.linear(3, -999)
    assert (linear.ts_icol_loc, linear.time_column, linear.missing_values, linear.enable_fillna) == (3, 3, -999, True)
    moved = clone(catalogue.spline(ts_icol_loc=0, order=4))
    assert (moved.time_column, moved.order) == (0, 4)
    spline.set_params(ts_icol_loc=2)
    assert (spline.ts_icol_loc, spline.time_column) == (2, -1)


def test_default_objects_are_shared_per_class():
    assert catalogue.pca().base_imputer is catalogue.pca().base_imputer
    assert catalogue.pca().base_imputer is not catalogue.kernel_pca().base_imputer
    assert isinstance(catalogue.predictive().base_imputer, PreMLImputer)
    model = catalogue.predictive().base_model
    assert model is catalogue.predictive().base_model and isinstance(model, RandomForestRegressor)
    assert (model.n_estimators, model.n_jobs, model.random_state) == (10, -1, 33)
    assert isinstance(catalogue.flatten_iterative().model_imputer, IterativeImputer)
    assert isinstance(catalogue.flatten_knn().model_imputer, KNNImputer)


def test_engine_backed_classes_fix_their_interpolator_type_and_take_their_own_keywords():
    assert [getattr(catalogue, name)().all_args["interpolator_type"] for name in ENGINE_BACKED] == [
        "prev",
        "fill",
        "next",
    ]
    assert catalogue.previous(True).append_tranform is True
    for make in (
        lambda: catalogue.previous(imputer_fill_type="mean"),
        lambda: catalogue.cubic(order=2),
        lambda: catalogue.barycentric(1, 2, 3, 4),
        lambda: catalogue.fill(debug=True),
    ):
        with pytest.raises(TypeError):
            make()


def test_toolkit_entries_fill_a_smooth_table():
    t = np.arange(120.0)
    truth = np.column_stack([np.sin(t / 9), np.cos(t / 13)])
    holed = truth.copy()
    holed[np.random.default_rng(1).random(holed.shape) < 0.05] = np.nan
    missing = np.isnan(holed)
    model = RandomForestRegressor(n_estimators=3, n_jobs=1, random_state=33)
    for name in DEFAULT_ORDER[3:]:
        imputer = getattr(catalogue, name)()
        if name == "predictive":
            imputer.set_params(base_model=model)
        filled = imputer.fit_transform(holed)
        assert filled.shape == holed.shape and not np.isnan(filled).any(), name
        np.testing.assert_array_equal(filled[~missing], holed[~missing])
