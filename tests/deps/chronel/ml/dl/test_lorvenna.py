import numpy as np
import pytest
import tensorflow as tf

from tessan_ts_libs.deps.chronel.ml.dl import lorvenna
from tessan_ts_libs.deps.chronel.ml.dl.config import Config
from tessan_ts_libs.deps.chronel.ml.dl.lorvenna import LSTMSequenceAttention

pytestmark = pytest.mark.tensorflow


def _config(**extra):
    config = Config()
    config.from_json_dict(
        {
            "layers": [{"type": "LSTM", "units": 8}],
            "prediction_type": "classification",
            "embedding_output_dim": 8,
            **extra,
        }
    )
    return config


def _click_streams(n, seed=0):
    """Sequences of 2 to 7 letters; those of class 1 hold the item 7 somewhere."""
    rng = np.random.default_rng(seed)
    sequences, labels = [], []
    for _ in range(n):
        sequence = list(rng.choice(list("abcdefg"), rng.integers(2, 8)))
        label = int(rng.random() < 0.4)
        if label:
            sequence[rng.integers(0, len(sequence))] = 7
        sequences.append(sequence)
        labels.append(label)
    return sequences, labels


def test_item_index_numbers_items_by_first_occurrence():
    idx, rev_idx = LSTMSequenceAttention.__get_sequence_index__([[7, 3, 7], [5, 3.0], [2.0, 2]])
    assert idx == {7: 1, 3: 2, 5: 3, 2.0: 4} and rev_idx == {1: 7, 2: 3, 3: 5, 4: 2.0}
    assert isinstance(rev_idx[4], float)
    assert LSTMSequenceAttention.__get_sequence_index__([[], []]) == ({}, {})


@pytest.mark.parametrize("sequences, expected", [([], 0), ([[1, 2], [], [4, 5, 6]], 3)], ids=["none", "mixed"])
def test_longest_sequence_length(sequences, expected):
    assert LSTMSequenceAttention.__get_max_seq_len__(sequences) == expected


@pytest.mark.parametrize(
    "sequences, expected",
    [
        pytest.param([[7, 3, 7], [5, 3]], [[1, 2, 1], [3, 2, 0]], id="ragged-padded-at-the-end"),
        pytest.param([[7, 3], [5, 3]], [[1, 2], [3, 2]], id="equal-lengths"),
        pytest.param([[], [5]], [[0], [3]], id="empty-sequence"),
    ],
)
def test_sequence_array_is_a_zero_padded_integer_table(sequences, expected):
    array = LSTMSequenceAttention.__get_sequence_array__(sequences, {7: 1, 3: 2, 5: 3})
    assert array.dtype.kind == "i"
    np.testing.assert_array_equal(array, expected)


def test_sequence_array_rejects_an_unknown_item():
    with pytest.raises(KeyError):
        LSTMSequenceAttention.__get_sequence_array__([[7, 9]], {7: 1})


A, B, C = 1, 2, 3


@pytest.mark.parametrize(
    "row, weights, k, expected",
    [
        pytest.param([A, B, A, 0], [0.2, 0.5, 0.3, 0.0], 5, [A, B, A], id="shorter-than-k-keeps-order"),
        pytest.param([A, B, C], [0.2, 0.5, 0.3], 2, [B, C], id="k-greatest"),
        pytest.param([A, B, A, C, 0], [0.4, 0.1, 0.35, 0.15, 0.0], 2, [A, A], id="repeated-item"),
        pytest.param([A, B, C, 0], [0.0, 0.9, 0.1, 0.0], 1, [B], id="underflowed-weight-stays-aligned"),
        pytest.param([A, B, C, 0], [0.0, 0.1, 0.9, 0.0], 2, [B, C], id="underflowed-weight-not-chosen"),
        pytest.param([0, 0, 0], [np.nan, np.nan, np.nan], 2, [], id="empty-sequence"),
        pytest.param([0, 0, 0], [np.nan, np.nan, np.nan], 0, [], id="empty-sequence-k0"),
        pytest.param([A, B, C], [0.2, 0.5, 0.3], 0, [A, B, C], id="k0-reports-all"),
    ],
)
def test_highest_attention_selection(row, weights, k, expected):
    res = lorvenna._highest_attention(np.array([row]), np.array([weights]), k, lambda index: index)
    assert sorted(res[0]) == sorted(expected)
    if len(expected) < k:
        assert res[0] == expected


@pytest.mark.parametrize("limit, error", [(2.0, TypeError), (None, TypeError), (-1, ValueError)])
def test_a_bad_limit_fails_before_any_training(limit, error):
    classifier = LSTMSequenceAttention()
    with pytest.raises(error, match="max_len"):
        classifier.get_predictions_with_highest_attention_states(_config(), [["a"]], [0], limit)
    assert classifier.model is None


class _Stop(Exception):
    pass


@pytest.mark.parametrize("n_sequences, batch_size", [(99, 0), (100, 1), (250, 2)])
def test_training_without_a_batch_size_takes_a_hundredth_of_the_sequences(monkeypatch, n_sequences, batch_size):
    """Below a hundred sequences the 0 is handed on, for the training call's own default batch."""
    calls = []

    def fit(self, *args, **kwargs):
        calls.append((args, kwargs))
        raise _Stop

    monkeypatch.setattr(tf.keras.Model, "fit", fit)
    sequences, labels = _click_streams(n_sequences)
    classifier = LSTMSequenceAttention()
    with pytest.raises(_Stop):
        classifier.get_predictions_with_highest_attention_states(_config(), sequences, labels, 1)
    ((args, kwargs),) = calls
    assert kwargs == {"batch_size": batch_size, "epochs": 100, "shuffle": True}
    assert len(args[0]) == n_sequences and list(args[1]) == labels
    assert classifier.model is not None  # stored before training


def test_trained_classifier_beats_the_majority_class_and_reports_its_items(tmp_path):
    sequences, labels = _click_streams(1200)
    classifier = LSTMSequenceAttention()
    predictions, res = classifier.get_predictions_with_highest_attention_states(
        _config(), sequences, labels, np.int64(2), batch_size=np.int64(8), epochs=2
    )

    assert predictions.shape == (len(sequences), 2) and classifier.max_sequence_len is None
    accuracy = np.mean(predictions.argmax(axis=1) == np.array(labels))
    assert accuracy > max(np.mean(labels), 1 - np.mean(labels)) + 0.1

    assert len(res) == len(sequences)
    for sequence, states in zip(sequences, res):
        assert len(states) == min(2, len(sequence))
        for state in states:
            assert state in sequence and type(state) is type(sequence[sequence.index(state)])

    idx, _ = LSTMSequenceAttention.__get_sequence_index__(sequences)
    rows = LSTMSequenceAttention.__get_sequence_array__(sequences[:50], idx)
    attention = classifier.get_attention_map(rows)
    assert attention.shape == rows.shape and np.all(attention[rows == 0] == 0.0)
    np.testing.assert_allclose(attention.sum(axis=1), 1.0, rtol=1e-5)

    path = str(tmp_path / "classifier.keras")
    classifier.model.save(path)
    loaded = tf.keras.models.load_model(path)
    np.testing.assert_allclose(loaded.predict(rows, verbose=0), predictions[:50], rtol=1e-5, atol=1e-6)


def test_fit_trains_a_fresh_network_on_a_dataset_and_predicts_index_states():
    sequences, labels = _click_streams(64, seed=1)
    idx, _ = LSTMSequenceAttention.__get_sequence_index__(sequences)
    rows = LSTMSequenceAttention.__get_sequence_array__(sequences, idx)
    dataset = tf.data.Dataset.from_tensor_slices((rows, labels)).batch(16)
    classifier = LSTMSequenceAttention()
    for untrained in (
        lambda: classifier.get_attention_map(rows),
        lambda: classifier.get_prediction_with_highest_attention_states(tf.constant(rows), 2),
    ):
        with pytest.raises(AttributeError):
            untrained()
    model = classifier.fit(_config(attention_units=4), dataset, rows.shape[1], len(idx) + 1, epochs=1)
    assert model is classifier.model and classifier.max_sequence_len == rows.shape[1]
    assert type(model.layers[-3]).__name__ == "LSTMAttention" and model.layers[-3].units == 4

    prediction, states = classifier.get_prediction_with_highest_attention_states(tf.constant(rows), np.int32(2))
    assert prediction.shape == (64, 2)
    for row, chosen in zip(rows, states):
        present = list(row[row != 0])
        assert len(chosen) == min(2, len(present))
        assert all(index in present for index in chosen)


@pytest.mark.parametrize(
    "extra, attention, width",
    [
        ({}, "BiLSTMAttention", 128),
        ({"attention_units": 3, "embedding_output_dim": 5}, "LSTMAttention", 5),
    ],
)
def test_network_layout(extra, attention, width):
    config = Config()
    config.from_json_dict(
        {
            "layers": [{"type": "LSTM", "units": 6}, {"type": "BidirectionalLSTM", "units": 4}],
            "prediction_type": "classification",
            **extra,
        }
    )
    model = LSTMSequenceAttention.__build_model__(config, 10, 7)
    names = [type(layer).__name__ for layer in model.layers]
    assert names == [
        "InputLayer",
        "Embedding",
        "SpatialDropout1D",
        "LSTM",
        "Bidirectional",
        attention,
        "Dropout",
        "Dense",
    ]
    assert model.layers[1].output_dim == width and model.layers[1].mask_zero
    assert model.layers[4].forward_layer.return_sequences and model.output_shape == (None, 2)
    config.layers[0].type = "lstm"
    with pytest.raises(TypeError):
        LSTMSequenceAttention.__build_model__(config, 10, 7)
