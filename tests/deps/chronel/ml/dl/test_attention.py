import numpy as np
import pytest
import tensorflow as tf

from tessan_ts_libs.deps.chronel.ml.dl.attention import BiLSTMAttention, LSTMAttention

pytestmark = pytest.mark.tensorflow

H = np.random.default_rng(3).normal(size=(3, 4, 2)).astype(np.float32)
MASK = np.array([[1, 1, 0, 0], [1, 1, 1, 1], [1, 0, 0, 0]], dtype=bool)


def _softmax_reference(scores, mask):
    e = np.exp(scores - scores.max(axis=1, keepdims=True)) * (1 if mask is None else mask)
    return e / e.sum(axis=1, keepdims=True)


def _bi_reference(layer, h, mask):
    alpha = _softmax_reference((np.tanh(h) @ layer.w.numpy())[..., 0], mask)
    return np.tanh((h * alpha[..., None]).sum(axis=1)), alpha


def _additive_reference(layer, h, mask):
    kernel_w, bias_w = layer.W.get_weights()
    kernel_v, bias_v = layer.V.get_weights()
    scores = (np.tanh(h @ kernel_w + bias_w) @ kernel_v + bias_v)[..., 0]
    alpha = _softmax_reference(scores, mask)
    return (h * alpha[..., None]).sum(axis=1), alpha


@pytest.mark.parametrize("mask", [None, MASK], ids=["unmasked", "masked"])
def test_bilstm_attention_matches_a_numpy_reference(mask):
    layer = BiLSTMAttention(return_attention=True)
    h_star, alpha = layer(H, mask=mask)
    expected_h, expected_alpha = _bi_reference(layer, H, mask)
    np.testing.assert_allclose(alpha.numpy(), expected_alpha, rtol=1e-5, atol=1e-7)
    np.testing.assert_allclose(h_star.numpy(), expected_h, rtol=1e-5, atol=1e-6)
    if mask is not None:
        assert np.all(alpha.numpy()[~MASK] == 0.0)
    assert layer.w.shape == (2, 1) and layer.w.name.startswith(f"{layer.name}/{layer.name}_w")


@pytest.mark.parametrize("mask, weight_shape", [(None, (3, 4, 1)), (MASK, (3, 4))], ids=["unmasked", "masked"])
def test_lstm_attention_matches_a_numpy_reference(mask, weight_shape):
    layer = LSTMAttention(units=5)
    context, weights = layer(H, mask=mask)
    expected_context, expected_weights = _additive_reference(layer, H, mask)
    assert weights.shape == weight_shape
    np.testing.assert_allclose(np.reshape(weights.numpy(), (3, 4)), expected_weights, rtol=1e-5, atol=1e-7)
    np.testing.assert_allclose(context.numpy(), expected_context, rtol=1e-5, atol=1e-6)
    if mask is not None:
        assert np.all(weights.numpy()[~MASK] == 0.0)


def test_bilstm_attention_without_weights_returns_one_tensor_and_survives_large_logits():
    out = BiLSTMAttention()(H)
    assert isinstance(out, tf.Tensor) and out.shape == (3, 2)
    layer = BiLSTMAttention(return_attention=True)
    layer(H)
    layer.w.assign(np.full((2, 1), 1e4, dtype=np.float32))
    _, alpha = layer(H * 1e3)
    assert np.all(np.isfinite(alpha.numpy()))


def test_a_single_step_gets_all_the_weight():
    h = H[:, :1, :]
    h_star, alpha = BiLSTMAttention(return_attention=True)(h)
    context, weights = LSTMAttention()(h)
    np.testing.assert_allclose(alpha.numpy(), 1.0)
    np.testing.assert_allclose(weights.numpy(), 1.0)
    np.testing.assert_allclose(h_star.numpy(), np.tanh(h[:, 0, :]), rtol=1e-6)
    np.testing.assert_allclose(context.numpy(), h[:, 0, :], rtol=1e-6)


def test_a_fully_masked_sequence_has_undefined_weights():
    mask = np.array([[0, 0, 0, 0], [1, 1, 1, 1], [1, 0, 0, 0]], dtype=bool)
    _, alpha = BiLSTMAttention(return_attention=True)(H, mask=mask)
    _, weights = LSTMAttention()(H, mask=mask)
    for w in (alpha.numpy(), weights.numpy()):
        assert np.all(np.isnan(w[0])) and np.all(np.isfinite(w[1:]))


def test_bilstm_attention_accepts_three_dimensional_input_only():
    with pytest.raises(AssertionError):
        BiLSTMAttention().build((2, 4))


def test_lstm_attention_config_holds_its_units():
    assert LSTMAttention().units == 10
    config = LSTMAttention(units=7, name="att").get_config()
    assert config["units"] == 7 and config["name"] == "att"


@pytest.mark.parametrize(
    "make", [lambda: BiLSTMAttention(return_attention=True), lambda: LSTMAttention(units=3)], ids=["bilstm", "lstm"]
)
def test_a_saved_model_with_an_attention_layer_reloads_with_equal_outputs(make, tmp_path):
    inputs = tf.keras.Input(shape=(4, 2))
    summary, weights = make()(inputs)
    model = tf.keras.Model(inputs, [summary, weights])
    path = str(tmp_path / "attention.keras")
    model.save(path)
    loaded = tf.keras.models.load_model(path)
    for before, after in zip(model.predict(H, verbose=0), loaded.predict(H, verbose=0)):
        np.testing.assert_allclose(after, before, rtol=1e-6)
