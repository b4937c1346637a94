import numpy as np
import pandas as pd
import pytest
from sklearn.linear_model import LinearRegression
from sklearn.pipeline import make_pipeline

from tessan_ts_libs.ombrel.joint_optimizers.utils.nullivar import NoOp


@pytest.mark.parametrize("data", [np.arange(6.0).reshape(3, 2), pd.DataFrame({"a": [1, 2]}), "text", None])
def test_transform_returns_its_input_itself(data):
    noop = NoOp()
    assert noop.transform(data, "ignored") is data
    assert noop.fit_transform(data) is data
    assert noop.fit() is noop and noop.fit(data, None, 3) is noop


def test_in_a_pipeline_it_passes_rows_through_and_refuses_fit_parameters():
    X, y = np.arange(10.0).reshape(5, 2), np.arange(5.0)
    pipeline = make_pipeline(NoOp(), LinearRegression()).fit(X, y)
    np.testing.assert_allclose(pipeline.predict(X), LinearRegression().fit(X, y).predict(X))
    assert NoOp().get_params() == {}
    with pytest.raises(TypeError):
        make_pipeline(NoOp(), LinearRegression()).fit(X, y, noop__weight=1)
