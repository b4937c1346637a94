import numpy as np
import pytest
import tensorflow as tf

from tessan_ts_libs.deps.chronel.ml.dl import pindrole
from tessan_ts_libs.deps.chronel.ml.dl.config import Config
from tessan_ts_libs.deps.chronel.ml.dl.pindrole import MTSAttention

pytestmark = pytest.mark.tensorflow

T = 4


def _config(layer_list=({"type": "LSTM", "units": 4},), **extra):
    config = Config()
    config.from_json_dict({"layers": list(layer_list), "prediction_type": "attention", **extra})
    return config


class _Series:
    """A stand-in multi-series: its keys, as the engine's multi-series lists them."""

    def __init__(self, keys):
        self._keys = keys

    def keys(self):
        return list(self._keys)


def _windows(values_by_key, steps=T):
    """The items the engine prepares for each key: every window of ``steps`` values and the next value."""
    items = []
    for key, values in values_by_key.items():
        for start in range(len(values) - steps):
            items.append((key, np.array([values[start + steps]]), np.array(values[start : start + steps])))
    return items


@pytest.fixture
def engine(monkeypatch):
    """Answers ``prepare_predictions`` with the items of ``engine.values`` and records the calls."""
    calls = []

    def prepare_predictions(**kwargs):
        calls.append(kwargs)
        engine.answer = _windows(engine.values, kwargs["left_delta"] // kwargs["right_delta"] + 1)
        return engine.answer

    monkeypatch.setattr(pindrole.Pellamor, "prepare_predictions", prepare_predictions)
    engine.calls = calls
    t = np.arange(34, dtype=float)
    engine.values = {"a": list(np.sin(0.7 * t)), "b": list(np.cos(0.4 * t))}
    return engine


@pytest.mark.parametrize(
    "timesteps, rate, left, right, label_range, feature_range",
    [
        (10, 1, 9, 1, (10, 10), (0, 9)),
        (24, 60, 1380, 60, (1381, 1440), (0, 1380)),
        (np.int64(1), np.int32(5), 0, 5, (1, 5), (0, 0)),
    ],
)
def test_construction_asks_the_engine_for_the_windows_once(
    engine, timesteps, rate, left, right, label_range, feature_range
):
    mts = _Series(["a", "b"])
    model = MTSAttention(mts, timesteps, rate)
    assert engine.calls == [
        {
            "data_tidelane": mts,
            "left_delta": left,
            "right_delta": right,
            "label_range": label_range,
            "feature_range": feature_range,
        }
    ]
    assert all(type(v) is int for call in engine.calls for v in (call["left_delta"], *call["label_range"]))
    assert model.prepared_features is engine.answer


def test_the_default_configuration_is_built_per_object(engine):
    first, second = MTSAttention(_Series(["a"]), T, 1), MTSAttention(_Series(["a"]), T, 1)
    assert [str(layer) for layer in first.config.layers] == ["LSTM 128", "LSTM 240", "LSTM 128"]
    assert first.config.configs["attention_units"] == 20 and first.config.prediction_type == "attention"
    assert first.config is not second.config
    given = _config()
    assert MTSAttention(_Series(["a"]), T, 1, config=given).config is given


def test_flatten_groups_complete_windows_by_key_in_first_seen_order(engine):
    model = MTSAttention(_Series(["a", "b"]), 2, 1)
    model.prepared_features = [
        ("b", np.array([1.0]), np.array([10.0, 11.0])),
        ("a", np.array([2.0]), np.array([20.0, 21.0])),
        ("b", np.array([3.0, 4.0]), np.array([12.0, 13.0])),  # two label values: dropped
        ("a", np.array([5.0]), np.array([22.0])),  # short feature: dropped
        ("b", np.array([6.0]), np.array([14.0, 15.0])),
        ("a", np.array([7.0]), np.array([23.0, 24.0])),
    ]
    features, labels = model.__flatten_mts__()
    assert features.dtype == np.float32 and labels.dtype == np.float32
    np.testing.assert_array_equal(features, [[[10, 11], [14, 15]], [[20, 21], [23, 24]]])
    np.testing.assert_array_equal(labels, [[[1], [6]], [[2], [7]]])


def test_flatten_names_the_keys_when_their_window_counts_differ(engine):
    model = MTSAttention(_Series(["a", "b"]), 2, 1)
    model.prepared_features = [("a", np.array([1.0]), np.array([1.0, 2.0]))] * 3 + [
        ("b", np.array([1.0]), np.array([1.0, 2.0]))
    ] * 2
    with pytest.raises(ValueError, match=r"\{'a': 3, 'b': 2\}"):
        model.__flatten_mts__()


@pytest.mark.parametrize(
    "layer_list, extra, attention",
    [
        (
            [{"type": "LSTM", "units": 3}, {"type": "BidirectionalLSTM", "units": 2}],
            {"attention_units": 5},
            "LSTMAttention",
        ),
        ([], {}, "BiLSTMAttention"),
    ],
)
def test_assembled_network_ends_with_attention_dropout_dense_reshape(layer_list, extra, attention):
    inputs = tf.keras.Input(shape=(T, 2))
    model = tf.keras.Model(inputs, MTSAttention.__build_model_layers__(_config(layer_list, **extra), inputs, 1, 3))
    names = [type(layer).__name__ for layer in model.layers]
    assert names[-4:] == [attention, "Dropout", "Dense", "Reshape"]
    assert len(names) == 1 + len(layer_list) + 4
    assert model.layers[-2].units == 3 and model.output_shape == (None, 1, 3)


def test_an_unknown_layer_type_fails_the_assembly():
    with pytest.raises(TypeError):
        MTSAttention.__build_model_layers__(_config([{"type": "lstm", "units": 3}]), tf.keras.Input((T, 1)), 1, 1)


@pytest.fixture
def fits(monkeypatch):
    """The training settings of every network trained, the training itself left in place."""
    recorded, original = [], tf.keras.Model.fit

    def fit(self, x, y, **kwargs):
        recorded.append({"x": x.shape, "y": y.shape, **kwargs})
        return original(self, x, y, **kwargs)

    monkeypatch.setattr(tf.keras.Model, "fit", fit)
    return recorded


@pytest.mark.parametrize(
    "view, extra, map_shape, x_shape",
    [
        ("get_mts_temporal_attention", {"attention_units": 3}, (30, T, 1), (30, T, 2)),
        ("get_mts_spatial_attention", {}, (30, 2), (30, 2, T)),
    ],
)
def test_multi_series_views_train_one_network_and_map_its_steps(engine, fits, view, extra, map_shape, x_shape):
    model = MTSAttention(_Series(["a", "b"]), T, 1, config=_config(**extra))
    before = dict(vars(model))
    attention = getattr(model, view)(epochs=1)
    assert attention.shape == map_shape
    np.testing.assert_allclose(attention.reshape(30, -1).sum(axis=1), 1.0, rtol=1e-5)
    assert fits == [{"x": x_shape, "y": (30, 1, 2), "batch_size": 3, "epochs": 1, "shuffle": True}]
    assert vars(model) == before


def test_univariate_view_maps_each_key_with_the_first_keys_batch_size(engine, fits):
    """Eight windows give the batch size 0, handed on for the training call's own default batch."""
    engine.values["b"] = engine.values["b"][:12]
    model = MTSAttention(_Series(["b", "a"]), T, 1, config=_config(attention_units=2))
    maps = model.get_univariate_attention()
    assert [m.shape for m in maps] == [(8, T, 1), (30, T, 1)]
    assert [(f["x"], f["batch_size"], f["epochs"]) for f in fits] == [((8, T, 1), 0, 5), ((30, T, 1), 0, 5)]


def test_attention_network_beats_the_mean_and_reloads_with_equal_maps(engine, tmp_path):
    t = np.arange(1200, dtype=float)
    engine.values = {"a": list(np.sin(0.3 * t)), "b": list(np.sin(0.3 * t + 1.0))}
    model = MTSAttention(_Series(["a", "b"]), 8, 1, config=_config([{"type": "LSTM", "units": 16}], attention_units=4))
    x, y, _, _ = model._scaled_windows(None, None)
    train, test = slice(0, 1000), slice(1000, None)
    inputs = tf.keras.Input(shape=(8, 2))
    network = tf.keras.Model(inputs, MTSAttention.__build_model_layers__(model.config, inputs, 1, 2))
    network.compile(optimizer="adam", loss="mse")
    network.fit(x[train], y[train], batch_size=4, epochs=2, verbose=0)
    predictions = network.predict(x[test], verbose=0)
    mse = np.mean((predictions - y[test]) ** 2)
    assert mse < 0.25 * np.mean((y[train].mean(axis=0) - y[test]) ** 2)

    path = str(tmp_path / "attention.keras")
    network.save(path)
    loaded = tf.keras.models.load_model(path)
    np.testing.assert_allclose(loaded.predict(x[test], verbose=0), predictions, rtol=1e-5, atol=1e-6)
    np.testing.assert_allclose(
        model.get_attention_map(loaded, x[test]), model.get_attention_map(network, x[test]), rtol=1e-5, atol=1e-7
    )


def test_windows_come_from_the_engine_and_feed_the_temporal_view():
    import tessan_ts_libs.deps.chronel as chronel
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    values = {"a": np.sin(0.5 * np.arange(24)), "b": np.cos(0.3 * np.arange(24))}
    mts = get_or_create().multi_time_series.dict({key: chronel.tidelane(list(v)) for key, v in values.items()})
    model = MTSAttention(mts, T, 1, config=_config(attention_units=2))

    assert [item[0] for item in model.prepared_features] == ["a"] * 20 + ["b"] * 20
    key, label, feature = model.prepared_features[21]
    np.testing.assert_allclose(feature, values["b"][1 : 1 + T])
    np.testing.assert_allclose(label, values["b"][[1 + T]])
    assert model.get_mts_temporal_attention(batch_size=np.int64(4), epochs=1).shape == (20, T, 1)
