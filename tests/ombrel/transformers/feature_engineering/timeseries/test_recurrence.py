import collections
import math

import numpy as np
import pandas as pd
import pytest

import tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.functions as F

pytestmark = pytest.mark.filterwarnings("error")  # results must not depend on the global filter

NAN = math.nan
A = np.array
SHARE_OF_DISTINCT = "percentage_of_reoccurring_datapoints_to_all_datapoints"
SHARE_OF_VALUES = "percentage_of_reoccurring_values_to_all_values"
SUM_VALUES = "sum_of_reoccurring_values"
SUM_POINTS = "sum_of_reoccurring_data_points"
RATIO = "ratio_unique_value_number_to_tidelane_length"


@pytest.mark.parametrize(
    "name, x, kwargs, expected, kind",
    [
        (SHARE_OF_DISTINCT, A([1, 1, 2, 3]), {}, 1 / 3, np.float64),
        (SHARE_OF_VALUES, A([1, 1, 2, 3]), {}, 0.5, np.float64),
        (RATIO, A([1, 1, 2, 3]), {}, 0.75, float),
        (SUM_VALUES, A([1, 1, 2, 3, 3, 3]), {}, 4, np.int64),
        (SUM_POINTS, A([1, 1, 2, 3, 3, 3]), {}, 11, np.int64),
        (SUM_VALUES, A([-2, -2, 5]), {}, -2, np.int64),
        (SUM_POINTS, A([-2, -2, 5]), {}, -4, np.int64),
        (SUM_POINTS, A([0.5, 0.5, 2.0]), {}, 1.0, np.float64),
        (SHARE_OF_DISTINCT, A([1.0, 2.0, 3.0]), {}, 0.0, np.float64),
        (SHARE_OF_VALUES, A([1.0, 2.0, 3.0]), {}, 0.0, np.float64),
        (SUM_VALUES, A([1.0, 2.0, 3.0]), {}, 0.0, np.float64),
        (SUM_POINTS, A([1.0, 2.0, 3.0]), {}, 0.0, np.float64),
        (RATIO, A([1.0, 2.0, 3.0]), {}, 1.0, float),
        (SHARE_OF_DISTINCT, A([4.0] * 5), {}, 1.0, np.float64),
        (SHARE_OF_VALUES, A([4.0] * 5), {}, 1.0, np.float64),
        (SUM_VALUES, A([4.0] * 5), {}, 4.0, np.float64),
        (SUM_POINTS, A([4.0] * 5), {}, 20.0, np.float64),
        (RATIO, A([4.0] * 5), {}, 0.2, float),
        (SHARE_OF_DISTINCT, A([7.0]), {}, 0.0, np.float64),
        (SUM_VALUES, A([7]), {}, 0, np.int64),
        (RATIO, A([7.0]), {}, 1.0, float),
        (RATIO, A([1.0, 1.0, NAN]), {}, 0.5, float),
        (SHARE_OF_DISTINCT, A([1.0, 1.0, NAN]), {}, 1.0, np.float64),
        (SHARE_OF_VALUES, A([1.0, 1.0, NAN]), {}, 1.0, np.float64),
        (SHARE_OF_VALUES, A([1.0, 1.0, NAN]), {"ignore_nan": False}, 2 / 3, np.float64),
        (SHARE_OF_VALUES, A([NAN, NAN, 2.0]), {"ignore_nan": False}, 0.0, np.float64),
        (SUM_VALUES, A([1.0, 1.0, NAN]), {"ignore_nan": False}, NAN, np.float64),
        (SUM_POINTS, A([1.0, 2.0, NAN]), {"ignore_nan": False}, NAN, np.float64),
    ],
)
def test_worked_examples(name, x, kwargs, expected, kind):
    result = getattr(F, name)(x, **kwargs)
    assert type(result) is kind
    if math.isnan(expected):
        assert math.isnan(result)
    else:
        assert result == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize("seed", range(3))
def test_random_series_against_counter_and_pandas(seed):
    rng = np.random.default_rng(seed)
    x = rng.integers(-3, 6, size=30) / 2.0
    x[[0, 0]] = -0.0
    x[rng.integers(0, 30, size=4)] = np.nan
    values = [v for v in x if not math.isnan(v)]
    counts = collections.Counter(values)
    recurring = {v: c for v, c in counts.items() if c > 1}
    assert F.percentage_of_reoccurring_datapoints_to_all_datapoints(x) == pytest.approx(len(recurring) / len(counts))
    assert F.sum_of_reoccurring_values(x) == pytest.approx(sum(recurring))
    assert F.sum_of_reoccurring_data_points(x) == pytest.approx(sum(v * c for v, c in recurring.items()))
    assert F.ratio_unique_value_number_to_tidelane_length(x) == len(counts) / len(values)
    for data in (x, np.array(values)):
        value_counts = pd.Series(data).value_counts()
        expected = value_counts[value_counts > 1].sum() / len(data)
        assert F.percentage_of_reoccurring_values_to_all_values(data, ignore_nan=False) == expected
