import numpy as np
import pytest
from tensorflow.keras import layers

from tessan_ts_libs.deps.chronel.ml.dl.config import Config
from tessan_ts_libs.deps.chronel.ml.dl.memorvast import LSTMForecasting

pytestmark = pytest.mark.tensorflow


def _config(layer_list, prediction_type="value", **extra):
    config = Config()
    config.from_json_dict({"layers": layer_list, "prediction_type": prediction_type, **extra})
    return config


def _sine_windows(n=600, steps=8, seed=0):
    """Windows of a noisy sine, standardised, with the next value as target."""
    rng = np.random.default_rng(seed)
    series = np.sin(np.arange(n + steps) * 0.3) + 0.1 * rng.normal(size=n + steps)
    series = (series - series.mean()) / series.std()
    x = np.lib.stride_tricks.sliding_window_view(series[:-1], steps)[:n]
    return x[..., None].astype(np.float32), series[steps : steps + n, None, None].astype(np.float32)


@pytest.mark.parametrize(
    "prediction_type, extra, head, output_shape, loss, metrics",
    [
        ("value", {}, [("Dense", 1, "linear"), ("Reshape", None, None)], (1, 1), "mse", []),
        (
            "value",
            {"num_features": 2, "prediction_length": 3},
            [("Dense", 6, "linear"), ("Reshape", None, None)],
            (3, 2),
            "mse",
            [],
        ),
        ("ad", {}, [("Dense", 2, "sigmoid")], (2,), "binary_crossentropy", ["accuracy"]),
        (
            "classification",
            {"num_classes": np.int64(4)},
            [("Dense", 4, "softmax")],
            (4,),
            "categorical_crossentropy",
            ["accuracy"],
        ),
        (
            "distribution",
            {"num_features": 2, "prediction_length": 3},
            [("Dense", 60, "linear"), ("Reshape", None, None), ("Activation", None, "softmax")],
            (3, 2, 10),
            "categorical_crossentropy",
            [],
        ),
    ],
)
def test_each_prediction_type_builds_its_head(prediction_type, extra, head, output_shape, loss, metrics):
    model = LSTMForecasting(_config([{"type": "LSTM", "units": 4}], prediction_type, **extra)).get_model()
    model.build((None, 5, 1))
    built = [
        (
            type(layer).__name__,
            getattr(layer, "units", None),
            getattr(getattr(layer, "activation", None), "__name__", None),
        )
        for layer in model.layers[1:]
    ]
    assert built == head
    assert model.output_shape == (None, *output_shape)
    assert model.loss == loss and model.compiled_metrics._user_metrics == (metrics or None)


def test_the_recurrent_stack_follows_the_layer_list():
    config = _config(
        [
            {"type": "LSTM", "units": 6, "dropout": 0.2},
            {"type": "BidirectionalLSTM", "units": 5},
            {"type": "LSTM", "units": np.int32(3), "recurrent_dropout": 0.1},
        ]
    )
    first, second, third = LSTMForecasting(config).model.layers[:3]
    assert isinstance(second, layers.Bidirectional) and second.forward_layer.units == 5
    assert [first.return_sequences, second.forward_layer.return_sequences, third.return_sequences] == [
        True,
        True,
        False,
    ]
    assert (first.units, first.dropout, first.recurrent_dropout) == (6, 0.2, 0.0)
    assert (third.units, third.dropout, third.recurrent_dropout) == (3, 0.0, 0.1)


@pytest.mark.parametrize(
    "layer_list, prediction_type, error, match",
    [
        (
            [{"type": "LSTM", "units": 4}],
            "attention",
            ValueError,
            r"^Please specify a valid prediction type \(one of : \{ad, value, distribution\}$",
        ),
        ([], "value", IndexError, None),
        ([{"type": "GRU", "units": 4}], "value", TypeError, None),
    ],
)
def test_unusable_configurations_fail_at_construction(layer_list, prediction_type, error, match):
    with pytest.raises(error, match=match):
        LSTMForecasting(_config(layer_list, prediction_type))


def test_distribution_head_gives_a_probability_vector_per_value():
    model = LSTMForecasting(
        _config([{"type": "LSTM", "units": 4}], "distribution", num_features=2, prediction_length=3)
    )
    out = model.predict(np.zeros((5, 4, 1), dtype=np.float32))
    assert out.shape == (5, 3, 2, 10)
    np.testing.assert_allclose(out.sum(axis=-1), 1.0, rtol=1e-5)


def test_value_forecaster_beats_the_mean_and_reloads_with_equal_predictions(tmp_path):
    x, y = _sine_windows(n=1100)
    train, test = slice(0, 1000), slice(1000, None)
    forecaster = LSTMForecasting(_config([{"type": "LSTM", "units": 16}]))
    forecaster.train(x[train], y[train], batch_size=np.int64(4), epochs=2, shuffle=False)

    predictions = forecaster.predict(x[test])
    mse = float(np.mean((predictions - y[test]) ** 2))
    mean_mse = float(np.mean((y[train].mean() - y[test]) ** 2))
    assert mse < 0.25 * mean_mse
    assert forecaster.eval(x[test], y[test], batch_size=16) == pytest.approx(mse, rel=1e-3)

    path = str(tmp_path / "forecaster.keras")
    forecaster.save(path)
    loaded = LSTMForecasting.load(path)
    np.testing.assert_allclose(loaded.predict(x[test], verbose=0), predictions, rtol=1e-5, atol=1e-6)
